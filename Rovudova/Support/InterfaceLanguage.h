#pragma once

#include <QString>

// The code of the language the interface's texts are shown in ("vi", "en"), for what is
// written beside them without a translation (sizes): empty until the program's language
// switcher installs a table, which means the source texts, Vietnamese. The switcher sets it
// with its table; any thread reads it.
namespace InterfaceLanguage {

QString code();
void setCode(const QString &code);

} // namespace InterfaceLanguage
