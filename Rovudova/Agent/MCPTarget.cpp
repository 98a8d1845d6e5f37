/*
 * Lists the applications that can be connected and rewrites a configuration text so that it gains
 * or loses the server's entry. Nothing here opens a file: the caller passes the text in and gets a
 * new text or an error back. The edits themselves are left to JsonEdit and TomlEdit; this code
 * settles the keys and the entry they work with.
 */
#include "Agent/MCPTarget.h"

#include "Agent/TomlEdit.h"

#include <QJsonArray>

namespace {

// Adding and removing share these two keys, so an entry written under other names would not be
// found again. tomlTable() spells the server's name out itself and has to change with them.
const QString serversKey = QStringLiteral("mcpServers");
const QString serverName = QStringLiteral("rovudova");

} // namespace

const QList<MCPTarget> &MCPTarget::all()
{
    using F = Format;
    // Values go by position and the first five are all strings, so a swapped pair still compiles.
    // The first row's file lies beside its folder, not in it, so neither can be derived from the
    // other.
    static const QList<MCPTarget> targets{
        {QStringLiteral("mcp-claude-code"), QStringLiteral("Claude Code"), QStringLiteral("sparkle"),
         QStringLiteral(".claude"), QStringLiteral(".claude.json"), F::Json, true, Base::Home},
        {QStringLiteral("mcp-claude-desktop"), QStringLiteral("Claude Desktop"),
         QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("Claude"),
         QStringLiteral("Claude/claude_desktop_config.json"), F::Json, false, Base::Config},
        {QStringLiteral("mcp-codex"), QStringLiteral("Codex"), QStringLiteral("terminal"), QStringLiteral(".codex"),
         QStringLiteral(".codex/config.toml"), F::Toml, false, Base::Home},
        {QStringLiteral("mcp-gemini"), QStringLiteral("Gemini CLI"), QStringLiteral("diamond"), QStringLiteral(".gemini"),
         QStringLiteral(".gemini/settings.json"), F::Json, false, Base::Home},
        {QStringLiteral("mcp-cursor"), QStringLiteral("Cursor"), QStringLiteral("cursorarrow.rays"),
         QStringLiteral(".cursor"), QStringLiteral(".cursor/mcp.json"), F::Json, false, Base::Home},
        {QStringLiteral("mcp-windsurf"), QStringLiteral("Windsurf"), QStringLiteral("wind"),
         QStringLiteral(".codeium/windsurf"), QStringLiteral(".codeium/windsurf/mcp_config.json"), F::Json, false,
         Base::Home},
    };
    return targets;
}

Result<JsonEdit::Upserted> MCPTarget::upsertJSON(const QString &text, const QString &command, bool typeField)
{
    // In the order the agents' own writers put them.
    JsonEdit::Members entry;
    if (typeField)
        entry.append({QStringLiteral("type"), QStringLiteral("stdio")});
    entry.append({QStringLiteral("command"), command});
    entry.append({QStringLiteral("args"), QJsonArray()});
    // The error text holds UTF-8 bytes behind a Latin-1 view; converting it as Latin-1 would turn
    // a letter such as "ệ" into several wrong characters.
    return JsonEdit::upsert(text, serversKey, serverName, entry, QString(errorDomain), notAnObjectCode,
                            QString::fromUtf8(notAnObjectText.data(), notAnObjectText.size()));
}

Result<QString> MCPTarget::removeJSON(const QString &text, const JsonEdit::Made &made)
{
    return JsonEdit::remove(text, serversKey, serverName, made);
}

QString MCPTarget::tomlTable(const QString &command)
{
    // No quotes are written around the command here: basicString() has to supply them.
    return QStringLiteral("[mcp_servers.rovudova]\ncommand = ") + TomlEdit::basicString(command) + QStringLiteral("\nargs = []\n");
}

Result<QString> MCPTarget::removeTOML(const QString &text) { return TomlEdit::remove(text); }

Result<QString> MCPTarget::upsertTOML(const QString &text, const QString &command)
{
    return TomlEdit::upsert(text, command, tomlTable(command));
}
