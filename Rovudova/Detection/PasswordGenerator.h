#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Random passwords from the operating system's secure random source. Holds no settings and no
// state: the generator panel passes its options in. Pure, any thread.
namespace PasswordGenerator {

struct Options {
    qint64 length = 20;         // a length below the number of classes still gives one of each
    bool digits = true;         // include 0-9
    bool symbols = true;        // include "!@#$%^&*-_=+?~.:"
    bool avoidAmbiguous = true; // leave out look-alikes such as 0/O/o and 1/l/I

    friend bool operator==(const Options &, const Options &) = default;
};

// 0 O o 1 l I | ` ' "
inline constexpr QStringView ambiguousCharacters = u"0Oo1lI|`'\"";

// The chosen classes in this order: lower, upper, then digits and symbols when asked for; each
// a text of distinct ASCII characters.
QList<QString> characterClasses(const Options &options);

// max(length, number of classes) characters: one of each class, the rest from all classes
// together, then shuffled, every choice uniform. Empty only if the random source fails, which
// on a working system it does not; a weaker source is never used instead.
QString generate(const Options &options);

} // namespace PasswordGenerator
