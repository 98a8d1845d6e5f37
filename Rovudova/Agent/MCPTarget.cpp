#include "MCPTarget.h"

#include "Localization.h"
#include "Text.h"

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

// TOML basic string: backslash and quote escaped, control characters as escapes so that a
// path can never end the line or the string early.
QString tomlString(const QString &value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Reads the key path of a TOML standard table header line ("[a.b]", "[ a . \"b\" ] # note");
// none for any other line, array-of-tables headers included.
class TomlHeaderReader {
public:
    explicit TomlHeaderReader(QStringView line) : m_s(line)
    {
        if (m_s.endsWith(u'\r'))
            m_s.chop(1);
    }

    std::optional<QStringList> read()
    {
        skipBlanks();
        if (!eat(u'[') || peek() == u'[')
            return std::nullopt;
        QStringList keys;
        for (;;) {
            skipBlanks();
            auto key = simpleKey();
            if (!key)
                return std::nullopt;
            keys.append(*key);
            skipBlanks();
            if (eat(u'.'))
                continue;
            if (eat(u']'))
                break;
            return std::nullopt;
        }
        skipBlanks();
        if (m_i < m_s.size() && m_s[m_i] != u'#')
            return std::nullopt;
        return keys;
    }

private:
    QChar peek() const { return m_i < m_s.size() ? m_s[m_i] : QChar(); }
    bool eat(QChar c)
    {
        if (peek() != c || m_i >= m_s.size())
            return false;
        ++m_i;
        return true;
    }
    void skipBlanks()
    {
        while (m_i < m_s.size() && (m_s[m_i] == u' ' || m_s[m_i] == u'\t'))
            ++m_i;
    }
    static int hexValue(QChar c)
    {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    }
    static bool isBare(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'-';
    }

    std::optional<QString> simpleKey()
    {
        if (eat(u'\''))
            return literalString();
        if (eat(u'"'))
            return basicString();
        const qsizetype begin = m_i;
        while (m_i < m_s.size() && isBare(m_s[m_i]))
            ++m_i;
        if (m_i == begin)
            return std::nullopt;
        return m_s.mid(begin, m_i - begin).toString();
    }

    std::optional<QString> literalString()
    {
        const qsizetype close = m_s.indexOf(u'\'', m_i);
        if (close < 0)
            return std::nullopt;
        const QString value = m_s.mid(m_i, close - m_i).toString();
        m_i = close + 1;
        return value;
    }

    std::optional<QString> basicString()
    {
        QString value;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i++];
            if (c == u'"')
                return value;
            if (c != u'\\') {
                value += c;
                continue;
            }
            if (m_i >= m_s.size())
                return std::nullopt;
            const QChar e = m_s[m_i++];
            switch (e.unicode()) {
            case u'b': value += u'\b'; break;
            case u't': value += u'\t'; break;
            case u'n': value += u'\n'; break;
            case u'f': value += u'\f'; break;
            case u'r': value += u'\r'; break;
            case u'"': value += u'"'; break;
            case u'\\': value += u'\\'; break;
            case u'u':
            case u'U': {
                const qsizetype digits = e == u'u' ? 4 : 8;
                if (m_i + digits > m_s.size())
                    return std::nullopt;
                char32_t point = 0;
                for (const QChar d : m_s.mid(m_i, digits)) {
                    const int v = hexValue(d);
                    if (v < 0)
                        return std::nullopt;
                    point = point * 16 + char32_t(v);
                }
                if (point > 0x10FFFF)
                    return std::nullopt;
                m_i += digits;
                value += QString::fromUcs4(&point, 1);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    QStringView m_s;
    qsizetype m_i = 0;
};

bool isOurTableHeader(const QString &line)
{
    static const QStringList ours{QStringLiteral("mcp_servers"), serverName};
    return TomlHeaderReader(line).read() == ours;
}

bool startsTable(const QString &line)
{
    for (const QChar c : line) {
        if (c != u' ' && c != u'\t')
            return c == u'[';
    }
    return false;
}

QString collapseBlankLines(QString text)
{
    while (text.contains(QLatin1String("\n\n\n")))
        text.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
    return text;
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

Result<QString> MCPTarget::upsertJSON(const QString &text, const QString &command, bool typeField)
{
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
    return serialise(root);
}

Result<QString> MCPTarget::removeJSON(const QString &text)
{
    auto parsed = parseJson(text);
    if (!parsed)
        return parsed.error();
    if (!parsed->isObject())
        return text;
    QJsonObject root = parsed->object();
    const QJsonValue servers = root.value(serversKey);
    if (!servers.isObject() || !servers.toObject().contains(serverName))
        return text;
    QJsonObject remaining = servers.toObject();
    remaining.remove(serverName);
    root.insert(serversKey, remaining);
    return serialise(root);
}

QString MCPTarget::tomlTable(const QString &command)
{
    return QStringLiteral("[mcp_servers.rovudova]\ncommand = ") + tomlString(command) + QStringLiteral("\nargs = []\n");
}

QString MCPTarget::removeTOML(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    bool found = false;
    // Every copy goes: a file that already holds two (Codex refuses such a file) is mended by
    // the next connect instead of keeping one of them.
    for (qsizetype header = 0; header < lines.size();) {
        if (!isOurTableHeader(lines.at(header))) {
            ++header;
            continue;
        }
        qsizetype end = header + 1;
        while (end < lines.size() && !startsTable(lines.at(end)))
            ++end;
        lines.remove(header, end - header);
        found = true;
    }
    if (!found)
        return text;
    return collapseBlankLines(lines.join(QLatin1Char('\n')));
}

QString MCPTarget::upsertTOML(const QString &text, const QString &command)
{
    const QString table = tomlTable(command);
    const QString rest = removeTOML(text);
    if (Text::trimmed(rest).isEmpty())
        return table;
    return rest + (rest.endsWith(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral("\n\n")) + table;
}
