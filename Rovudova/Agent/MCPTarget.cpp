#include "MCPTarget.h"

#include "AgentText.h"
#include "Localization.h"
#include "Text.h"
#include "TomlEdit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

const QString serversKey = QStringLiteral("mcpServers");
const QString serverName = QStringLiteral("rovudova");

Result<QJsonDocument> parseJson(const QString &text)
{
    QJsonParseError error{};
    // QJsonDocument is strict: an object or an array at the top, nothing after it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return Error{Tr::text("JSON không hợp lệ ở vị trí %@: %@", qint64(error.offset), error.errorString()),
                     QStringLiteral("QJsonParseError"), int(error.error)};
    return document;
}

// Qt writes an empty array or object over two lines; people editing these files by hand
// expect "[]" and "{}". A JSON string never holds a raw line feed, so "[", a line feed,
// blanks and "]" can only be an empty array.
QByteArray compactEmptyContainers(const QByteArray &json)
{
    QByteArray out;
    out.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        out.append(c);
        if ((c != '[' && c != '{') || i + 1 >= json.size() || json.at(i + 1) != '\n')
            continue;
        qsizetype j = i + 2;
        while (j < json.size() && json.at(j) == ' ')
            ++j;
        if (j < json.size() && json.at(j) == (c == '[' ? ']' : '}')) {
            out.append(json.at(j));
            i = j;
        }
    }
    return out;
}

QString serialise(const QJsonObject &root)
{
    // QJsonObject keeps its keys sorted and the writer leaves "/" unescaped; the indented
    // form already ends with a line feed.
    return QString::fromUtf8(compactEmptyContainers(QJsonDocument(root).toJson(QJsonDocument::Indented)));
}

// A byte order mark and CRLF line ends are the user's choice and survive our rewrite; the
// rest of the layout is the writer's.
struct Layout {
    bool byteOrderMark = false;
    QString eol;
};

Layout layoutOf(const QString &text) { return {text.startsWith(QChar(0xFEFF)), AgentText::lineEnd(text)}; }

QString withoutMark(const QString &text) { return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text; }

QString dressed(const QString &json, const Layout &layout)
{
    // A JSON string never holds a raw line feed: every one is a line end of the layout.
    return (layout.byteOrderMark ? QString(QChar(0xFEFF)) : QString()) + AgentText::withLineEnds(json, layout.eol);
}

} // namespace

const QList<MCPTarget> &MCPTarget::all()
{
    using F = Format;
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

Result<QString> MCPTarget::upsertJSON(const QString &original, const QString &command, bool typeField)
{
    const Layout layout = layoutOf(original);
    const QString text = withoutMark(original);
    QJsonObject root;
    if (!Text::trimmed(text).isEmpty()) {
        auto parsed = parseJson(text);
        if (!parsed)
            return parsed.error();
        if (!parsed->isObject())
            return Error{QString::fromUtf8(notAnObjectText.data(), notAnObjectText.size()), errorDomain, notAnObjectCode};
        root = parsed->object();
    }
    QJsonObject servers = root.value(serversKey).toObject();
    QJsonObject entry{{QStringLiteral("command"), command}, {QStringLiteral("args"), QJsonArray()}};
    if (typeField)
        entry.insert(QStringLiteral("type"), QStringLiteral("stdio"));
    servers.insert(serverName, entry);
    root.insert(serversKey, servers);
    return dressed(serialise(root), layout);
}

Result<QString> MCPTarget::removeJSON(const QString &original)
{
    const QString text = withoutMark(original);
    auto parsed = parseJson(text);
    if (!parsed)
        return parsed.error();
    if (!parsed->isObject())
        return original;
    QJsonObject root = parsed->object();
    const QJsonValue servers = root.value(serversKey);
    if (!servers.isObject() || !servers.toObject().contains(serverName))
        return original;
    QJsonObject remaining = servers.toObject();
    remaining.remove(serverName);
    root.insert(serversKey, remaining);
    return dressed(serialise(root), layoutOf(original));
}

QString MCPTarget::tomlTable(const QString &command)
{
    return QStringLiteral("[mcp_servers.rovudova]\ncommand = ") + TomlEdit::basicString(command) + QStringLiteral("\nargs = []\n");
}

Result<QString> MCPTarget::removeTOML(const QString &text) { return TomlEdit::remove(text); }

Result<QString> MCPTarget::upsertTOML(const QString &text, const QString &command)
{
    return TomlEdit::upsert(text, command, tomlTable(command));
}
