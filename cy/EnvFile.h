#pragma once

#include <optional>
#include <string>

// One NAME=value line that a POSIX shell (`.` or eval) and a dotenv reader both read back as
// exactly the value. Single quotes carry any value without a single quote or a carriage
// return, except where dotenv readers see escapes a shell does not: two backslashes in a row,
// or a backslash before the closing quote. Double quotes carry a value with single quotes when
// nothing in it is special to a shell inside them. A value that fits neither form has no
// line: none.
namespace EnvFile {

std::optional<std::string> line(const std::string &name, const std::string &value);

} // namespace EnvFile
