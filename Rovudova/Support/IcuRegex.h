#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <unicode/regex.h>

#include <memory>
#include <mutex>

// An ICU regular expression compiled once, on first use, and then shared read-only by every
// thread. Matchers are not thread-safe, so each call makes its own (RegexPattern::matcher is
// const and safe to call concurrently). Offsets are QString (UTF-16) offsets.
class IcuRegex {
public:
    struct Match {
        qsizetype start = -1;
        qsizetype end = -1;
        QStringList groups; // groups[0] is the whole match; an unmatched group is a null QString
        QList<qsizetype> groupStarts;

        QString captured(int group = 0) const { return group < groups.size() ? groups.at(group) : QString(); }
        qsizetype length() const { return end - start; }
    };

    explicit IcuRegex(QString pattern, uint32_t flags = 0);

    // The same expression with every open interval over one character class, "[a-z]{20,}",
    // written as "[a-z]{20}[a-z]*". Both match alike, but ICU walks the first form with a
    // saved state per character: slow, and over a long run it exhausts its stack and fails.
    // This is what gets compiled; source() stays as given. Anything it cannot read safely
    // (quoting, free spacing, an unusual set) is left as it is.
    static QString withLinearIntervals(const QString &pattern, uint32_t flags = 0);
    IcuRegex(const IcuRegex &) = delete;
    IcuRegex &operator=(const IcuRegex &) = delete;

    const QString &source() const { return m_source; }
    bool isValid() const;
    QString errorText() const;

    // The compiled pattern, or nullptr when the pattern does not compile.
    const icu::RegexPattern *pattern() const;
    // A fresh matcher over `input`; `input` must outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString &input) const;

    // The match a matcher over `text` stands on (after find, lookingAt or matches).
    static Match currentMatch(const icu::RegexMatcher &matcher, const QString &text);

    bool matchesWhole(const QString &text) const;  // the whole text matches
    bool matchesStart(const QString &text) const;  // a match starts at offset 0
    bool contains(const QString &text) const;      // a match anywhere
    std::optional<Match> wholeMatch(const QString &text) const; // the match that covers the whole text
    std::optional<Match> firstMatch(const QString &text, qsizetype from = 0) const;
    QList<Match> allMatches(const QString &text) const;

private:
    void compile() const;

    QString m_source;
    uint32_t m_flags;
    mutable std::once_flag m_once;
    mutable std::unique_ptr<icu::RegexPattern> m_pattern;
    mutable QString m_error;
};
