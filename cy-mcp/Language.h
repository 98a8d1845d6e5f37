#pragma once

// The language the command-line helpers speak: Vietnamese when the user's messages locale
// names Vietnamese, English otherwise. The C library's order decides which variable counts:
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
namespace Language {

// The rule itself, on the three variables' values (null: not set).
bool vietnamese(const char *lcAll, const char *lcMessages, const char *lang);

// The rule on this process's environment, read once.
bool vietnamese();

// The text in the language the environment asks for.
inline const char *say(const char *vi, const char *en) { return vietnamese() ? vi : en; }

} // namespace Language
