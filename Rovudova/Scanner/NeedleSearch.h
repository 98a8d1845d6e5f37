#pragma once

#include "ScanTypes.h"

#include <QByteArray>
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

enum class SearchKind {
    // A byte-string search per variant and multiFind: the oracle of the tests and the
    // baseline of the benchmark.
    reference,
    // Vectorscan: the variants and the prefixes in one literal database.
    engine,
    // Vectorscan with the prefixes in a database of their own, searched in 64 KiB pieces: once
    // a prefix has its prefixMatchLimit places, the rest of the buffer is searched without it,
    // and the scan ends when every prefix has them. The needles' scan is left out once every
    // id was seen in the file. The fastest where short prefixes crowd ordinary code: the one
    // the scanner uses.
    engineSplit,
};

// The needles of one run and the provider prefixes, ready to search buffers for. Made cheaply
// on any thread; the engine's databases are compiled at the first search (on the thread that
// searches) and then shared read-only by every thread, each with a scratch of its own.
// Immutable: keep one as long as the needles stay the same, so nothing is compiled again.
//
// Every kind gives the same finds for the same buffer and hit state.
class NeedleSearch {
public:
    static std::shared_ptr<const NeedleSearch> make(QList<Needle> needles, SearchKind kind = SearchKind::engineSplit);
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

    // What compiling the engine cost, once it has been compiled; none for the reference or
    // while nothing was searched yet.
    struct EngineStats {
        double compileSeconds = 0;
        qint64 databaseBytes = 0;
        qint64 scratchBytes = 0;
        int literals = 0;
        bool fellBack = false;
    };
    virtual std::optional<EngineStats> engineStats() const { return std::nullopt; }

protected:
    NeedleSearch(QList<Needle> needles, SearchKind kind);

    struct Entry {
        int group = 0;
        QList<QByteArray> variants;
    };
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    QList<Needle> m_needles;
    SearchKind m_kind;
    std::vector<Entry> m_entries;
    int m_groupCount = 0;
};

} // namespace LeakScan
