#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <unicode/unistr.h>

// Text as people read it: user-perceived characters (extended grapheme clusters), Unicode
// properties instead of ASCII tables, canonical equivalence instead of code-unit equality.
// QString and icu::UnicodeString are both UTF-16, so offsets carry over unchanged and a
// surrogate pair is never split by a conversion.
namespace Text {

icu::UnicodeString toIcu(const QString &text);
// A read-only view of the text's own buffer, without a copy: for matching over long texts.
// The QString must outlive the view and stay unchanged while it is used.
icu::UnicodeString icuAlias(const QString &text);
QString fromIcu(const icu::UnicodeString &text);

// Every code unit is ASCII (the empty text included): then every unit but CR LF is a
// character of its own.
bool isAscii(QStringView text);

// User-perceived characters.
qsizetype characterCount(const QString &text);
QStringList characters(const QString &text);
QString prefix(const QString &text, qsizetype characters);
QString suffix(const QString &text, qsizetype characters);
QString dropPrefix(const QString &text, qsizetype characters);
QString dropSuffix(const QString &text, qsizetype characters);

// Code point properties.
bool isLetter(char32_t c);
bool isUppercase(char32_t c);
bool isLowercase(char32_t c);
bool isNumber(char32_t c);     // any numeric character (Nd, Nl, No)
bool isDigit(char32_t c);      // decimal digits (Nd)
bool isWhitespace(char32_t c);
// The same tests on a whole character: its first code point decides.
char32_t firstCodePoint(QStringView character);
bool isLetter(const QString &character);
bool isUppercase(const QString &character);
bool isLowercase(const QString &character);
bool isNumber(const QString &character);
bool isWhitespace(const QString &character);

// Trims white space by the Unicode property, not just ASCII.
QString trimmed(const QString &text);

// Default (root locale) full case mapping: "ß" upper-cases to "SS", no Turkish dotted i.
QString upper(const QString &text);
QString lower(const QString &text);

// Canonical equivalence: "é" precomposed equals "e" + combining acute.
QString nfc(const QString &text);
bool canonicallyEqual(const QString &a, const QString &b);
// A hash consistent with canonicallyEqual.
size_t canonicalHash(const QString &text, size_t seed = 0);
// Equal ignoring case: full Unicode case folding ("STRASSE" matches "straße") over canonical
// equivalence, so neither letter case nor the composition of accents tells two texts apart.
bool caselessEqual(const QString &a, const QString &b);

} // namespace Text
