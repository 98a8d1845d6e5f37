#pragma once

#include <QList>
#include <QString>

struct Secret;

// How a secret is copied: its bare value, `.env` lines, shell `export` lines, or a `cy run`
// line that lets an agent use the key without the value ever being pasted. Pure, any thread.
enum class CopyFormat { raw, dotenv, exportLine, cyRun };

namespace CopyFormats {

// Every format, in the order the copy menus list them.
QList<CopyFormat> all();
// The localized label ("Chỉ giá trị", "Dòng .env", ...).
QString label(CopyFormat format);
// The text to copy in `format`. Lines are joined with a line feed, none after the last.
QString text(CopyFormat format, const Secret &secret);

// A value as it stands after "=" in a `.env` line: bare when nothing in it needs quoting, else
// in double quotes with backslash, double quote and line feed escaped.
QString dotenvValue(const QString &value);
// A value in single quotes for a POSIX shell.
QString shellQuoted(const QString &value);

} // namespace CopyFormats
