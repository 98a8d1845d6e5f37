#pragma once

#include "Support/Result.h"

#include <QString>

// Edits of a TOML configuration (Codex's config.toml) that touch only the server entry
// mcp_servers.rovudova, in whatever legal form the file holds it: a [mcp_servers.rovudova]
// table with its sub-tables, an inline table under [mcp_servers] or inside
// `mcp_servers = {…}`, dotted keys. The text is edited only there; everything else stays
// byte for byte. Every result is parsed again and must equal the input with the entry put in
// or taken out; a text that does not parse, or whose entry cannot be edited that way, is
// refused with an error and the caller leaves the file as it is.
namespace TomlEdit {

// A TOML basic string: backslash and quote escaped, control characters as escapes so that a
// path can never end the line or the string early.
QString basicString(const QString &value);

// The entry { command = "…", args = [] }: replaced where it is, else put where the file
// keeps its servers (into `mcp_servers = {…}`, beside dotted mcp_servers keys), else
// `table` (the entry's table, its lines ended by "\n") appended after one empty line. A text
// that already holds exactly this entry comes back unchanged.
Result<QString> upsert(const QString &text, const QString &command, const QString &table);

// The text without the entry and its sub-tables; unchanged when it holds none.
Result<QString> remove(const QString &text);

} // namespace TomlEdit
