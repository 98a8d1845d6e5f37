#include "Scanner/NeedleSearch.h"

#include "Detection/ServiceProvider.h"
#include "Support/IcuRegex.h"
#include "Support/Text.h"

#include <QHash>
#include <QSet>

#include <hs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace LeakScan {

const QList<PrefixNeedle> &prefixNeedles()
{
    static const QList<PrefixNeedle> prefixes = [] {
        QList<PrefixNeedle> out;
        for (const ServiceProvider::SearchPattern &row : ServiceProvider::searchPatterns()) {
            for (const QString &prefix : row.provider.prefixes) {
                if (Text::characterCount(prefix) >= shortestPrefix)
                    out.append(PrefixNeedle{prefix.toUtf8(), row.regex});
            }
        }
        return out;
    }();
    return prefixes;
}

const FirstByteIndex &prefixIndex()
{
    static const FirstByteIndex index = [] {
        FirstByteIndex out;
        const QList<PrefixNeedle> &prefixes = prefixNeedles();
        for (int i = 0; i < prefixes.size(); ++i)
            out[static_cast<uchar>(prefixes.at(i).bytes.at(0))].push_back(i);
        return out;
    }();
    return index;
}

std::vector<PrefixMatch> multiFind(std::string_view buffer, const FirstByteIndex &index, const QList<PrefixNeedle> &prefixes)
{
    std::vector<PrefixMatch> out;
    std::vector<int> counts(prefixes.size(), 0);
    const auto size = static_cast<qsizetype>(buffer.size());
    for (qsizetype offset = 0; offset < size; ++offset) {
        for (const int i : index[static_cast<uchar>(buffer[offset])]) {
            const QByteArray &prefix = prefixes.at(i).bytes;
            if (counts[i] >= prefixMatchLimit || offset + prefix.size() > size)
                continue;
            if (std::memcmp(buffer.data() + offset, prefix.constData(), prefix.size()) == 0) {
                ++counts[i];
                out.push_back({offset, i});
            }
        }
    }
    return out;
}

namespace {

// The forms of needleVariants, made byte by byte: the characters they escape are ASCII, so a
// piece of a value takes the same form inside the whole as alone.
enum class Form { written, json, lineFeeds };

QByteArray inForm(QByteArrayView text, Form form)
{
    if (form == Form::written)
        return text.toByteArray();
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (form == Form::json && (c == '\\' || c == '/' || c == '"'))
            out += '\\', out += c;
        else
            out += c;
    }
    return out;
}

bool escaped(char c) { return c == '\\' || c == '/' || c == '"' || c == '\n'; }

struct Variant {
    QByteArray bytes;
    Form form;
};

std::vector<Variant> variantsOf(const QByteArray &value)
{
    std::vector<Variant> variants{{value, Form::written}};
    QByteArray json = inForm(value, Form::json);
    QByteArray lineFeeds = inForm(value, Form::lineFeeds);
    if (json != value)
        variants.push_back({std::move(json), Form::json});
    if (lineFeeds != value && lineFeeds != variants.back().bytes)
        variants.push_back({std::move(lineFeeds), Form::lineFeeds});
    return variants;
}

} // namespace

QList<QByteArray> needleVariants(const Needle &needle)
{
    QList<QByteArray> out;
    for (Variant &variant : variantsOf(needle.value.toUtf8()))
        out.append(std::move(variant.bytes));
    return out;
}

namespace {

// The value's anchor: from its longest runs without an escaped character, the last piece of
// anchorBytes (or the whole run, when shorter) that no earlier needle took, moving towards the
// run's start while they are taken. The ends of runs come first: a value that begins with a
// provider's prefix ends with its own bytes, and a PEM key's armour lines, which every key
// shares, are its longest runs only when the body is short. A value whose pieces are all
// taken shares one: its places are checked all the same.
std::optional<ValueAnchor> pickAnchor(QByteArrayView value, QSet<QByteArray> &taken)
{
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype at = 0; at < value.size();) {
        if (escaped(value[at])) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < value.size() && !escaped(value[at]))
            ++at;
        if (at - start >= shortestAnchor)
            runs.emplace_back(start, at - start);
    }
    if (runs.empty())
        return std::nullopt;
    std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[start, length] : runs) {
        const qsizetype size = std::min<qsizetype>(length, anchorBytes);
        for (qsizetype offset = start + length - size; offset >= start; --offset) {
            const QByteArray bytes = value.sliced(offset, size).toByteArray();
            if (!taken.contains(bytes)) {
                taken.insert(bytes);
                return ValueAnchor{offset, size};
            }
        }
    }
    const auto &[start, length] = runs.front();
    const qsizetype size = std::min<qsizetype>(length, anchorBytes);
    return ValueAnchor{start + length - size, size};
}

} // namespace

NeedleSearch::NeedleSearch(QList<Needle> needles, SearchKind kind)
    : m_needles(std::move(needles))
    , m_kind(kind)
{
    QHash<QUuid, int> groups;
    QSet<QByteArray> anchors;
    m_entries.reserve(m_needles.size());
    for (const Needle &needle : std::as_const(m_needles)) {
        const auto group = groups.constFind(needle.id);
        const int number = group != groups.cend() ? *group : int(groups.size());
        if (group == groups.cend())
            groups.insert(needle.id, number);
        const QByteArray value = needle.value.toUtf8();
        Entry entry{number, {}, pickAnchor(value, anchors), {}};
        for (Variant &variant : variantsOf(value)) {
            if (entry.anchor)
                entry.anchorOffsets.push_back(inForm(QByteArrayView(value).first(entry.anchor->offset), variant.form).size());
            entry.variants.append(std::move(variant.bytes));
        }
        m_entries.push_back(std::move(entry));
    }
    m_groupCount = int(groups.size());
}

NeedleSearch::~NeedleSearch() = default;

namespace {

bool contains(std::string_view buffer, const QByteArray &variant)
{
    return memmem(buffer.data(), buffer.size(), variant.constData(), size_t(variant.size())) != nullptr;
}

} // namespace

void NeedleSearch::referenceSearch(std::string_view buffer, FileHits &hits, Finds &finds) const
{
    finds.needles.clear();
    const auto &all = entries();
    for (int i = 0; i < int(all.size()); ++i) {
        if (hits[all[i].group])
            continue;
        for (const QByteArray &variant : all[i].variants) {
            if (!variant.isEmpty() && contains(buffer, variant)) {
                hits[all[i].group] = 1;
                finds.needles.push_back(i);
                break;
            }
        }
    }
    finds.prefixes = multiFind(buffer, prefixIndex(), prefixNeedles());
}

namespace {

class ReferenceSearch final : public NeedleSearch {
public:
    ReferenceSearch(QList<Needle> needles, SearchKind kind)
        : NeedleSearch(std::move(needles), kind)
    {
    }

    void search(std::string_view buffer, FileHits &hits, Finds &finds) const override { referenceSearch(buffer, hits, finds); }
};

// One scratch per thread, grown to fit every database this thread searched with, and freed
// when the thread ends.
struct ThreadScratch {
    hs_scratch_t *scratch = nullptr;
    ~ThreadScratch()
    {
        if (scratch)
            hs_free_scratch(scratch);
    }
};
thread_local ThreadScratch threadScratch;

// A needle entry's variant that a literal's place may be part of: the variant would begin
// `offset` bytes before it. Where the literal is the whole variant, the place is the variant.
struct Anchor {
    int entry = 0;
    int variant = 0;
    qsizetype offset = 0;
};

// A literal of a database and what it stands for: needle anchors, prefix numbers or both.
struct Literal {
    QByteArray bytes;
    std::vector<Anchor> anchors;
    std::vector<int> prefixes;
    // Every anchor is the literal itself: its first place is enough, and needs no check.
    bool whole = true;
};

struct Database {
    hs_database_t *db = nullptr;
    std::vector<Literal> literals;

    Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database()
    {
        if (db)
            hs_free_database(db);
    }

    // False when Vectorscan refuses the literals (or this processor).
    bool compile()
    {
        if (literals.empty())
            return true;
        std::vector<const char *> expressions;
        std::vector<unsigned> flags, ids;
        std::vector<size_t> lengths;
        for (size_t i = 0; i < literals.size(); ++i) {
            expressions.push_back(literals[i].bytes.constData());
            lengths.push_back(size_t(literals[i].bytes.size()));
            ids.push_back(unsigned(i));
            flags.push_back(flagsOf(literals[i]));
        }
        hs_compile_error_t *error = nullptr;
        const hs_error_t status = hs_compile_lit_multi(expressions.data(), flags.data(), ids.data(), lengths.data(),
                                                       unsigned(literals.size()), HS_MODE_BLOCK, nullptr, &db, &error);
        hs_free_compile_error(error);
        return status == HS_SUCCESS;
    }

    static unsigned flagsOf(const Literal &literal)
    {
        // A whole needle only has to be seen once; every place of an anchor or a prefix counts.
        return literal.prefixes.empty() && literal.whole ? HS_FLAG_SINGLEMATCH : 0;
    }

    // Everything the compiled database depends on: the engine's version, the processor it
    // was compiled for, and each literal with its flags (its id is its place). Two equal
    // sources compile to interchangeable databases.
    QByteArray source() const
    {
        hs_platform_info_t platform{};
        hs_populate_platform(&platform);
        QByteArray out;
        out += "vectorscan ";
        out += hs_version();
        out += '\0';
        out.append(reinterpret_cast<const char *>(&platform.tune), sizeof platform.tune);
        out.append(reinterpret_cast<const char *>(&platform.cpu_features), sizeof platform.cpu_features);
        for (const Literal &literal : literals) {
            const quint32 head[2] = {flagsOf(literal), quint32(literal.bytes.size())};
            out.append(reinterpret_cast<const char *>(head), sizeof head);
            out += literal.bytes;
        }
        return out;
    }

    // The database again from its serialised form; false (and nothing loaded) when Vectorscan
    // does not take it.
    bool load(const QByteArray &serialised)
    {
        hs_database_t *loaded = nullptr;
        if (hs_deserialize_database(serialised.constData(), size_t(serialised.size()), &loaded) != HS_SUCCESS)
            return false;
        if (db)
            hs_free_database(db);
        db = loaded;
        return true;
    }

    std::optional<QByteArray> serialised() const
    {
        char *bytes = nullptr;
        size_t length = 0;
        if (!db || hs_serialize_database(db, &bytes, &length) != HS_SUCCESS)
            return std::nullopt;
        QByteArray out(bytes, qsizetype(length));
        // It holds pieces of the values: not left in freed memory.
        explicit_bzero(bytes, length);
        std::free(bytes);
        return out;
    }
};

// The provider prefixes as literals: equal byte strings are one literal that stands for every
// prefix number it has.
std::vector<Literal> prefixLiterals()
{
    std::vector<Literal> out;
    QHash<QByteArray, int> literalOf;
    const QList<PrefixNeedle> &prefixes = prefixNeedles();
    for (int p = 0; p < prefixes.size(); ++p) {
        auto it = literalOf.constFind(prefixes.at(p).bytes);
        if (it == literalOf.cend()) {
            it = literalOf.insert(prefixes.at(p).bytes, int(out.size()));
            out.push_back({prefixes.at(p).bytes, {}, {}});
        }
        out[size_t(*it)].prefixes.push_back(p);
    }
    return out;
}

// The prefixes' database and the databases of their subsets: the same for every needle set,
// so compiled once for the process (the subsets as searches come to need them) and kept.
class PrefixEngine {
public:
    static const PrefixEngine &instance()
    {
        static const PrefixEngine engine;
        return engine;
    }

    bool compiled() const { return m_compiled; }
    const Database &all() const { return m_all; }
    // Searched in pieces, each leaving out the prefixes that have all their places.
    bool piecewise() const { return m_all.literals.size() <= 64; }
    size_t longestPrefix() const { return m_longestPrefix; }

    // The database for a subset of the prefix literals (a bit per literal), compiled on first
    // use and kept; ids stay the literals' numbers. None once too many were made.
    const hs_database_t *forSubset(uint64_t subset) const
    {
        std::lock_guard guard(m_subsetLock);
        const auto known = m_subsets.find(subset);
        if (known != m_subsets.end())
            return known->second.db;
        if (m_subsets.size() >= maxSubsets)
            return nullptr;
        // Its places are told through the whole set's literals: it keeps none of its own.
        Database &made = m_subsets[subset];
        std::vector<const char *> expressions;
        std::vector<unsigned> ids;
        std::vector<size_t> lengths;
        for (size_t i = 0; i < m_all.literals.size(); ++i) {
            if (subset & (uint64_t(1) << i)) {
                expressions.push_back(m_all.literals[i].bytes.constData());
                lengths.push_back(size_t(m_all.literals[i].bytes.size()));
                ids.push_back(unsigned(i));
            }
        }
        hs_compile_error_t *error = nullptr;
        if (hs_compile_lit_multi(expressions.data(), nullptr, ids.data(), lengths.data(), unsigned(ids.size()), HS_MODE_BLOCK,
                                 nullptr, &made.db, &error)
            != HS_SUCCESS)
            made.db = nullptr;
        hs_free_compile_error(error);
        return made.db;
    }

private:
    PrefixEngine()
    {
        m_all.literals = prefixLiterals();
        m_compiled = hs_valid_platform() == HS_SUCCESS && m_all.compile();
        for (const Literal &literal : m_all.literals)
            m_longestPrefix = std::max(m_longestPrefix, size_t(literal.bytes.size()));
    }

    static constexpr size_t maxSubsets = 64;
    Database m_all;
    bool m_compiled = false;
    size_t m_longestPrefix = 1;
    mutable std::mutex m_subsetLock;
    mutable std::map<uint64_t, Database> m_subsets;
};

class EngineSearch final : public NeedleSearch {
public:
    EngineSearch(QList<Needle> needles, SearchKind kind, std::shared_ptr<const EngineCache> cache)
        : NeedleSearch(std::move(needles), kind)
        , m_cache(std::move(cache))
    {
    }

    void search(std::string_view buffer, FileHits &hits, Finds &finds) const override
    {
        std::call_once(m_compiled, [this] { compile(); });
        if (m_stats.fellBack) {
            referenceSearch(buffer, hits, finds);
            return;
        }
        finds.needles.clear();
        finds.prefixes.clear();
        Scan scan{this, buffer, &hits, std::vector<char>(entries().size(), 0), finds.prefixes};
        scan.counts.assign(prefixNeedles().size(), 0);
        scan.lastStart.assign(prefixNeedles().size(), -1);
        const bool split = kind() == SearchKind::engineSplit;
        const bool everySeen = std::all_of(hits.cbegin(), hits.cend(), [](char seen) { return seen != 0; });

        if (!split) {
            run(m_combined, buffer, scan);
        } else {
            if (!everySeen)
                run(m_needleDatabase, buffer, scan);
            scan.endWhenFull = true;
            runPrefixes(buffer, scan);
        }

        if (scan.failed || scan.disordered) {
            // Vectorscan reports the places of a literal in order and never fails on a buffer
            // it accepted; should either not hold, the plain search gives the same finds.
            referenceSearch(buffer, hits, finds);
            return;
        }
        const auto &all = entries();
        for (int i = 0; i < int(all.size()); ++i) {
            if (!hits[all[i].group] && scan.entriesSeen[i]) {
                hits[all[i].group] = 1;
                finds.needles.push_back(i);
            }
        }
        std::sort(finds.prefixes.begin(), finds.prefixes.end(), [](const PrefixMatch &a, const PrefixMatch &b) {
            return a.offset != b.offset ? a.offset < b.offset : a.prefix < b.prefix;
        });
    }

    std::optional<EngineStats> engineStats() const override
    {
        // Compiled only by a search; the stats are written once, before call_once returns.
        std::call_once(m_compiled, [this] { compile(); });
        return m_stats;
    }

private:
    struct Scan {
        const EngineSearch *search;
        std::string_view buffer;
        const FileHits *hits;
        // By needle entry: a variant of it stands in the buffer.
        std::vector<char> entriesSeen;
        std::vector<PrefixMatch> &prefixes;
        std::vector<int> counts;
        std::vector<qsizetype> lastStart;
        int full = 0;
        bool endWhenFull = false;
        bool disordered = false;
        bool failed = false;
        const std::vector<Literal> *literals = nullptr;
        // Where the scanned piece begins in the buffer, and where the places it reports end:
        // one that begins later belongs to the next piece.
        qsizetype base = 0;
        qsizetype pieceEnd = std::numeric_limits<qsizetype>::max();
    };

    static int onMatch(unsigned int id, unsigned long long /*from*/, unsigned long long to, unsigned int /*flags*/, void *context)
    {
        auto &scan = *static_cast<Scan *>(context);
        const Literal &literal = (*scan.literals)[id];
        const auto start = scan.base + qsizetype(to) - literal.bytes.size();
        if (!literal.anchors.empty())
            scan.search->checkAnchors(literal, start, scan);
        if (literal.prefixes.empty())
            return 0;
        if (start >= scan.pieceEnd)
            return 0;
        for (const int prefix : literal.prefixes) {
            if (start < scan.lastStart[prefix])
                scan.disordered = true;
            scan.lastStart[prefix] = start;
            if (scan.counts[prefix] >= prefixMatchLimit)
                continue;
            scan.prefixes.push_back({start, prefix});
            if (++scan.counts[prefix] == prefixMatchLimit)
                ++scan.full;
        }
        return scan.endWhenFull && scan.full == int(scan.counts.size()) ? 1 : 0;
    }

    // Which of the literal's needles stand at its place: the variant around it compared
    // whole. Needles already seen in this buffer or file are passed over.
    void checkAnchors(const Literal &literal, qsizetype at, Scan &scan) const
    {
        const auto &all = entries();
        for (const Anchor &anchor : literal.anchors) {
            const Entry &entry = all[anchor.entry];
            if (scan.entriesSeen[anchor.entry] || (*scan.hits)[entry.group])
                continue;
            if (literal.whole) {
                scan.entriesSeen[anchor.entry] = 1;
                continue;
            }
            const QByteArray &variant = entry.variants[anchor.variant];
            const qsizetype begin = at - anchor.offset;
            if (begin >= 0 && begin + variant.size() <= qsizetype(scan.buffer.size())
                && std::memcmp(scan.buffer.data() + begin, variant.constData(), size_t(variant.size())) == 0)
                scan.entriesSeen[anchor.entry] = 1;
        }
    }

    void run(const Database &database, std::string_view buffer, Scan &scan) const
    {
        scan.base = 0;
        scan.pieceEnd = std::numeric_limits<qsizetype>::max();
        runDatabase(database.db, database.literals, buffer, scan);
    }

    void runDatabase(const hs_database_t *db, const std::vector<Literal> &literals, std::string_view piece, Scan &scan) const
    {
        if (!db)
            return;
        if (hs_alloc_scratch(db, &threadScratch.scratch) != HS_SUCCESS) {
            scan.failed = true;
            return;
        }
        scan.literals = &literals;
        const hs_error_t status =
            hs_scan(db, piece.data(), unsigned(piece.size()), 0, threadScratch.scratch, &EngineSearch::onMatch, &scan);
        if (status != HS_SUCCESS && status != HS_SCAN_TERMINATED)
            scan.failed = true;
    }

    // The prefixes are searched piece by piece: once a prefix has its places in this buffer, the
    // rest of it is searched without that prefix, so that a prefix standing in every line of
    // ordinary code stops setting the pace after its first 400 places.
    void runPrefixes(std::string_view buffer, Scan &scan) const
    {
        const PrefixEngine &engine = PrefixEngine::instance();
        const std::vector<Literal> &literals = engine.all().literals;
        if (!engine.piecewise()) {
            run(engine.all(), buffer, scan);
            return;
        }
        const uint64_t every = literals.size() == 64 ? ~uint64_t(0) : (uint64_t(1) << literals.size()) - 1;
        uint64_t remaining = every;
        const hs_database_t *db = engine.all().db;
        for (size_t at = 0; at < buffer.size() && remaining != 0 && !scan.failed;) {
            const size_t end = std::min(buffer.size(), at + prefixPiece);
            // The piece reaches a prefix's length further, so that a place beginning in it is whole.
            const size_t scanned = std::min(buffer.size(), end + engine.longestPrefix() - 1);
            scan.base = qsizetype(at);
            scan.pieceEnd = qsizetype(end);
            runDatabase(db, literals, buffer.substr(at, scanned - at), scan);
            at = end;
            uint64_t left = remaining;
            for (size_t i = 0; i < literals.size(); ++i) {
                if (!(left & (uint64_t(1) << i)))
                    continue;
                const bool full = std::all_of(literals[i].prefixes.cbegin(), literals[i].prefixes.cend(),
                                              [&scan](int prefix) { return scan.counts[prefix] >= prefixMatchLimit; });
                if (full)
                    left &= ~(uint64_t(1) << i);
            }
            if (left != remaining && left != 0) {
                // Without a database for the rest, the one in use still gives the same places.
                if (const hs_database_t *fewer = engine.forSubset(left))
                    db = fewer;
            }
            remaining = left;
        }
    }

    void compile() const
    {
        const auto started = std::chrono::steady_clock::now();
        const bool split = kind() == SearchKind::engineSplit;
        // Equal byte strings become one literal, however many needles or prefixes they stand
        // for. A needle with an anchor is that one literal, whatever its variants: fewer and
        // shorter literals compile in a fraction of the time and search faster, and a place
        // of an anchor is rare enough that checking it costs nothing.
        QHash<QByteArray, int> needleLiteralOf;
        const auto &all = entries();
        std::vector<Literal> needleLiterals;
        const auto literalFor = [&](const QByteArray &bytes) -> Literal & {
            auto it = needleLiteralOf.constFind(bytes);
            if (it == needleLiteralOf.cend()) {
                it = needleLiteralOf.insert(bytes, int(needleLiterals.size()));
                needleLiterals.push_back({bytes, {}, {}, true});
            }
            return needleLiterals[*it];
        };
        for (int i = 0; i < int(all.size()); ++i) {
            const Entry &entry = all[i];
            if (entry.anchor) {
                const QByteArray bytes = entry.variants.constFirst().mid(entry.anchor->offset, entry.anchor->size);
                Literal &literal = literalFor(bytes);
                for (int v = 0; v < int(entry.variants.size()); ++v) {
                    literal.anchors.push_back({i, v, entry.anchorOffsets[size_t(v)]});
                    literal.whole = literal.whole && entry.anchorOffsets[size_t(v)] == 0 && entry.variants[v].size() == bytes.size();
                }
                continue;
            }
            for (int v = 0; v < int(entry.variants.size()); ++v) {
                if (!entry.variants[v].isEmpty())
                    literalFor(entry.variants[v]).anchors.push_back({i, v, 0});
            }
        }

        // A processor Vectorscan does not support leaves the plain search.
        bool compiled = hs_valid_platform() == HS_SUCCESS;
        const PrefixEngine &prefixEngine = PrefixEngine::instance();
        if (compiled && !split) {
            // One database: the needle literals first (their numbers stay the needle numbers),
            // then each prefix, merged into a needle literal of the same bytes.
            m_combined.literals = needleLiterals;
            for (Literal &prefix : prefixLiterals()) {
                const auto same = needleLiteralOf.constFind(prefix.bytes);
                if (same != needleLiteralOf.cend())
                    m_combined.literals[*same].prefixes = std::move(prefix.prefixes);
                else
                    m_combined.literals.push_back(std::move(prefix));
            }
            compiled = compileNeedles(m_combined);
        } else if (compiled) {
            m_needleDatabase.literals = std::move(needleLiterals);
            compiled = prefixEngine.compiled() && compileNeedles(m_needleDatabase);
        }

        m_stats.compileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        m_stats.fellBack = !compiled;
        m_stats.literals = int(m_combined.literals.size() + m_needleDatabase.literals.size());
        if (split)
            m_stats.literals += int(prefixEngine.all().literals.size());
        for (const Database *database : std::initializer_list<const Database *>{&m_combined, &m_needleDatabase, split ? &prefixEngine.all() : nullptr}) {
            if (!compiled || !database || !database->db)
                continue;
            size_t bytes = 0;
            if (hs_database_size(database->db, &bytes) == HS_SUCCESS)
                m_stats.databaseBytes += qint64(bytes);
            hs_alloc_scratch(database->db, &threadScratch.scratch);
        }
        size_t scratchBytes = 0;
        if (threadScratch.scratch && hs_scratch_size(threadScratch.scratch, &scratchBytes) == HS_SUCCESS)
            m_stats.scratchBytes = qint64(scratchBytes);
    }

    // The database that holds the needles, loaded from the cache when it kept one compiled
    // from the same source, else compiled and given to the cache.
    bool compileNeedles(Database &database) const
    {
        if (!m_cache)
            return database.compile();
        const QByteArray source = database.source();
        if (std::optional<QByteArray> kept = m_cache->find(source)) {
            const bool loaded = database.load(*kept);
            kept->fill('\0');
            if (loaded) {
                m_stats.fromCache = true;
                return true;
            }
        }
        if (!database.compile())
            return false;
        if (std::optional<QByteArray> bytes = database.serialised()) {
            m_cache->keep(source, *bytes);
            bytes->fill('\0');
        }
        return true;
    }

    std::shared_ptr<const EngineCache> m_cache;
    mutable std::once_flag m_compiled;
    mutable Database m_combined;
    mutable Database m_needleDatabase;
    mutable EngineStats m_stats;
    static constexpr size_t prefixPiece = 64 * 1024;
};

} // namespace

std::shared_ptr<const NeedleSearch> NeedleSearch::make(QList<Needle> needles, SearchKind kind, std::shared_ptr<const EngineCache> cache)
{
    if (kind == SearchKind::reference)
        return std::make_shared<ReferenceSearch>(std::move(needles), kind);
    return std::make_shared<EngineSearch>(std::move(needles), kind, std::move(cache));
}

} // namespace LeakScan
