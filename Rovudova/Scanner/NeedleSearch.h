#pragma once

#include "Scanner/ScanTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class IcuRegex;

namespace LeakScan {

// How often one provider prefix is looked at in one search buffer, at most.
inline constexpr int prefixMatchLimit = 400;
// Shorter provider prefixes are not searched for: they stand everywhere in ordinary text.
inline constexpr int shortestPrefix = 3;

// A provider prefix searched for in the histories, with the provider's pattern that confirms
// a key at a place where it stands.
struct PrefixNeedle {
    QByteArray bytes;
    std::shared_ptr<const IcuRegex> pattern;
};

// Every prefix of at least three characters of every provider that has a pattern, in catalogue
// order; built once.
const QList<PrefixNeedle> &prefixNeedles();

// For each byte value, the numbers of the prefixes that begin with it, ascending.
using FirstByteIndex = std::array<std::vector<int>, 256>;
const FirstByteIndex &prefixIndex();

// A prefix found at an offset of a search buffer.
struct PrefixMatch {
    qsizetype offset = 0;
    int prefix = 0;
    bool operator==(const PrefixMatch &) const = default;
};

// The plain multi-prefix search: every offset tried for every prefix that begins with its byte,
// at most prefixMatchLimit places per prefix; ordered by offset, then prefix number.
std::vector<PrefixMatch> multiFind(std::string_view buffer, const FirstByteIndex &index, const QList<PrefixNeedle> &prefixes);

// The byte strings a value is searched as: as written, as a JSON string writes it, and with
// its line feeds written "\n"; the second and third only when they differ from those before.
QList<QByteArray> needleVariants(const Needle &needle);

// The bytes of a value that stand unchanged in each of its variants, and where: a piece of a
// run without a character that JSON escapes, at most anchorBytes long. Values without such a
// run of shortestAnchor bytes are searched as their variants.
inline constexpr int anchorBytes = 16;
inline constexpr int shortestAnchor = 8;
struct ValueAnchor {
    qsizetype offset = 0;
    qsizetype size = 0;
};

enum class SearchKind {
    // A byte-string search per variant and multiFind: the oracle of the tests and the
    // baseline of the benchmark.
    reference,
    // Vectorscan: the needles and the prefixes in one literal database. A needle is one
    // literal, its anchor, whose places are checked against its variants; a value without
    // an anchor is its variants.
    engine,
    // Vectorscan with the prefixes in a database of their own, searched in 64 KiB pieces: once
    // a prefix has its prefixMatchLimit places, the rest of the buffer is searched without it,
    // and the scan ends when every prefix has them. The needles' scan is left out once every
    // id was seen in the file. The fastest where short prefixes crowd ordinary code: the one
    // the scanner uses.
    engineSplit,
};

// Where the engine keeps the database it compiled for a needle set, so that the same set is
// not compiled again: thousands of values take seconds to compile and milliseconds to load.
// `source` is what the database was compiled from (the literals, their flags and the engine's
// version and processor), and holds the values themselves: an implementation names the
// database by a keyed digest of it and keeps neither in the clear. Called on the thread that
// compiles, so safe on any thread.
class EngineCache {
public:
    virtual ~EngineCache() = default;
    // The serialised database kept for exactly this source, if any.
    virtual std::optional<QByteArray> find(QByteArrayView source) const = 0;
    // Keeps the serialised database compiled from this source, in place of any other.
    virtual void keep(QByteArrayView source, const QByteArray &database) const = 0;
};

// The needles of one run and the provider prefixes, ready to search buffers for. Made cheaply
// on any thread; the engine's needle database is compiled (or loaded from the cache) at the
// first search, on the thread that searches, and then shared read-only by every thread, each
// with a scratch of its own. The prefixes' databases are the same for every needle set and
// compiled once for the process. Immutable: keep one as long as the needles stay the same, so
// nothing is compiled again.
//
// Every kind gives the same finds for the same buffer and hit state, with or without a cache.
class NeedleSearch {
public:
    static std::shared_ptr<const NeedleSearch> make(QList<Needle> needles, SearchKind kind = SearchKind::engineSplit,
                                                    std::shared_ptr<const EngineCache> cache = {});
    virtual ~NeedleSearch();
    NeedleSearch(const NeedleSearch &) = delete;
    NeedleSearch &operator=(const NeedleSearch &) = delete;

    const QList<Needle> &needles() const { return m_needles; }
    // What was asked for; an engine that Vectorscan refuses searches as the reference does.
    SearchKind kind() const { return m_kind; }
    // The number of distinct needle ids: the size of a file's hit state.
    int groupCount() const { return m_groupCount; }

    // Which ids were already seen in the file being read, by group (see groupCount).
    using FileHits = std::vector<char>;

    struct Finds {
        // Needles newly seen in this buffer, in needle order, one per id.
        std::vector<int> needles;
        // Prefix places, by offset then prefix number, at most prefixMatchLimit per prefix.
        std::vector<PrefixMatch> prefixes;
    };
    // Searches one buffer: each needle whose id is not in `hits` yet is looked for, and a
    // needle found marks its id there. `finds` is overwritten.
    virtual void search(std::string_view buffer, FileHits &hits, Finds &finds) const = 0;

    // What making the engine ready cost, compiling it first when no search did yet; none for
    // the reference.
    struct EngineStats {
        double compileSeconds = 0;
        qint64 databaseBytes = 0;
        qint64 scratchBytes = 0;
        int literals = 0;
        bool fellBack = false;
        // The needle database came from the cache instead of a compile.
        bool fromCache = false;
    };
    virtual std::optional<EngineStats> engineStats() const { return std::nullopt; }

protected:
    NeedleSearch(QList<Needle> needles, SearchKind kind);

    struct Entry {
        int group = 0;
        QList<QByteArray> variants;
        // Where each variant holds the value's anchor, when it has one.
        std::optional<ValueAnchor> anchor;
        std::vector<qsizetype> anchorOffsets;
    };
    const std::vector<Entry> &entries() const { return m_entries; }
    // The plain search: the reference's, and the engine's when Vectorscan fails it.
    void referenceSearch(std::string_view buffer, FileHits &hits, Finds &finds) const;

private:
    QList<Needle> m_needles;
    SearchKind m_kind;
    std::vector<Entry> m_entries;
    int m_groupCount = 0;
};

} // namespace LeakScan
