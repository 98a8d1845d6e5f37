#pragma once

#include "Support/IcuRegex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Finds the matches of several expressions in one text, for each expression the very matches
// that a plain ICU find loop gives, in text order. Keys are rare in long texts, so instead of
// running every expression over every position, one pass looks for the literals that each
// match must contain, and the expression is only tried where one stands.

// Where a match can begin, given a literal that it contains.
enum class MatchLead {
    AtLiteral,     // the match begins with the literal
    OptionalQuote, // with the literal or with one quote right before it
    UpperName,     // at the start of the run of A-Z, 0-9 and "_" that holds the literal
                   // (its literals are made of those characters only)
    UrlScheme,     // at the first lower-case letter of the URL scheme run before "://"
};

struct KeyPattern {
    std::shared_ptr<const IcuRegex> regex;
    QStringList literals; // ASCII; every match contains one of them, placed as `lead` says
    bool caseInsensitive = false; // the literals compare under the expression's case folding
    MatchLead lead = MatchLead::AtLiteral;
    // What must stand right after a literal for a match to be possible at all (given the
    // offset after it; for UpperName, the offset after the whole run); none: anything. A
    // cheap necessary condition, never a sufficient one.
    bool (*follows)(const QString &text, qsizetype end) = nullptr;
    // When set, the match that begins at `start`, exactly as the expression's lookingAt
    // gives it, written out by hand for a pattern that hostile text can make match at every
    // few characters; the expression stays the reference (an unfiltered search runs it).
    std::optional<IcuRegex::Match> (*matchAt)(const QString &text, qsizetype start) = nullptr;
    // The expression puts a word boundary right before the literal (for UpperName, before
    // the run): where an ASCII letter, digit or "_" stands there, no match begins.
    bool wordStart = false;
};

// A fixed list of patterns with the literal index built over all of them; built once, then
// shared read-only between threads.
class KeyPatternSet {
public:
    explicit KeyPatternSet(QList<KeyPattern> patterns);

    qsizetype size() const { return m_patterns.size(); }
    const KeyPattern &at(qsizetype i) const { return m_patterns.at(i); }

    // Positions in `text` where a literal of each pattern begins, ascending, in one pass;
    // for an UpperName pattern, the start of each run that holds one of its literals, once.
    // Linear in the text, however its literals crowd.
    QList<QList<qsizetype>> literalPositions(const QString &text) const;

private:
    struct Literal {
        QString text; // lower case when case-insensitive
        qsizetype pattern;
        bool caseInsensitive;
    };
    // Literals by the two ASCII units they can begin with, every case form of the
    // case-insensitive ones included; and the case-insensitive ones again by folded
    // characters, for the rare text where a character outside ASCII folds to ASCII.
    // 0 is an empty bucket.
    static constexpr int bigrams = 128 * 128;
    void addToBucket(std::array<quint8, bigrams> &table, int bigram, const Literal &literal);
    QList<KeyPattern> m_patterns;
    QList<QList<Literal>> m_buckets;
    std::array<quint8, bigrams> m_ascii{};
    std::array<quint8, bigrams> m_folded{};
};

class KeySearch {
public:
    // `prefiltered` false runs each expression over the whole text, for comparisons and
    // benchmarks; the matches are the same either way. The text must outlive the search.
    KeySearch(const KeyPatternSet &patterns, const QString &text, bool prefiltered = true);

    // The matches of pattern i, in text order; none when its expression does not compile.
    QList<IcuRegex::Match> matches(qsizetype pattern) const;
    // The same matches, one at a time, until `visit` answers false.
    void forEachMatch(qsizetype pattern, const std::function<bool(IcuRegex::Match &&)> &visit) const;

    const QString &text() const { return m_text; }
    bool prefiltered() const { return m_prefiltered; }
    // Where pattern i's literals stand (see KeyPatternSet::literalPositions); prefiltered only.
    const QList<qsizetype> &positions(qsizetype pattern) const { return m_positions.at(pattern); }

private:
    const KeyPatternSet &m_patterns;
    const QString &m_text;
    const icu::UnicodeString m_view;
    bool m_prefiltered;
    QList<QList<qsizetype>> m_positions;
};

// Every pattern that Detection::extract runs, in its order: the providers' patterns in
// catalogue order, the six command patterns, then the URL host pattern.
const KeyPatternSet &extractionPatternSet();

// The matches of the two expressions of Detection::parsePairs, the NAME=value lines and the
// JSON string members, each in text order: found by hand in one pass each, or (`byHand`
// false) by ICU's find loop, the reference the tests hold them to.
struct PairMatches {
    QList<IcuRegex::Match> lines;
    QList<IcuRegex::Match> members;
};
PairMatches pairMatches(const QString &text, bool byHand = true);
