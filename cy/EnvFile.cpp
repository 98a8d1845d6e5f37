/*
 * Picks the quoting for one variable line, trying single quotes before double.
 */
#include "EnvFile.h"

namespace EnvFile {

std::optional<std::string> line(const std::string &name, const std::string &value)
{
    if (value.find('\r') != std::string::npos || value.find('\0') != std::string::npos)
        return std::nullopt;
    if (value.find('\'') == std::string::npos && value.find("\\\\") == std::string::npos && !value.ends_with('\\'))
        return name + "='" + value + "'";
    // Values refused above for their backslashes fail here too: it's passes, it's $5 does not.
    if (value.find_first_of("\"\\$`") == std::string::npos)
        return name + "=\"" + value + "\"";
    return std::nullopt;
}

} // namespace EnvFile
