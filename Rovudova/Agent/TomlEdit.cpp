#include "Agent/TomlEdit.h"

#include "Agent/AgentText.h"
#include "Support/Localization.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>

#include <toml++/toml.h>

namespace TomlEdit {

namespace {

const QStringList ourPath{QStringLiteral("mcp_servers"), QStringLiteral("rovudova")};

bool startsWith(const QStringList &path, const QStringList &prefix)
{
    return path.size() >= prefix.size() && std::equal(prefix.cbegin(), prefix.cend(), path.cbegin());
}

// One element of an inline table: `key = value`, from the key's first character to the
// value's last.
struct Element {
    QStringList path;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// A top-level statement of the document: a table header or a key/value pair.
struct Statement {
    enum class Kind { Table, ArrayTable, KeyValue };
    Kind kind = Kind::KeyValue;
    QStringList path;           // header: the table's path; pair: its dotted key
    QStringList table;          // pair: the path of the table it stands in
    qsizetype lineStart = 0;    // where the line of its first character starts
    qsizetype begin = 0;        // its first character
    qsizetype valueBegin = 0;   // pair: the value's first character
    qsizetype lineEnd = 0;      // just past the line end after it (or the end of the text)
    bool inlineTable = false;   // pair: the value is {…}
    QList<Element> elements;    // pair with an inline table: its own elements
};

// Finds where statements, keys and values begin and end. It understands only what a TOML
// parser has already accepted, so it only needs to be right on valid documents; anything it
// does not follow ends the scan.
class Scanner {
public:
    explicit Scanner(const QString &text) : m_s(text) {}

    std::optional<QList<Statement>> statements()
    {
        QList<Statement> list;
        QStringList table;
        // A byte order mark is no part of the document.
        if (m_s.startsWith(QChar(0xFEFF)))
            m_i = 1;
        while (m_i < m_s.size()) {
            const qsizetype lineStart = m_i;
            skipBlanks();
            if (atLineEnd()) {
                if (!eatLineEnd())
                    return std::nullopt;
                continue;
            }
            if (peek() == u'#') {
                skipComment();
                if (!eatLineEnd())
                    return std::nullopt;
                continue;
            }
            Statement statement;
            statement.lineStart = lineStart;
            statement.begin = m_i;
            if (eat(u'[')) {
                const bool array = eat(u'[');
                statement.kind = array ? Statement::Kind::ArrayTable : Statement::Kind::Table;
                auto path = keyPath();
                if (!path || !eat(u']') || (array && !eat(u']')))
                    return std::nullopt;
                statement.path = *path;
                table = *path;
            } else {
                auto path = keyPath();
                if (!path || !eat(u'='))
                    return std::nullopt;
                skipBlanks();
                statement.path = *path;
                statement.table = table;
                statement.valueBegin = m_i;
                statement.inlineTable = peek() == u'{';
                if (!value(statement.inlineTable ? &statement.elements : nullptr))
                    return std::nullopt;
            }
            skipBlanks();
            if (peek() == u'#')
                skipComment();
            if (!atLineEnd() || !eatLineEnd())
                return std::nullopt;
            statement.lineEnd = m_i;
            list.append(statement);
        }
        return list;
    }

private:
    QChar peek(qsizetype ahead = 0) const { return m_i + ahead < m_s.size() ? m_s.at(m_i + ahead) : QChar(); }
    bool eat(QChar c)
    {
        if (m_i >= m_s.size() || m_s.at(m_i) != c)
            return false;
        ++m_i;
        return true;
    }
    bool atLineEnd() const { return m_i >= m_s.size() || peek() == u'\n' || (peek() == u'\r' && peek(1) == u'\n'); }
    bool eatLineEnd()
    {
        if (m_i >= m_s.size())
            return true;
        if (peek() == u'\r')
            ++m_i;
        return eat(u'\n');
    }
    void skipBlanks()
    {
        while (peek() == u' ' || peek() == u'\t')
            ++m_i;
    }
    void skipComment()
    {
        while (m_i < m_s.size() && !atLineEnd())
            ++m_i;
    }
    // Blanks, line ends and comments: what may stand between the values of an array.
    void skipSpace()
    {
        for (;;) {
            skipBlanks();
            if (peek() == u'#')
                skipComment();
            if (m_i >= m_s.size() || !atLineEnd() || !eatLineEnd())
                return;
        }
    }
    static bool isBare(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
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

    // A dotted key, blanks around each part and after it skipped.
    std::optional<QStringList> keyPath()
    {
        QStringList keys;
        for (;;) {
            skipBlanks();
            auto key = simpleKey();
            if (!key)
                return std::nullopt;
            keys.append(*key);
            skipBlanks();
            if (!eat(u'.'))
                return keys;
        }
    }

    std::optional<QString> simpleKey()
    {
        if (eat(u'\'')) {
            const qsizetype close = m_s.indexOf(u'\'', m_i);
            if (close < 0)
                return std::nullopt;
            const QString key = m_s.mid(m_i, close - m_i);
            m_i = close + 1;
            return key;
        }
        if (eat(u'"'))
            return basicStringBody();
        const qsizetype begin = m_i;
        while (m_i < m_s.size() && isBare(m_s.at(m_i)))
            ++m_i;
        if (m_i == begin)
            return std::nullopt;
        return m_s.mid(begin, m_i - begin);
    }

    // The rest of a one-line basic string, its escapes decoded (keys are compared decoded).
    std::optional<QString> basicStringBody()
    {
        QString value;
        while (m_i < m_s.size()) {
            const QChar c = m_s.at(m_i++);
            if (c == u'"')
                return value;
            if (c == u'\n')
                return std::nullopt;
            if (c != u'\\') {
                value += c;
                continue;
            }
            if (m_i >= m_s.size())
                return std::nullopt;
            const QChar e = m_s.at(m_i++);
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
                for (qsizetype k = 0; k < digits; ++k) {
                    const int v = hexValue(m_s.at(m_i + k));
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

    // A multi-line string from its opening delimiter; up to two quotes may stand right before
    // the closing one.
    bool multiLineString(QChar quote)
    {
        m_i += 3;
        for (;;) {
            if (m_i >= m_s.size())
                return false;
            if (quote == u'"' && peek() == u'\\') {
                m_i += 2;
                continue;
            }
            if (peek() == quote && peek(1) == quote && peek(2) == quote) {
                m_i += 3;
                for (int extra = 0; extra < 2 && peek() == quote; ++extra)
                    ++m_i;
                return true;
            }
            ++m_i;
        }
    }

    bool value(QList<Element> *elements)
    {
        const QChar c = peek();
        if (c == u'"' || c == u'\'') {
            if (peek(1) == c && peek(2) == c)
                return multiLineString(c);
            ++m_i;
            if (c == u'"')
                return basicStringBody().has_value();
            const qsizetype close = m_s.indexOf(u'\'', m_i);
            if (close < 0)
                return false;
            m_i = close + 1;
            return true;
        }
        if (eat(u'[')) {
            for (;;) {
                skipSpace();
                if (eat(u']'))
                    return true;
                if (!value(nullptr))
                    return false;
                skipSpace();
                if (eat(u','))
                    continue;
                return eat(u']');
            }
        }
        if (eat(u'{')) {
            skipSpace();
            if (eat(u'}'))
                return true;
            for (;;) {
                skipSpace();
                Element element;
                element.begin = m_i;
                auto path = keyPath();
                if (!path || !eat(u'='))
                    return false;
                skipBlanks();
                if (!value(nullptr))
                    return false;
                element.path = *path;
                element.end = m_i;
                if (elements)
                    elements->append(element);
                skipSpace();
                if (eat(u','))
                    continue;
                return eat(u'}');
            }
        }
        // Numbers, booleans, dates and times; a date may be followed by a time after a blank.
        const qsizetype begin = m_i;
        auto scalarChar = [](QChar ch) {
            return !(ch.isNull() || ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'#' || ch == u','
                     || ch == u']' || ch == u'}');
        };
        while (scalarChar(peek()))
            ++m_i;
        const qsizetype length = m_i - begin;
        if (length == 10 && m_s.at(begin + 4) == u'-' && m_s.at(begin + 7) == u'-' && peek() == u' ' && peek(1).isDigit()) {
            ++m_i;
            while (scalarChar(peek()))
                ++m_i;
        }
        return m_i > begin;
    }

    const QString &m_s;
    qsizetype m_i = 0;
};

std::optional<toml::table> parse(const QString &text, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    // Debian's library is built to throw; the exception stops here.
    try {
        return toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const toml::parse_error &failure) {
        if (error)
            *error = Tr::text("TOML không hợp lệ ở dòng %@: %@", qint64(failure.source().begin.line),
                              QString::fromUtf8(failure.description().data(), qsizetype(failure.description().size())));
        return std::nullopt;
    }
}

Error parseError(const QString &message) { return Error{message, QStringLiteral("toml"), 1}; }

Error unsafe()
{
    return Error{Tr::tr("Không sửa được mục rovudova tại chỗ một cách an toàn nên tệp được giữ nguyên."), QStringLiteral("toml"), 2};
}

toml::table entry(const QString &command)
{
    return toml::table{{"command", command.toStdString()}, {"args", toml::array{}}};
}

// A table without an empty mcp_servers: taking our entry out may leave one behind, or not.
toml::table withoutEmptyServers(toml::table table)
{
    if (const toml::table *servers = table["mcp_servers"].as_table(); servers && servers->empty())
        table.erase("mcp_servers");
    return table;
}

// The pieces of text that define our entry: whole lines, or elements of `mcp_servers = {…}`.
struct Piece {
    qsizetype start = 0;
    qsizetype end = 0;
    const Statement *statement = nullptr; // the statement it begins with
    qsizetype element = -1;               // the element's index in an inline table, else -1
};

QList<Piece> ourPieces(const QString &text, const QList<Statement> &statements)
{
    QList<Piece> pieces;
    for (qsizetype k = 0; k < statements.size(); ++k) {
        const Statement &s = statements.at(k);
        if (s.kind != Statement::Kind::KeyValue) {
            if (!startsWith(s.path, ourPath))
                continue;
            // The table runs to the end of its last pair: comments and blank lines after it
            // are the user's.
            qsizetype end = s.lineEnd;
            for (qsizetype j = k + 1; j < statements.size() && statements.at(j).kind == Statement::Kind::KeyValue; ++j)
                end = statements.at(j).lineEnd;
            pieces.append({s.lineStart, end, &s, -1});
            continue;
        }
        if (startsWith(s.table, ourPath))
            continue; // a pair of one of our tables: taken with its header
        const QStringList full = s.table + s.path;
        if (startsWith(full, ourPath)) {
            pieces.append({s.lineStart, s.lineEnd, &s, -1});
        } else if (full == QStringList{ourPath.first()} && s.inlineTable) {
            for (qsizetype e = 0; e < s.elements.size(); ++e) {
                if (startsWith(s.elements.at(e).path, QStringList{ourPath.last()}))
                    pieces.append({s.elements.at(e).begin, s.elements.at(e).end, &s, e});
            }
        }
    }
    // Lines of ours with only blank lines between them are one piece.
    QList<Piece> merged;
    for (const Piece &piece : pieces) {
        if (!merged.isEmpty() && piece.element < 0 && merged.last().element < 0
            && QStringView(text).mid(merged.last().end, piece.start - merged.last().end).trimmed().isEmpty())
            merged.last().end = piece.end;
        else
            merged.append(piece);
    }
    return merged;
}

struct Edit {
    qsizetype start;
    qsizetype end;
    QString replacement;
    bool lines; // whole lines of ours: cut with the empty line an append put before them
};

QString apply(QString text, QList<Edit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start > b.start; });
    for (const Edit &edit : edits) {
        if (edit.lines && edit.replacement.isEmpty())
            text = AgentText::cutLines(text, edit.start, edit.end);
        else
            text.replace(edit.start, edit.end - edit.start, edit.replacement);
    }
    return text;
}

// The edits that take every piece out, except the one at `keep` (-1: none).
QList<Edit> removals(const QList<Piece> &pieces, qsizetype keep)
{
    QList<Edit> edits;
    // Elements of one inline table go from the last to the first, each with the comma that
    // joins it to a neighbour still there.
    QList<const Element *> gone;
    for (qsizetype p = pieces.size() - 1; p >= 0; --p) {
        const Piece &piece = pieces.at(p);
        if (p == keep)
            continue;
        if (piece.element < 0) {
            edits.append({piece.start, piece.end, QString(), true});
            continue;
        }
        const QList<Element> &elements = piece.statement->elements;
        const Element &self = elements.at(piece.element);
        auto live = [&](qsizetype e) { return !gone.contains(&elements.at(e)); };
        qsizetype next = piece.element + 1;
        while (next < elements.size() && !live(next))
            ++next;
        qsizetype previous = piece.element - 1;
        while (previous >= 0 && !live(previous))
            --previous;
        // Up to the element right after it: one of ours already gone starts the next cut.
        if (next < elements.size())
            edits.append({self.begin, elements.at(piece.element + 1).begin, QString(), false});
        else if (previous >= 0)
            edits.append({elements.at(previous).end, self.end, QString(), false});
        else
            edits.append({self.begin, self.end, QString(), false});
        gone.append(&self);
    }
    return edits;
}

} // namespace

QString basicString(const QString &value)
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

Result<QString> upsert(const QString &text, const QString &command, const QString &table)
{
    QString message;
    const auto before = parse(text, &message);
    if (!before)
        return parseError(message);
    const toml::node_view<const toml::node> servers = (*before)["mcp_servers"];
    if (servers && !servers.is_table())
        return unsafe();
    const toml::table wanted = entry(command);
    if (const toml::table *current = servers["rovudova"].as_table(); current && *current == wanted)
        return text;
    if (servers["rovudova"] && !servers["rovudova"].is_table())
        return unsafe();

    const auto statements = Scanner(text).statements();
    if (!statements)
        return unsafe();
    const QString eol = AgentText::lineEnd(text);
    const QString inlineEntry = QStringLiteral("{ command = ") + basicString(command) + QStringLiteral(", args = [] }");
    const QList<Piece> pieces = ourPieces(text, *statements);

    QString result;
    if (!pieces.isEmpty()) {
        // Replaced where it stands, in the form the file gives it there.
        const Piece &first = pieces.first();
        const Statement &s = *first.statement;
        QList<Edit> edits = removals(pieces, 0);
        if (first.element >= 0) {
            edits.append({first.start, first.end, ourPath.last() + QStringLiteral(" = ") + inlineEntry, false});
        } else {
            QString lines;
            if (s.kind != Statement::Kind::KeyValue) {
                lines = AgentText::withLineEnds(table, eol);
            } else {
                const QString indent = text.mid(s.lineStart, s.begin - s.lineStart);
                const QStringList key = ourPath.mid(s.table.size());
                lines = indent + key.join(QLatin1Char('.')) + QStringLiteral(" = ") + inlineEntry + eol;
            }
            if (AgentText::trailingLineEnd(QStringView(text).mid(first.start, first.end - first.start)) == 0)
                lines.chop(eol.size());
            edits.append({first.start, first.end, lines, false});
        }
        result = apply(text, edits);
    } else {
        // Where the file keeps its servers: inside `mcp_servers = {…}`, after the last dotted
        // mcp_servers key at the top, else in a table of our own at the end.
        const Statement *inlineServers = nullptr;
        const Statement *dotted = nullptr;
        for (const Statement &s : *statements) {
            if (s.kind != Statement::Kind::KeyValue || !s.table.isEmpty() || s.path.first() != ourPath.first())
                continue;
            if (s.path.size() == 1 && s.inlineTable)
                inlineServers = &s;
            else if (s.path.size() > 1)
                dotted = &s;
        }
        result = text;
        if (inlineServers) {
            if (inlineServers->elements.isEmpty())
                result.insert(inlineServers->valueBegin + 1, ourPath.last() + QStringLiteral(" = ") + inlineEntry);
            else
                result.insert(inlineServers->elements.last().end,
                              QStringLiteral(", ") + ourPath.last() + QStringLiteral(" = ") + inlineEntry);
        } else if (dotted && AgentText::trailingLineEnd(QStringView(text).left(dotted->lineEnd)) > 0) {
            result.insert(dotted->lineEnd, ourPath.join(QLatin1Char('.')) + QStringLiteral(" = ") + inlineEntry + eol);
        } else {
            result = AgentText::appendLines(text, AgentText::withLineEnds(table, eol));
        }
    }

    toml::table expected = *before;
    if (toml::table *existing = expected["mcp_servers"].as_table())
        existing->insert_or_assign("rovudova", wanted);
    else
        expected.insert_or_assign("mcp_servers", toml::table{{"rovudova", wanted}});
    const auto after = parse(result, nullptr);
    if (!after || *after != expected)
        return unsafe();
    return result;
}

Result<QString> remove(const QString &text)
{
    QString message;
    const auto before = parse(text, &message);
    if (!before)
        return parseError(message);
    if (!(*before)["mcp_servers"]["rovudova"])
        return text;

    const auto statements = Scanner(text).statements();
    if (!statements)
        return unsafe();
    const QList<Piece> pieces = ourPieces(text, *statements);
    const QString result = apply(text, removals(pieces, -1));

    toml::table expected = *before;
    if (toml::table *servers = expected["mcp_servers"].as_table())
        servers->erase("rovudova");
    const auto after = parse(result, nullptr);
    if (!after || withoutEmptyServers(*after) != withoutEmptyServers(expected))
        return unsafe();
    return result;
}

} // namespace TomlEdit
