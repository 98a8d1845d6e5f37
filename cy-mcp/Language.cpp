#include "Language.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace Language {

bool vietnamese(const char *lcAll, const char *lcMessages, const char *lang)
{
    for (const char *value : std::array{lcAll, lcMessages, lang}) {
        if (!value || !*value)
            continue;
        // "vi", "vi_VN", "vi_VN.UTF-8", "vi@…": the language is what stands before the territory.
        return std::strncmp(value, "vi", 2) == 0 && (value[2] == '\0' || std::strchr("_.@", value[2]));
    }
    return false;
}

bool vietnamese()
{
    static const bool answer = vietnamese(::getenv("LC_ALL"), ::getenv("LC_MESSAGES"), ::getenv("LANG"));
    return answer;
}

} // namespace Language
