/*
 * Puts one named member into a container object of a JSON text, or takes it out again, by splicing
 * characters, so that the user's order, spacing and line ends around it survive. upsert and remove
 * first let the strict parser accept the text; then Scanner finds where members start and end, and
 * Editor makes the replacement in the layout learnt from the file. The result is parsed again and
 * must equal the expected document, or the caller gets an error and no text. upsert also hands
 * back a Made record of what it had to create; toText and fromText carry it as text, and remove
 * uses it to put back what stood there before.
 */
#include "Agent/JsonEdit.h"

#include "Agent/AgentText.h"
#include "Support/Localization.h"
#include "Support/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace JsonEdit {
namespace {

// QString holds the mark as this one UTF-16 unit, so taking it off the front is always a cut of
// one character.
const QChar byteOrderMark(0xFEFF);

// The answer whenever the scan cannot find what the parser found, or the edited text does not read
// back as expected.
Error unsafe()
{
    return Error{Tr::tr("Không sửa được mục rovudova tại chỗ một cách an toàn nên tệp được giữ nguyên."),
                 QStringLiteral("json"), 2};
}

Result<QJsonDocument> parse(const QString &text)
{
    QJsonParseError error{};
    // QJsonDocument is strict: an object or an array at the top, nothing after it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The offset counts bytes of the UTF-8 form, not characters: each "é" before the fault moves
    // it one further than the position in the QString.
    if (error.error != QJsonParseError::NoError)
        return Error{Tr::text("JSON không hợp lệ ở vị trí %@: %@", qint64(error.offset), error.errorString()),
                     QStringLiteral("QJsonParseError"), int(error.error)};
    return document;
}

// The four characters JSON allows between tokens; QChar::isSpace would accept more, such as a
// no-break space.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A member as it is written: where its key starts and ends, where its value starts and ends.
struct Member {
    // Decoded, so it compares equal to the parser's key even where the file writes it with
    // escapes. The positions below include the quotes, and each end is one past the last
    // character.
    QString key;
    qsizetype keyStart = 0;
    qsizetype keyEnd = 0;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// Both positions are those of the braces themselves, so the inside runs from open + 1 up to, but
// not including, close. They hold only for the text that was scanned; a replacement makes those
// behind it stale.
struct Object {
    qsizetype open = 0;
    qsizetype close = 0;
    QList<Member> members;

    // The last member of that key: the one a reader keeps.
    const Member *find(const QString &key) const
    {
        for (auto it = members.crbegin(); it != members.crend(); ++it) {
            if (it->key == key)
                return &*it;
        }
        return nullptr;
    }
    // Pointer arithmetic: the member must come from find() on this very object, with its list
    // unchanged since.
    qsizetype indexOf(const Member *member) const { return member - members.constData(); }
};

// Finds the members of objects in a text the parser accepted. Values other than the objects
// looked into are skipped without recursion, so nesting depth costs nothing.
class Scanner {
public:
    // Only a view is kept, so the text must outlive the scanner and stay unmodified while it is
    // used.
    explicit Scanner(QStringView text) : m_text(text) {}

    qsizetype skipBlanks(qsizetype i) const
    {
        while (i < m_text.size() && isBlank(m_text.at(i)))
            ++i;
        return i;
    }

    // Lists the direct members of the object whose brace is at `open`. Gives nothing when another
    // kind of value stands there, which is how callers learn that a container is not an object.
    std::optional<Object> object(qsizetype open) const
    {
        if (open >= m_text.size() || m_text.at(open) != u'{')
            return std::nullopt;
        Object object;
        object.open = open;
        qsizetype i = skipBlanks(open + 1);
        if (i < m_text.size() && m_text.at(i) == u'}') {
            object.close = i;
            return object;
        }
        // At the top of each round i stands on the opening quote of a key; a comma leads to the
        // next round, the closing brace ends the scan.
        for (;;) {
            Member member;
            member.keyStart = i;
            member.keyEnd = stringEnd(i);
            if (member.keyEnd < 0)
                return std::nullopt;
            // Leaves out both quotes: for "ab" starting at 4, keyEnd is 8 and the text taken is
            // the 2 characters from 5.
            const std::optional<QString> key = decode(m_text.mid(i + 1, member.keyEnd - i - 2));
            if (!key)
                return std::nullopt;
            member.key = *key;
            i = skipBlanks(member.keyEnd);
            if (i >= m_text.size() || m_text.at(i) != u':')
                return std::nullopt;
            member.valueStart = skipBlanks(i + 1);
            member.valueEnd = valueEnd(member.valueStart);
            if (member.valueEnd < 0)
                return std::nullopt;
            object.members.append(member);
            i = skipBlanks(member.valueEnd);
            if (i < m_text.size() && m_text.at(i) == u',') {
                i = skipBlanks(i + 1);
                continue;
            }
            if (i < m_text.size() && m_text.at(i) == u'}') {
                object.close = i;
                return object;
            }
            return std::nullopt;
        }
    }

private:
    // Just past the closing quote of the string that starts at i; -1 when there is none.
    qsizetype stringEnd(qsizetype i) const
    {
        if (i >= m_text.size() || m_text.at(i) != u'"')
            return -1;
        for (++i; i < m_text.size(); ++i) {
            if (m_text.at(i) == u'\\')
                ++i;
            else if (m_text.at(i) == u'"')
                return i + 1;
        }
        return -1;
    }

    // Just past the value that starts at i, or -1 when it has no end.
    qsizetype valueEnd(qsizetype i) const
    {
        if (i >= m_text.size())
            return -1;
        const QChar first = m_text.at(i);
        if (first == u'"')
            return stringEnd(i);
        if (first == u'{' || first == u'[') {
            // One counter serves braces and brackets alike, since the parser has already checked
            // that they pair up.
            int depth = 0;
            for (; i < m_text.size(); ++i) {
                const QChar c = m_text.at(i);
                // A string is jumped over whole, so a brace inside it does not count. In {"a":"}"}
                // the brace at 6 is passed over and the one at 8 closes the object, giving 9.
                if (c == u'"') {
                    i = stringEnd(i);
                    if (i < 0)
                        return -1;
                    // stringEnd points past the quote and the loop adds one more; without this
                    // step the character after the string, perhaps a closing brace, would be
                    // missed.
                    --i;
                } else if (c == u'{' || c == u'[') {
                    ++depth;
                } else if ((c == u'}' || c == u']') && --depth == 0) {
                    return i + 1;
                }
            }
            return -1;
        }
        // A number, true, false or null: it runs up to a blank, a comma or a closing bracket.
        qsizetype end = i;
        while (end < m_text.size() && !isBlank(m_text.at(end)) && m_text.at(end) != u',' && m_text.at(end) != u'}'
               && m_text.at(end) != u']')
            ++end;
        return end > i ? end : -1;
    }

    static std::optional<QString> decode(QStringView quoted)
    {
        QString out;
        out.reserve(quoted.size());
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            const QChar c = quoted.at(i);
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (++i >= quoted.size())
                return std::nullopt;
            switch (quoted.at(i).unicode()) {
            case u'"': out.append(u'"'); break;
            case u'\\': out.append(u'\\'); break;
            case u'/': out.append(u'/'); break;
            case u'b': out.append(u'\b'); break;
            case u'f': out.append(u'\f'); break;
            case u'n': out.append(u'\n'); break;
            case u'r': out.append(u'\r'); break;
            case u't': out.append(u'\t'); break;
            case u'u': {
                if (i + 4 >= quoted.size())
                    return std::nullopt;
                bool ok = false;
                const uint code = quoted.mid(i + 1, 4).toUInt(&ok, 16);
                if (!ok)
                    return std::nullopt;
                // One UTF-16 unit at a time: a character written as two surrogate escapes comes
                // together as its halves are appended in turn.
                out.append(QChar(char16_t(code)));
                i += 4;
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return out;
    }

    QStringView m_text;
};

// How the file writes its objects, learnt from the text itself.
struct Layout {
    QString eol;
    // One level of indentation.
    QString unit;
    // Between a key and its value (": ", ":", " : ").
    QString colon;
    // Whether an object laid out afresh goes over several lines.
    bool multiLine = true;
};

// Owns the text being edited and answers questions about its lines. Positions from an earlier scan
// are good for one replacement; before another, the text must be scanned again.
class Editor {
public:
    explicit Editor(QString body) : m_body(std::move(body)) {}

    const QString &body() const { return m_body; }
    // Over the text as it is now: every replace may move it.
    Scanner scanner() const { return Scanner(m_body); }

    // The top object, or nothing when the text starts with something else or anything but blanks
    // follows the closing brace.
    std::optional<Object> root() const
    {
        const Scanner scan = scanner();
        std::optional<Object> object = scan.object(scan.skipBlanks(0));
        if (object && scan.skipBlanks(object->close + 1) != m_body.size())
            return std::nullopt;
        return object;
    }

    qsizetype lineStart(qsizetype pos) const
    {
        // The search starts before `pos`, so a line feed at `pos` itself belongs to the line it
        // ends. Position 0 needs its own case because lastIndexOf takes -1 to mean the end of the
        // text. With no feed found, the sum is 0, the first line.
        const qsizetype feed = pos > 0 ? m_body.lastIndexOf(u'\n', pos - 1) : -1;
        return feed + 1;
    }
    // The blanks that start the line holding `pos`.
    QString indentAt(qsizetype pos) const
    {
        const qsizetype start = lineStart(pos);
        qsizetype end = start;
        while (end < m_body.size() && (m_body.at(end) == u' ' || m_body.at(end) == u'\t'))
            ++end;
        return m_body.mid(start, end - start);
    }
    // Whether nothing but blanks stands before `pos` on its line.
    bool startsLine(qsizetype pos) const
    {
        const qsizetype start = lineStart(pos);
        for (qsizetype i = start; i < pos; ++i) {
            if (m_body.at(i) != u' ' && m_body.at(i) != u'\t')
                return false;
        }
        return true;
    }
    // Judged by the stretch from the brace to the first key, or to the closing brace when empty.
    // An object that opens on one line with its first key counts as single-line even if a later
    // value holds line feeds.
    bool spansLines(const Object &object) const
    {
        const qsizetype end = object.members.isEmpty() ? object.close : object.members.first().keyStart;
        return m_body.mid(object.open, end - object.open).contains(u'\n');
    }
    QString between(qsizetype from, qsizetype to) const { return m_body.mid(from, to - from); }

    // The indentation of `object`'s members.
    QString memberIndent(const Object &object, const Layout &layout) const
    {
        // The last member is the model because a new one is written right after it. Where it
        // shares its line with other text, the indentation is worked out from the object's own
        // line.
        if (!object.members.isEmpty() && spansLines(object)) {
            const Member &last = object.members.constLast();
            if (startsLine(last.keyStart))
                return indentAt(last.keyStart);
        }
        return indentAt(object.open) + layout.unit;
    }

    Layout layoutOf(const Object &root, const Object *inner) const
    {
        Layout layout;
        layout.eol = AgentText::lineEnd(m_body);
        layout.unit = QStringLiteral("  ");
        layout.colon = QStringLiteral(": ");
        // The container comes first, being nearest to what will be written, then the root. The
        // whole stretch between key and value is copied, so a file with "a" : 1 gets " : ".
        for (const Object *object : {inner, &root}) {
            if (!object || object->members.isEmpty())
                continue;
            const Member &last = object->members.constLast();
            layout.colon = between(last.keyEnd, last.valueStart);
            break;
        }
        // The step from an object's line to its members' lines.
        for (const Object *object : {&root, inner}) {
            if (!object || object->members.isEmpty() || !spansLines(*object))
                continue;
            const Member &first = object->members.constFirst();
            const QString outer = indentAt(object->open);
            const QString member = indentAt(first.keyStart);
            // The members' indentation must extend the object's own; a file mixing tabs and blanks
            // that fails this keeps the two-blank default. With the brace at no indentation and
            // the key after one tab, the unit is a tab.
            if (startsLine(first.keyStart) && member.size() > outer.size() && member.startsWith(outer)) {
                layout.unit = member.mid(outer.size());
                break;
            }
        }
        // A file written on one line stays on one line; an empty one gets lines.
        layout.multiLine = root.members.isEmpty() || spansLines(root);
        // The result describes the file as a whole; upsert adjusts multiLine for the object it
        // writes into.
        return layout;
    }

    void replace(qsizetype from, qsizetype to, const QString &with) { m_body.replace(from, to - from, with); }

private:
    QString m_body;
};

// The writer takes only an object or an array at the top, so the value is wrapped in an array and
// the two brackets are cut off: ["a"] becomes "a". A nested list or object therefore stays on one
// line.
QString jsonText(const QJsonValue &value)
{
    // A value alone, as the compact writer writes it inside an array; "/" stays unescaped.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// An object of these members, at indentation `indent`.
QString objectText(const Members &members, const QString &indent, const Layout &layout, const QString &inlineSeparator)
{
    if (members.isEmpty())
        return QStringLiteral("{}");
    QString out = QStringLiteral("{");
    // Over several lines, each member starts its own line one unit deeper than `indent`, and the
    // brace returns to `indent`: with 4 and a unit of 2, members stand at 6 and the brace at 4. On
    // one line only the separator goes between them.
    for (qsizetype i = 0; i < members.size(); ++i) {
        const auto &[key, value] = members.at(i);
        if (layout.multiLine)
            out += (i > 0 ? QStringLiteral(",") : QString()) + layout.eol + indent + layout.unit;
        else if (i > 0)
            out += inlineSeparator;
        out += jsonText(key) + layout.colon + jsonText(value);
    }
    return out + (layout.multiLine ? layout.eol + indent : QString()) + QStringLiteral("}");
}

// What stands between two members on one line, comma included, copied from the last two members of
// the container or else of the root. With fewer than two members in both, the colon's style
// decides: a blank after the colon means a blank after the comma.
QString inlineSeparator(const Editor &editor, const Object &root, const Object *inner, const Layout &layout)
{
    for (const Object *object : {inner, &root}) {
        if (object && object->members.size() >= 2) {
            const qsizetype n = object->members.size();
            return editor.between(object->members.at(n - 2).valueEnd, object->members.at(n - 1).keyStart);
        }
    }
    return layout.colon.endsWith(u' ') ? QStringLiteral(", ") : QStringLiteral(",");
}

// The member `key` with the value written as `valueText`.
QString memberText(const QString &key, const QString &valueText, const Layout &layout)
{
    return jsonText(key) + layout.colon + valueText;
}

// For comparing only: QJsonObject sorts its keys, so text written from it would lose the entry's
// order.
QJsonObject toObject(const Members &members)
{
    QJsonObject object;
    for (const auto &[key, value] : members)
        object.insert(key, value);
    return object;
}

struct Split {
    QString mark;
    QString body;
};

// Takes a leading byte order mark off, since the scanner expects the brace first and all positions
// count from there. Callers put the mark back in front of the edited body.
Split splitMark(const QString &text)
{
    if (text.startsWith(byteOrderMark))
        return {QString(byteOrderMark), text.mid(1)};
    return {QString(), text};
}

// The document the text holds, which the parser accepted; none when it is not an object.
Result<std::optional<QJsonObject>> documentOf(const QString &body)
{
    // Three outcomes: an error for text that is not JSON, an empty optional for an array at the
    // top, and the object otherwise.
    auto parsed = parse(body);
    if (!parsed)
        return parsed.error();
    if (!parsed->isObject())
        return std::optional<QJsonObject>();
    return std::optional<QJsonObject>(parsed->object());
}

} // namespace

QString Made::toText() const
{
    // Only what is set is written. An optional that holds an empty text is still written, so it
    // reads back differently from one that was never set.
    QJsonObject object;
    if (container)
        object.insert(QStringLiteral("container"), true);
    if (emptyInside)
        object.insert(QStringLiteral("emptyInside"), *emptyInside);
    if (blankFile)
        object.insert(QStringLiteral("blankFile"), *blankFile);
    if (fileMade)
        object.insert(QStringLiteral("fileMade"), true);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Made Made::fromText(const QString &text)
{
    // Text that cannot be read gives an empty object and so a default Made: remove then takes out
    // the entry alone and leaves the container standing.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    Made made;
    made.container = object.value(QStringLiteral("container")).toBool();
    if (object.value(QStringLiteral("emptyInside")).isString())
        made.emptyInside = object.value(QStringLiteral("emptyInside")).toString();
    if (object.value(QStringLiteral("blankFile")).isString())
        made.blankFile = object.value(QStringLiteral("blankFile")).toString();
    made.fileMade = object.value(QStringLiteral("fileMade")).toBool();
    return made;
}

Result<Upserted> upsert(const QString &text, const QString &container, const QString &member, const Members &entry,
                        const QString &notObjectDomain, int notObjectCode, const QString &notObjectText)
{
    const auto [mark, body] = splitMark(text);
    const QJsonObject entryObject = toObject(entry);
    // A file with nothing in it gets a whole new document: the container at two blanks, the member
    // at four, its fields at six. The original text, mark and blanks included, goes into the
    // record so that remove can give it back.
    if (Text::trimmed(body).isEmpty()) {
        // Nothing to learn a layout from: two blanks, as the agents' own writers indent.
        const QString eol = AgentText::lineEnd(body);
        const Layout layout{eol, QStringLiteral("  "), QStringLiteral(": "), true};
        const QString unit = layout.unit;
        const QString inner = QStringLiteral("{") + eol + unit + unit + memberText(member, objectText(entry, unit + unit, layout, {}), layout)
            + eol + unit + QStringLiteral("}");
        const QString written = mark + QStringLiteral("{") + eol + unit + memberText(container, inner, layout) + eol
            + QStringLiteral("}") + eol;
        return Upserted{written, Made{true, std::nullopt, text, false}};
    }

    const auto document = documentOf(body);
    if (!document)
        return document.error();
    if (!*document)
        return Error{notObjectText, notObjectDomain, notObjectCode};
    const QJsonObject &before = **document;

    Editor editor(body);
    const std::optional<Object> root = editor.root();
    if (!root)
        return unsafe();
    // These positions stay valid below because each path makes at most one replacement.
    const Member *servers = root->find(container);
    const std::optional<Object> serversObject = servers ? editor.scanner().object(servers->valueStart) : std::nullopt;
    const Layout layout = editor.layoutOf(*root, serversObject ? &*serversObject : nullptr);
    const QString separator = inlineSeparator(editor, *root, serversObject ? &*serversObject : nullptr, layout);

    std::optional<Made> made;
    // The layout of values written into `object`: on lines when its members are, or, for an
    // empty one, when the file is.
    const auto layoutIn = [&](const Object &object) {
        Layout local = layout;
        if (!object.members.isEmpty())
            local.multiLine = editor.spansLines(object);
        return local;
    };
    using ValueAt = std::function<QString(const QString &indent, const Layout &local)>;
    // Puts the member last into `object`.
    const auto insert = [&](const Object &object, const QString &key, const ValueAt &value) {
        // Needs `made` to be set already, since an empty object records its old inside there.
        // Everything measured from the text is read before the replacement shifts it.
        const Layout local = layoutIn(object);
        const QString indent = editor.memberIndent(object, layout);
        const QString text = memberText(key, value(indent, local), local);
        if (object.members.isEmpty()) {
            // What stood between the braces, perhaps a blank or a line feed, is replaced by the
            // member and kept for remove to restore.
            made->emptyInside = editor.between(object.open + 1, object.close);
            const QString lead = local.multiLine ? local.eol + indent : QString();
            const QString trail = local.multiLine ? local.eol + editor.indentAt(object.open) : QString();
            editor.replace(object.open + 1, object.close, lead + text + trail);
            return;
        }
        // The text goes in right after the last value, so the blanks before the closing brace stay
        // where they were: with compact separators {"a":1 } becomes {"a":1,"b":2 }.
        const Member &last = object.members.constLast();
        const QString lead = local.multiLine ? QStringLiteral(",") + local.eol + indent : separator;
        editor.replace(last.valueEnd, last.valueEnd, lead + text);
    };
    const ValueAt entryAt = [&](const QString &indent, const Layout &local) {
        return objectText(entry, indent, local, separator);
    };
    // The container with our entry as its sole member. Over several lines the member sits one unit
    // deeper than the container's key, and the entry's fields one deeper again.
    const ValueAt serversAt = [&](const QString &indent, const Layout &local) {
        const QString inner = local.multiLine ? indent + local.unit : indent;
        const QString text = memberText(member, objectText(entry, inner, local, separator), local);
        if (!local.multiLine)
            return QStringLiteral("{") + text + QStringLiteral("}");
        return QStringLiteral("{") + local.eol + inner + text + local.eol + indent + QStringLiteral("}");
    };
    // An existing member's value written again, at the indentation of its line.
    const auto rewrite = [&](const Member &existing, const Object &in, const ValueAt &value) {
        // Only the value's characters are replaced; the key, the colon and whatever follows stay
        // as written. A key in the middle of a line has no indentation of its own, so that of the
        // object's members is used.
        const QString indent = editor.startsLine(existing.keyStart) ? editor.indentAt(existing.keyStart)
                                                                    : editor.memberIndent(in, layout);
        editor.replace(existing.valueStart, existing.valueEnd, value(indent, layoutIn(in)));
    };

    if (!servers) {
        // If the root is empty, insert fills in emptyInside here, and it then means the inside of
        // the root. In the branch with a plain Made{} it means the inside of the container.
        made = Made{true, std::nullopt, std::nullopt, false};
        insert(*root, container, serversAt);
    } else if (!serversObject) {
        // Not an object: no server could be listed there, and ours takes its place.
        rewrite(*servers, *root, serversAt);
    } else if (const Member *ours = serversObject->find(member)) {
        // Compared as JSON, so another key order or spacing is no difference: the text goes back
        // character for character, with no record.
        if (before.value(container).toObject().value(member) == QJsonValue(entryObject))
            return Upserted{text, std::nullopt};
        rewrite(*ours, *serversObject, entryAt);
    } else {
        made = Made{};
        insert(*serversObject, member, entryAt);
    }

    // What a reader now finds must be the document with the entry put in, and nothing else.
    const auto after = documentOf(editor.body());
    // Built from the document as first parsed. A container that was not an object converts to an
    // empty one here, so the expected container then holds our entry alone.
    QJsonObject expected = before;
    QJsonObject expectedServers = before.value(container).toObject();
    expectedServers.insert(member, entryObject);
    expected.insert(container, expectedServers);
    if (!after || !*after || **after != expected)
        return unsafe();
    // `made` is set only when a member was added; writing over an existing value leaves it unset.
    return Upserted{mark + editor.body(), made};
}

Result<QString> remove(const QString &text, const QString &container, const QString &member, const Made &made)
{
    const auto [mark, body] = splitMark(text);
    const auto document = documentOf(body);
    if (!document)
        return document.error();
    if (!*document)
        return text;
    const QJsonObject &before = **document;
    // An entry that is already gone is no error: the text comes back unchanged, even if an empty
    // container is still there.
    if (!before.value(container).toObject().contains(member))
        return text;

    Editor editor(body);
    const auto cut = [&editor](const Object &object, const Member *gone, const std::optional<QString> &emptyInside) {
        // One comma has to go with the member. A later member takes the comma before it, the first
        // takes the one after it, and a sole member leaves the recorded inside, or nothing,
        // between the braces. Removing "m" from {"a":1, "m":2, "b":3} cuts positions 6 to 13 and
        // leaves {"a":1, "b":3}.
        const qsizetype index = object.indexOf(gone);
        if (object.members.size() == 1)
            editor.replace(object.open + 1, object.close, emptyInside.value_or(QString()));
        else if (index > 0)
            editor.replace(object.members.at(index - 1).valueEnd, gone->valueEnd, {});
        else
            editor.replace(gone->keyStart, object.members.at(1).keyStart, {});
    };

    std::optional<Object> root = editor.root();
    const Member *servers = root ? root->find(container) : nullptr;
    const std::optional<Object> serversObject = servers ? editor.scanner().object(servers->valueStart) : std::nullopt;
    const Member *ours = serversObject ? serversObject->find(member) : nullptr;
    if (!ours)
        return unsafe();
    // When we made the container too, emptyInside describes the root, so it must not be put into
    // the container.
    cut(*serversObject, ours, made.container ? std::nullopt : made.emptyInside);

    QJsonObject expected = before;
    QJsonObject expectedServers = before.value(container).toObject();
    expectedServers.remove(member);
    expected.insert(container, expectedServers);
    // Entries that others have added to the container since then keep it in place.
    if (made.container && expectedServers.isEmpty()) {
        // The container we made is left empty: it goes too, and with it a file we made.
        root = editor.root();
        // The first cut moved the text, so the root is scanned again; the old pointer led into the
        // object just replaced.
        servers = root ? root->find(container) : nullptr;
        if (!servers)
            return unsafe();
        cut(*root, servers, made.emptyInside);
        expected.remove(container);
        // With no other members left, the original text is returned as it was. It already holds
        // its own mark, so none is added.
        if (made.blankFile && expected.isEmpty())
            return *made.blankFile;
    }

    // Catches a key written twice: cutting the last "m" from {"m":1,"m":2} lets the first one
    // show, which differs from the expected document and ends in the error.
    const auto after = documentOf(editor.body());
    if (!after || !*after || **after != expected)
        return unsafe();
    return mark + editor.body();
}

} // namespace JsonEdit
