#pragma once

#include "Support/Text.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The tests that tell a key from other text. Characters are user-perceived characters;
// letter, case, number and white-space tests use Unicode properties. Pure, any thread.

// Shannon entropy in bits per character; 0 for the empty text.
double shannonEntropy(const QString &text);

// 32, 40, 64 or 128 hexadecimal digits (either case).
bool isHexDigest(const QString &text);
// The canonical 8-4-4-4-12 form of a UUID (either case).
bool isUUID(const QString &text);
// Reads like a program's identifier (snake_case, dotted.name, camelCase) rather than a secret.
bool looksLikeIdentifier(const QString &text);
// Reads like a password a person chose: 8 to 64 characters, mixed case, a digit and a symbol.
bool looksLikePassword(const QString &text);

// A candidate that stands for a key rather than being one: "$VAR", "<your-key>", "xxxx",
// "sk-...", masked or too uniform to be random.
bool isPlaceholder(const QString &text);

// A name turned into an environment-variable name: "client-secret" gives "CLIENT_SECRET".
QString normalizedEnvName(const QString &text);

namespace KeyText {

// Calls visit(QStringView character) for each user-perceived character. Keys and the text
// around them are nearly always ASCII, where every unit but CR LF is a character of its own.
template <typename Visit>
void forEachCharacter(const QString &text, Visit visit)
{
    if (Text::isAscii(text)) {
        const QStringView view(text);
        for (qsizetype i = 0; i < view.size();) {
            const qsizetype length = (view.at(i) == u'\r' && i + 1 < view.size() && view.at(i + 1) == u'\n') ? 2 : 1;
            visit(view.mid(i, length));
            i += length;
        }
        return;
    }
    for (const QString &character : Text::characters(Text::nfc(text)))
        visit(QStringView(character));
}

// More than n user-perceived characters, without counting the whole text.
bool hasMoreCharacters(const QString &text, qsizetype n);
bool containsWhitespace(const QString &text);
bool isLineBreak(char32_t c);
// The pieces between line breaks (LF, CR, CR LF, VT, FF, NEL, LS, PS), empty ones dropped.
QStringList lines(const QString &text);
// Removes white space other than line breaks (spaces, tabs) at both ends.
QString trimmedSpacesAndTabs(const QString &text);

} // namespace KeyText
