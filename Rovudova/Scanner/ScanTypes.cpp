/*
 * Converts source states, scan history and file cursors to text or JSON and back, and shortens
 * paths for display. The decoders parse the whole document, check its outer shape, then draw each
 * field through one Reader, whose ok flag stays false after the first failure. They answer with a
 * complete result or with nullopt, never with the part that could be read. The encoders must
 * therefore write each key the decoders ask for, under the same name and in the same unit.
 */
#include "Scanner/ScanTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace LeakScan {

// fromName() recognises a kind by these texts, so they must stay distinct.
QString SourceState::name() const
{
    switch (kind) {
    case Kind::clean:
        return QStringLiteral("clean");
    case Kind::found:
        return QStringLiteral("found");
    case Kind::pending:
        return QStringLiteral("pending");
    case Kind::scanning:
        return QStringLiteral("scanning");
    case Kind::missing:
        return QStringLiteral("missing");
    case Kind::skipped:
        return QStringLiteral("skipped");
    }
    // Reached only when kind holds a value that is none of the enumerators.
    return QStringLiteral("missing");
}

// Tries each kind and compares its name() exactly, so "found" with 3 gives a found state counting
// 3, and "Found" gives nullopt. A new kind has to be added to this list too, or its name is not
// recognised.
std::optional<SourceState> SourceState::fromName(const QString &name, qint64 count)
{
    for (Kind kind : {Kind::clean, Kind::found, Kind::pending, Kind::scanning, Kind::missing, Kind::skipped}) {
        if (SourceState{kind, count}.name() == name)
            return SourceState{kind, count};
    }
    return std::nullopt;
}

QString location(const QString &path, const QString &home)
{
    // A home of "/" would turn every separator into "~".
    if (home.isEmpty() || home == QStringLiteral("/"))
        return path;
    // replace() edits the string in place, so it works on a copy.
    QString text = path;
    return text.replace(home, QStringLiteral("~"));
}

} // namespace LeakScan

namespace ScanCodec {
namespace {

using LeakScan::FileCursor;
using LeakScan::SavedCursors;

// A strict reader: the first missing key or wrong type marks the whole read as failed, and
// the caller gives up on the file.
class Reader {
public:
    // Only ever cleared, so one check after many reads covers them all. A Reader serves one
    // document.
    bool ok = true;

    // A missing key yields an undefined value, which fails the type test just as a wrong type
    // does; the other readers rely on this too.
    QString string(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return fail<QString>();
        return value.toString();
    }
    bool boolean(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isBool())
            return fail<bool>();
        return value.toBool();
    }
    double number(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return fail<double>();
        return value.toDouble();
    }
    // A whole number (3.0 counts, 3.5 does not) that fits 64 bits.
    qint64 integer(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        // toInteger() returns its argument when the value is not a whole number. Asking with two
        // different defaults tells that case from a real 0: 3.5 gives 0 and 1 and is refused,
        // while 0 gives 0 both times.
        const qint64 a = value.toInteger(0);
        if (!value.isDouble() || a != value.toInteger(1))
            return fail<qint64>();
        return a;
    }
    // The 36-character text form, in either case.
    QUuid uuid(const QJsonObject &object, const char *key)
    {
        const QString text = string(object, key);
        const QUuid id = QUuid::fromString(text);
        // fromString() returns the null id both for malformed text and for the valid all-zero id,
        // so the text decides between them. The length test refuses the form with braces, which
        // has 38 characters.
        if (text.size() != 36 || (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")))
            return fail<QUuid>();
        return id;
    }
    // Seconds since the epoch with a fraction, read as UTC: 1.5 becomes 1500 ms. Rounding, not
    // cutting, brings back the millisecond that secondsOf() wrote when the product falls just
    // short of it. The limit also keeps the product, at most 1e17, inside 64 bits.
    QDateTime date(const QJsonObject &object, const char *key)
    {
        const double seconds = number(object, key);
        // Beyond what a date can hold: refused like a wrong type.
        if (std::fabs(seconds) > 1e14)
            return fail<QDateTime>();
        return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
    }
    // A failure gives an empty array, so a loop over the result simply does not run.
    QJsonArray array(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isArray())
            return fail<QJsonArray>();
        return value.toArray();
    }
    // Takes the value itself rather than a key, so it serves array elements as well as members.
    QJsonObject object(const QJsonValue &value)
    {
        if (!value.isObject())
            return fail<QJsonObject>();
        return value.toObject();
    }

private:
    // Returns an empty value instead of stopping, so callers can read on without a test after each
    // field.
    template <typename T>
    T fail()
    {
        ok = false;
        return T();
    }
};

QString uuidText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// The inverse of Reader::date(), exact to the millisecond.
double secondsOf(const QDateTime &date) { return double(date.toMSecsSinceEpoch()) / 1000.0; }

// Reads straight through even after a failure, filling in defaults; the record means something
// only if in.ok is still true afterwards, which the caller must check.
ScanRecord recordFromJson(Reader &in, const QJsonObject &object)
{
    ScanRecord record;
    record.id = in.uuid(object, "id");
    record.date = in.date(object, "date");
    record.duration = in.number(object, "duration");
    record.manual = in.boolean(object, "manual");
    record.files = in.integer(object, "files");
    record.bytes = in.integer(object, "bytes");
    record.newFindings = in.integer(object, "newFindings");
    record.stopped = in.boolean(object, "stopped");
    for (const QJsonValue &value : in.array(object, "sources")) {
        const QJsonObject source = in.object(value);
        // The state stays plain text here and is not compared with the names SourceState knows.
        record.sources.append({in.string(source, "id"), in.string(source, "name"), in.string(source, "state"),
                               in.integer(source, "count")});
    }
    for (const QJsonValue &value : in.array(object, "findings")) {
        const QJsonObject entry = in.object(value);
        ScanRecord::Finding finding;
        finding.id = in.uuid(entry, "id");
        // An unknown kind fails the whole read rather than dropping one finding.
        const QString kind = in.string(entry, "kind");
        if (kind == QStringLiteral("exposed"))
            finding.kind = ScanRecord::Finding::Kind::exposed;
        else if (kind == QStringLiteral("unsaved"))
            finding.kind = ScanRecord::Finding::Kind::unsaved;
        else
            in.ok = false;
        finding.title = in.string(entry, "title");
        finding.masked = in.string(entry, "masked");
        finding.source = in.string(entry, "source");
        finding.location = in.string(entry, "location");
        record.findings.append(finding);
    }
    return record;
}

// Reports syntax errors only, empty input among them; whether the top level is an array or an
// object is left to the decoders.
std::optional<QJsonDocument> parse(const QByteArray &json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

// Writes every key even for empty lists, because recordFromJson() refuses a record that lacks one.
QJsonObject recordToJson(const ScanRecord &record)
{
    QJsonArray sources;
    for (const ScanRecord::SourceResult &source : record.sources) {
        sources.append(QJsonObject{{QStringLiteral("id"), source.id},
                                   {QStringLiteral("name"), source.name},
                                   {QStringLiteral("state"), source.state},
                                   {QStringLiteral("count"), source.count}});
    }
    QJsonArray findings;
    for (const ScanRecord::Finding &finding : record.findings) {
        // Whatever is not exposed is written as "unsaved", so a third kind would need its own text
        // here and in recordFromJson().
        findings.append(QJsonObject{
            {QStringLiteral("id"), uuidText(finding.id)},
            {QStringLiteral("kind"),
             finding.kind == ScanRecord::Finding::Kind::exposed ? QStringLiteral("exposed") : QStringLiteral("unsaved")},
            {QStringLiteral("title"), finding.title},
            {QStringLiteral("masked"), finding.masked},
            {QStringLiteral("source"), finding.source},
            {QStringLiteral("location"), finding.location}});
    }
    return QJsonObject{{QStringLiteral("id"), uuidText(record.id)},
                       {QStringLiteral("date"), secondsOf(record.date)},
                       {QStringLiteral("duration"), record.duration},
                       {QStringLiteral("manual"), record.manual},
                       {QStringLiteral("files"), record.files},
                       {QStringLiteral("bytes"), record.bytes},
                       {QStringLiteral("newFindings"), record.newFindings},
                       {QStringLiteral("stopped"), record.stopped},
                       {QStringLiteral("sources"), sources},
                       {QStringLiteral("findings"), findings}};
}

// Keeps the order of the list. An empty history becomes "[]", which decodes to an empty list and
// not to nullopt.
QByteArray encodeHistory(const QList<ScanRecord> &history)
{
    QJsonArray array;
    for (const ScanRecord &record : history)
        array.append(recordToJson(record));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ScanRecord>> decodeHistory(const QByteArray &json)
{
    const auto document = parse(json);
    if (!document || !document->isArray())
        return std::nullopt;
    Reader in;
    QList<ScanRecord> history;
    const QJsonArray array = document->array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = in.object(value);
        history.append(recordFromJson(in, object));
        // One bad record discards the whole history, including the good records before it.
        if (!in.ok)
            return std::nullopt;
    }
    return history;
}

// One object member per cursor, under its key in the map, for example
// {"cursors":{"/a":{"mtime":12.5,"size":300}},"secretsHash":"x"}.
QByteArray encodeCursors(const SavedCursors &saved)
{
    QJsonObject cursors;
    for (auto it = saved.cursors.cbegin(); it != saved.cursors.cend(); ++it) {
        cursors.insert(it.key(), QJsonObject{{QStringLiteral("size"), it->size}, {QStringLiteral("mtime"), it->mtime}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("cursors"), cursors}, {QStringLiteral("secretsHash"), saved.secretsHash}})
        .toJson(QJsonDocument::Compact);
}

std::optional<SavedCursors> decodeCursors(const QByteArray &json)
{
    const auto document = parse(json);
    if (!document || !document->isObject())
        return std::nullopt;
    Reader in;
    const QJsonObject object = document->object();
    SavedCursors saved;
    // When the key is missing this is undefined and in.object() refuses it, so the table may be
    // empty but not absent.
    const QJsonValue cursors = object.value(QStringLiteral("cursors"));
    const QJsonObject table = in.object(cursors);
    // Stops at the first bad cursor. That one is still inserted with default values, but the check
    // of in.ok below throws the whole table away.
    for (auto it = table.constBegin(); it != table.constEnd() && in.ok; ++it) {
        const QJsonObject cursor = in.object(it.value());
        saved.cursors.insert(it.key(), FileCursor{in.integer(cursor, "size"), in.number(cursor, "mtime")});
    }
    saved.secretsHash = in.string(object, "secretsHash");
    if (!in.ok)
        return std::nullopt;
    return saved;
}

} // namespace ScanCodec
