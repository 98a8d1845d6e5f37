#include "Redaction.h"

#include "Text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Redaction {

namespace {

const QChar openQuote(0x00AB);
const QChar closeQuote(0x00BB);

// One thing to look for: a value or the Base64 of one, and the name that replaces it.
struct Entry {
    QString name;
    QString search;
    qsizetype characters;
};

QString replacement(const QString &name)
{
    return openQuote + name + closeQuote;
}

// Entries in the order they are applied: longest search text first, stable among equals.
std::vector<Entry> entriesFor(const QList<EnvPair> &pairs)
{
    std::vector<Entry> entries;
    entries.reserve(size_t(pairs.size()) * 2);
    for (const EnvPair &pair : pairs) {
        // A value shorter than shortestValue code units cannot have that many characters.
        if (pair.value.size() < shortestValue)
            continue;
        const qsizetype characters = Text::characterCount(pair.value);
        if (characters < shortestValue)
            continue;
        const QString encoded = QString::fromLatin1(pair.value.toUtf8().toBase64());
        entries.push_back(Entry{pair.name, pair.value, characters});
        entries.push_back(Entry{pair.name, encoded, encoded.size()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.characters > b.characters; });
    return entries;
}

// The plain reading of the rule: each entry replaces every occurrence in the text that the
// entries before it left. One pass over the text per entry.
QString redactInTurn(QString text, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (text.contains(entry.search))
            text.replace(entry.search, replacement(entry.name));
    }
    return text;
}

// Finds the occurrences of many search texts in one pass. Every search text has at least
// `window` code units; a rolling hash of the first `window` units at each position of the
// text is tested against a small bit set of the search texts' prefixes, and only a hit is
// looked up and compared in full.
class MultiSearch {
public:
    static constexpr qsizetype window = shortestValue;

    struct Hit {
        qsizetype position;
        qsizetype entry;
    };

    explicit MultiSearch(const std::vector<Entry> &entries)
        : m_entries(entries)
    {
        m_topPower = 1;
        for (qsizetype i = 1; i < window; ++i)
            m_topPower *= base;
        m_prefixes.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const quint64 hash = prefixHash(units(entries[i].search));
            m_prefixes.emplace_back(hash, qsizetype(i));
            setBit(hash);
        }
        std::sort(m_prefixes.begin(), m_prefixes.end());
    }

    // Every occurrence of every entry, overlapping ones included, by position.
    std::vector<Hit> find(const QString &text) const
    {
        std::vector<Hit> hits;
        const char16_t *data = units(text);
        const qsizetype size = text.size();
        if (size < window)
            return hits;
        quint64 hash = prefixHash(data);
        for (qsizetype at = 0;; ++at) {
            if (testBit(hash))
                collect(data, size, at, hash, hits);
            if (at + window >= size)
                break;
            hash = (hash - data[at] * m_topPower) * base + data[at + window];
        }
        return hits;
    }

private:
    static constexpr quint64 base = 0x100000001b3ULL;
    static constexpr int bitsetBits = 16;

    static const char16_t *units(const QString &text) { return reinterpret_cast<const char16_t *>(text.utf16()); }

    static quint64 prefixHash(const char16_t *data)
    {
        quint64 hash = 0;
        for (qsizetype i = 0; i < window; ++i)
            hash = hash * base + data[i];
        return hash;
    }

    static size_t bitIndex(quint64 hash) { return size_t((hash * 0x9e3779b97f4a7c15ULL) >> (64 - bitsetBits)); }
    void setBit(quint64 hash) { m_bits[bitIndex(hash) / 64] |= quint64(1) << (bitIndex(hash) % 64); }
    bool testBit(quint64 hash) const { return m_bits[bitIndex(hash) / 64] & (quint64(1) << (bitIndex(hash) % 64)); }

    void collect(const char16_t *data, qsizetype size, qsizetype at, quint64 hash, std::vector<Hit> &hits) const
    {
        auto candidates = std::equal_range(m_prefixes.begin(), m_prefixes.end(), std::pair(hash, qsizetype(-1)),
                                           [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto it = candidates.first; it != candidates.second; ++it) {
            const QString &search = m_entries[size_t(it->second)].search;
            if (search.size() <= size - at && std::equal(search.begin(), search.end(), data + at))
                hits.push_back(Hit{at, it->second});
        }
    }

    const std::vector<Entry> &m_entries;
    quint64 m_topPower;
    std::vector<std::pair<quint64, qsizetype>> m_prefixes;
    std::array<quint64, (size_t(1) << bitsetBits) / 64> m_bits{};
};

} // namespace

QString redactSecrets(const QString &text, const QList<EnvPair> &pairs)
{
    const std::vector<Entry> entries = entriesFor(pairs);
    if (entries.empty() || text.size() < shortestValue)
        return text;
    const MultiSearch search(entries);

    // Applying the entries one after another lets a later one match inside a name written by
    // an earlier one, or across its guillemets. When that can happen at all, the plain rule
    // runs; otherwise the result is the same as choosing, entry by entry, the occurrences in
    // the original text that no earlier choice overlaps.
    QString names;
    for (const Entry &entry : entries) {
        if (entry.search.contains(openQuote) || entry.search.contains(closeQuote))
            return redactInTurn(text, entries);
        names += replacement(entry.name);
    }
    if (!search.find(names).empty())
        return redactInTurn(text, entries);

    std::vector<MultiSearch::Hit> hits = search.find(text);
    if (hits.empty())
        return text;
    // Entry order first (the order of application), then position.
    std::sort(hits.begin(), hits.end(), [](const auto &a, const auto &b) {
        return a.entry != b.entry ? a.entry < b.entry : a.position < b.position;
    });
    std::vector<bool> taken(size_t(text.size()), false);
    std::vector<MultiSearch::Hit> chosen;
    qsizetype entryEnd = 0;
    qsizetype lastEntry = -1;
    for (const MultiSearch::Hit &hit : hits) {
        if (hit.entry != lastEntry) {
            lastEntry = hit.entry;
            entryEnd = 0;
        }
        const qsizetype length = entries[size_t(hit.entry)].search.size();
        // Occurrences of one entry are replaced left to right without overlapping each other.
        if (hit.position < entryEnd)
            continue;
        const auto begin = taken.begin() + hit.position;
        if (std::find(begin, begin + length, true) != begin + length)
            continue;
        std::fill(begin, begin + length, true);
        entryEnd = hit.position + length;
        chosen.push_back(hit);
    }
    std::sort(chosen.begin(), chosen.end(), [](const auto &a, const auto &b) { return a.position < b.position; });

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const MultiSearch::Hit &hit : chosen) {
        const Entry &entry = entries[size_t(hit.entry)];
        out.append(QStringView(text).mid(copied, hit.position - copied));
        out.append(openQuote);
        out.append(entry.name);
        out.append(closeQuote);
        copied = hit.position + entry.search.size();
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

QByteArray redactBytes(const QByteArray &data, const QList<EnvPair> &pairs)
{
    // Bytes as Latin-1 characters, one for one, so the text search works on them as they are.
    QString bytes = QString::fromLatin1(data);
    for (const Entry &entry : entriesFor(pairs)) {
        const QString search = QString::fromLatin1(entry.search.toUtf8());
        if (bytes.contains(search))
            bytes.replace(search, QString::fromLatin1(replacement(entry.name).toUtf8()));
    }
    return bytes.toLatin1();
}

qsizetype wholeCharacterPrefix(const QByteArray &utf8, qsizetype limit)
{
    limit = std::clamp<qsizetype>(limit, 0, utf8.size());
    // Back over the continuation bytes before the limit (a character has at most three) to
    // the byte that starts the last character.
    qsizetype lead = limit;
    while (lead > 0 && lead > limit - 4 && (uchar(utf8[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return limit;
    const uchar first = uchar(utf8[lead - 1]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length > 1 && limit - (lead - 1) < length ? lead - 1 : limit;
}

QString truncateOutput(const QString &text, qsizetype limit)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= limit)
        return text;
    // A character cut in two becomes one U+FFFD, however many of its bytes fit.
    const qsizetype keep = wholeCharacterPrefix(utf8, limit);
    QString cut = QString::fromUtf8(utf8.constData(), keep);
    if (keep < limit)
        cut += QChar::ReplacementCharacter;
    return cut + QStringLiteral("\n\u2026[truncated at ") + QString::number(limit / 1024) + QStringLiteral(" KB]");
}

} // namespace Redaction
