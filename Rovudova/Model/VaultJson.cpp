/*
 * Converts between JSON and the vault's typed values, and reads objects strictly, with errors that
 * name the place. The typed reads defined here go through take, which finds the key with required
 * or present, converts the value and records a mismatch. The first failure sticks: later reads
 * give defaults without looking at the object, so a caller may read every field in turn but must
 * check ok() before using the result.
 */
#include "Model/VaultJson.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace VaultJson {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Beyond this a millisecond count no longer fits a double exactly; no real date is near it.
constexpr double maxSeconds = 9.0e12;

} // namespace

// Written in upper case without braces; uuidFromText takes either case, so the text's case does
// not affect identity.
QJsonValue fromUuid(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> uuidFromText(QStringView text)
{
    // The fixed length keeps every index below in range, including text[i + 1], whose last use is
    // at 35.
    if (text.size() != 36)
        return std::nullopt;
    // Parsed by hand: this runs for every secret, exposure and field of the vault.
    char bytes[16];
    int n = 0;
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != QLatin1Char('-'))
                return std::nullopt;
            ++i;
            continue;
        }
        // The digit runs between the dashes are 8, 4, 4, 4 and 12 long, all even, so a pair cannot
        // straddle a dash. "4F" gives 4 and 15, stored as 4 * 16 + 15 = 79.
        const int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[n++] = char(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

QJsonValue fromDate(const QDateTime &date)
{
    // Seconds with the milliseconds as a fraction: 1500 ms is written as 1.5. An invalid date is
    // written as 0 and so reads back as the epoch.
    return double(date.isValid() ? date.toMSecsSinceEpoch() : 0) / 1000.0;
}

std::optional<QDateTime> dateFromNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Checked before the conversion, since llround has no defined result for a number too large
    // for its type. The limit itself gives 9.0e15 ms, just under 2^53.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxSeconds)
        return std::nullopt;
    // Rounded, not truncated: 1.005 * 1000 comes out slightly below 1005 in binary and would lose
    // a millisecond.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

QDateTime epoch() { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); }

QByteArray compactBytes(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

Result<QJsonValue> parse(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return decodingError(Path(), QStringLiteral("not JSON (%1 at offset %2)")
                                            .arg(parseError.errorString())
                                            .arg(parseError.offset));
    // A top-level array is passed on as an array, so that ObjectReader refuses it with "expected
    // an object" instead of seeing an empty object.
    if (doc.isArray())
        return QJsonValue(doc.array());
    return QJsonValue(doc.object());
}

QString Path::toString() const
{
    // Spelled from the outermost step inwards: the key items, then index 3, then the key label
    // give items[3].label. The root has neither key nor index and adds nothing.
    QString out = parent ? parent->toString() : QString();
    if (index >= 0)
        return out + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    if (key.isEmpty())
        return out;
    return out.isEmpty() ? QString(key) : out + QLatin1Char('.') + key;
}

Error decodingError(const Path &path, const QString &problem)
{
    const QString spelled = path.toString();
    const QString where = spelled.isEmpty() ? QStringLiteral("document") : QLatin1Char('"') + spelled + QLatin1Char('"');
    return Error{QStringLiteral("cannot decode %1: %2").arg(where, problem), QString(errorDomain), 1};
}

ObjectReader::ObjectReader(const QJsonValue &value, const Path &path)
    : m_object(value.toObject())
    , m_path(path)
{
    // The object is empty in this case, but the recorded error already stops required and present
    // from looking anything up.
    if (!value.isObject())
        m_error = decodingError(m_path, QStringLiteral("expected an object"));
}

void ObjectReader::fail(QLatin1StringView key, const QString &problem)
{
    // Later problems are ignored, so the message names the first one met.
    if (ok())
        m_error = decodingError(path(key), problem);
}

void ObjectReader::fail(const Path &path, const QString &problem)
{
    if (ok())
        m_error = decodingError(path, problem);
}

void ObjectReader::fail(Error error)
{
    if (ok())
        m_error = std::move(error);
}

std::optional<QJsonValue> ObjectReader::required(QLatin1StringView key)
{
    if (!ok())
        return std::nullopt;
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        fail(key, QStringLiteral("key is missing"));
        return std::nullopt;
    }
    if (it->isNull()) {
        fail(key, QStringLiteral("value is null"));
        return std::nullopt;
    }
    return *it;
}

std::optional<QJsonValue> ObjectReader::present(QLatin1StringView key) const
{
    if (!ok())
        return std::nullopt;
    // Unlike in required, a missing key and a null are the same here and neither is an error.
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

namespace {

// The typed reads: the value in that type, or none when the JSON holds another type.
std::optional<QString> asText(const QJsonValue &v)
{
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<bool> asBool(const QJsonValue &v) { return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt; }

std::optional<qint64> asInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // toInteger gives its default for fractions and out-of-range numbers: two different
    // defaults tell those apart from a real integer.
    const qint64 low = v.toInteger(std::numeric_limits<qint64>::min());
    const qint64 high = v.toInteger(std::numeric_limits<qint64>::max());
    // 1.5 gives the two different defaults and is refused; 42 gives 42 twice. The smallest 64-bit
    // integer passes too, because both calls return it.
    if (low != high)
        return std::nullopt;
    return low;
}

std::optional<QUuid> asUuid(const QJsonValue &v)
{
    const std::optional<QString> text = asText(v);
    return text ? uuidFromText(*text) : std::nullopt;
}

std::optional<QJsonArray> asArray(const QJsonValue &v)
{
    return v.isArray() ? std::optional<QJsonArray>(v.toArray()) : std::nullopt;
}

const QString aString = QStringLiteral("expected a string");
const QString anInteger = QStringLiteral("expected a 64-bit integer");
const QString aDate = QStringLiteral("expected a date (seconds since 1970)");
const QString anArray = QStringLiteral("expected an array");

} // namespace

template <typename Convert>
auto ObjectReader::take(QLatin1StringView key, bool isRequired, Convert convert, const QString &expected)
    -> decltype(convert(QJsonValue()))
{
    // No value means one of two things: required has recorded an error, or an optional key is
    // simply absent. A value that is there but does not convert is an error even for an optional
    // key.
    const std::optional<QJsonValue> v = isRequired ? required(key) : present(key);
    if (!v)
        return std::nullopt;
    auto out = convert(*v);
    if (!out)
        fail(key, expected);
    return out;
}

// The empty text stands in after a failure and cannot be told from a stored empty text except by
// ok(); the other required reads have such fallbacks too.
QString ObjectReader::text(QLatin1StringView key) { return take(key, true, asText, aString).value_or(QString()); }

bool ObjectReader::boolean(QLatin1StringView key)
{
    return take(key, true, asBool, QStringLiteral("expected true or false")).value_or(false);
}

qint64 ObjectReader::integer(QLatin1StringView key) { return take(key, true, asInteger, anInteger).value_or(0); }

QUuid ObjectReader::uuid(QLatin1StringView key)
{
    return take(key, true, asUuid, QStringLiteral("expected UUID text")).value_or(QUuid());
}

QDateTime ObjectReader::date(QLatin1StringView key) { return take(key, true, dateFromNumber, aDate).value_or(epoch()); }

QJsonArray ObjectReader::array(QLatin1StringView key) { return take(key, true, asArray, anArray).value_or(QJsonArray()); }

std::optional<QString> ObjectReader::optionalText(QLatin1StringView key) { return take(key, false, asText, aString); }

std::optional<qint64> ObjectReader::optionalInteger(QLatin1StringView key)
{
    return take(key, false, asInteger, anInteger);
}

std::optional<QDateTime> ObjectReader::optionalDate(QLatin1StringView key) { return take(key, false, dateFromNumber, aDate); }

std::optional<QJsonArray> ObjectReader::optionalArray(QLatin1StringView key)
{
    return take(key, false, asArray, anArray);
}

} // namespace VaultJson
