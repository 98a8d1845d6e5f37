/*
 * Keeps keyed settings in memory and mirrors them to one JSON file, read once at construction and
 * rewritten whole on each real change. Values pass through encode and decode, which tag each with
 * its type so that it comes back as the same kind of QVariant. A change is built in a copy,
 * written to disk and only then made the live map, so memory does not get ahead of the file. The
 * change signal goes out after the write lock is released, so a directly connected slot can read
 * settings again.
 */
#include "Support/UserDefaults.h"

#include "Support/AtomicFile.h"
#include "Support/Logging.h"
#include "Support/Paths.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr int fileVersion = 1;
// The largest settings file read (64 MiB); anything bigger is refused, not read into memory.
constexpr qint64 maxFileSize = qint64(64) * 1024 * 1024;

// Each value is stored as {"type": ..., "value": ...}.
QJsonValue encode(const QVariant &value, bool *ok)
{
    auto typed = [](const char *type, QJsonValue v) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), v}};
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
        return typed("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return typed("int", value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Integers are stored as qint64, so a larger unsigned value is refused rather than
        // wrapped: 9223372036854775807 passes, one more does not.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            break;
        return typed("int", value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no form for NaN or infinity, so they end up at the bottom as not storable.
        if (!std::isfinite(value.toDouble()))
            break;
        return typed("double", value.toDouble());
    case QMetaType::QString:
        return typed("text", value.toString());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            break;
        // Seconds with a fraction: 1500 ms after the epoch is stored as 1.5. The time zone is not
        // kept; decode() returns the same instant in UTC.
        return typed("date", double(date.toMSecsSinceEpoch()) / 1000.0);
    }
    case QMetaType::QByteArray:
        return typed("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant &item : value.toList()) {
            items.append(encode(item, ok));
            // The nested call clears the shared flag, so one element that can't be stored fails
            // the whole list, at whatever depth it sits.
            if (!*ok)
                return {};
        }
        return typed("list", items);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject items;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            items.insert(it.key(), encode(it.value(), ok));
            if (!*ok)
                return {};
        }
        return typed("dictionary", items);
    }
    default:
        break;
    }
    *ok = false;
    return {};
}

// Undoes encode(). The tag and the JSON kind must both match, otherwise nothing is returned, and
// one bad element rejects the whole list or dictionary around it.
std::optional<QVariant> decode(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue v = object.value(QStringLiteral("value"));
    if (type == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (type == QLatin1String("int") && v.isDouble()) {
        const QVariant number = v.toVariant();
        // QJsonValue keeps integers exact as qint64.
        if (number.typeId() == QMetaType::LongLong)
            return QVariant(number.toLongLong());
        // A number that arrives as a double still counts when it is whole and in range: 3.0
        // becomes 3, 3.5 is rejected. The bound sits just under 2^63 (about 9.22e18), beyond which
        // the cast would be undefined.
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return QVariant(qint64(d));
        return std::nullopt;
    }
    if (type == QLatin1String("double") && v.isDouble())
        return QVariant(v.toDouble());
    if (type == QLatin1String("text") && v.isString())
        return QVariant(v.toString());
    // Rounded, because a binary fraction times 1000 may land just below the whole millisecond and
    // a plain cast would lose it.
    if (type == QLatin1String("date") && v.isDouble())
        return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(v.toDouble() * 1000.0)), Qt::UTC));
    if (type == QLatin1String("data") && v.isString()) {
        // With the abort option a stray character fails the decoding; by default it would be
        // skipped and different bytes returned.
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    if (type == QLatin1String("list") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue &item : v.toArray()) {
            auto d = decode(item);
            if (!d)
                return std::nullopt;
            list.append(*d);
        }
        return QVariant(list);
    }
    if (type == QLatin1String("dictionary") && v.isObject()) {
        QVariantMap map;
        const QJsonObject items = v.toObject();
        for (auto it = items.begin(); it != items.end(); ++it) {
            auto d = decode(it.value());
            if (!d)
                return std::nullopt;
            map.insert(it.key(), *d);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // QVariant's == converts between numeric types, so 1 and 1.0 would be equal; the type check
    // makes that replacement count as a change.
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(filePath))
{
    // load() takes no lock, as the object is not shared with other threads yet.
    load();
}

QString UserDefaults::applicationPath() { return Paths::configDirectory() + QStringLiteral("/settings.json"); }

void UserDefaults::load()
{
    if (!QFileInfo::exists(m_path))
        return;
    // Read as the vault file is: a FIFO in its place would hold the start up until a writer
    // came, a link to a device would read without end.
    const Result<QByteArray> read = AtomicFile::readRegularFile(m_path, maxFileSize);
    if (!read) {
        // Unreadable, not corrupt: keep it where it is and don't write over it blindly.
        m_lastError = read.errorMessage();
        // Makes the next persist() rename the file before it writes a new one in its place.
        m_setAsidePending = true;
        qCWarning(lcSettings) << "cannot read the settings file; using defaults:" << read.errorMessage();
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(read.value(), &parseError);
    const QJsonObject root = document.object();
    // Valid JSON is not enough: the root must be an object with a "values" object inside, or the
    // file is treated as damaged.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || !root.value(QStringLiteral("values")).isObject()) {
        m_setAsidePending = true;
        m_lastError = QStringLiteral("The settings file %1 is damaged; defaults are used").arg(m_path);
        qCWarning(lcSettings) << "settings file is damaged; using defaults and keeping it aside on the next change:"
                              << m_path << parseError.errorString();
        return;
    }
    const QJsonObject values = root.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (auto value = decode(it.value()))
            m_values.insert(it.key(), *value);
        else
            qCWarning(lcSettings) << "ignoring a settings value of unknown form under" << it.key();
    }
}

// Writes the map it is given, not m_values, so that the caller can swap it in on success alone.
// Both callers hold the write lock, which also covers m_lastError and m_setAsidePending.
bool UserDefaults::persist(const QHash<QString, QVariant> &values)
{
    if (m_setAsidePending) {
        const QString aside = m_path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // When the rename fails the save is given up with the flag still set, so the old file
        // stays untouched and the next change tries again.
        if (QFile::exists(m_path) && !QFile::rename(m_path, aside)) {
            m_lastError = QStringLiteral("Cannot keep the damaged settings file aside as %1").arg(aside);
            qCWarning(lcSettings) << "cannot set the damaged settings file aside; not overwriting it";
            return false;
        }
        qCWarning(lcSettings) << "damaged settings file kept as" << aside;
        // The old file is out of the way from here on, so later saves go straight to m_path even
        // if the write below fails.
        m_setAsidePending = false;
    }
    QJsonObject encoded;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool ok = true;
        // The map holds only what decode() returned, from the file or through setValue(), and
        // encode() has a case for each of those types.
        encoded.insert(it.key(), encode(it.value(), &ok));
    }
    const QJsonObject root{{QStringLiteral("version"), fileVersion}, {QStringLiteral("values"), encoded}};
    // applicationPath() creates its own folder, but the constructor accepts a path whose folder
    // may not exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const auto result = AtomicFile::write(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!result) {
        m_lastError = result.errorMessage();
        qCWarning(lcSettings) << "cannot save settings:" << result.errorMessage();
        return false;
    }
    // A successful save also clears a message left by load().
    m_lastError.clear();
    return true;
}

bool UserDefaults::contains(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_values.contains(key);
}

QVariant UserDefaults::value(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_values.value(key);
}

bool UserDefaults::setValue(const QString &key, const QVariant &value)
{
    if (!value.isValid())
        return remove(key);
    bool ok = true;
    (void)encode(value, &ok);
    if (!ok) {
        qCWarning(lcSettings) << "refusing a settings value of a type that can't be stored under" << key;
        return false;
    }
    // Normalise to the types value() promises.
    auto normalised = decode(encode(value, &ok));
    {
        QWriteLocker locker(&m_lock);
        // Compared after normalising, so an int 5 set over a stored 5 matches as qint64 and causes
        // neither a write nor a signal.
        if (auto it = m_values.constFind(key); it != m_values.cend() && sameValue(*it, *normalised))
            return true;
        // The insert detaches this copy from m_values, which therefore stays as it was if
        // persist() fails.
        QHash<QString, QVariant> next = m_values;
        next.insert(key, *normalised);
        if (!persist(next))
            return false;
        m_values = std::move(next);
    }
    Q_EMIT valueChanged(key);
    return true;
}

bool UserDefaults::remove(const QString &key)
{
    {
        QWriteLocker locker(&m_lock);
        // Removing a missing key succeeds without a write or a signal.
        if (!m_values.contains(key))
            return true;
        QHash<QString, QVariant> next = m_values;
        next.remove(key);
        if (!persist(next))
            return false;
        m_values = std::move(next);
    }
    Q_EMIT valueChanged(key);
    return true;
}

// Converts only where nothing is lost: a stored true reads as 1 and 4.0 as 4, while 4.5, text or a
// missing key give the default.
qint64 UserDefaults::intOrDefault(const QString &key, qint64 defaultValue) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return qint64(d);
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

// Numbers count only when they are exactly 0 or 1; a stored 2, like text or a missing key, gives
// the default.
bool UserDefaults::boolOrDefault(const QString &key, bool defaultValue) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        if (v.toDouble() == 0.0)
            return false;
        if (v.toDouble() == 1.0)
            return true;
        return defaultValue;
    default:
        return defaultValue;
    }
}

QString UserDefaults::stringOrDefault(const QString &key, const QString &defaultValue) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : defaultValue;
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    const QVariant v = value(key);
    // Whole numbers are accepted too, because a value set as an int is stored as one. Beyond 2^53
    // the conversion to double may round.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QDateTime> UserDefaults::dateValue(const QString &key) const
{
    const QVariant v = value(key);
    // No conversion is tried: text that looks like a date gives nothing, just like a missing key.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

QString UserDefaults::lastError() const
{
    // persist() changes the message under the write lock, so the copy is taken under the read
    // lock.
    QReadLocker locker(&m_lock);
    return m_lastError;
}
