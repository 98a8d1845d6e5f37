#pragma once

#include "Support/Result.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

#include <optional>

// The JSON forms shared by the vault's value types. Identities are UUID text in the canonical
// 8-4-4-4-12 form, written upper-case and read in either case; dates are seconds since 1970
// with their fraction; optional keys are left out when absent and read as absent when missing
// or null; required keys are strict about presence and type. Decoding errors name the failing
// key path ("items[3].exposures[0].fingerprint") and never quote a value: the value read may be
// a secret.
namespace VaultJson {

inline constexpr QLatin1StringView errorDomain{"VaultJson"};

QJsonValue fromUuid(const QUuid &id);
// Only the 36-character canonical form, in either case; braces or other lengths are refused.
std::optional<QUuid> uuidFromText(QStringView text);

// Dates are kept to the millisecond (the resolution of every clock the system reads).
QJsonValue fromDate(const QDateTime &date);
std::optional<QDateTime> dateFromNumber(const QJsonValue &value);

// A date value types start from before the store fills in real ones: the epoch, so that an
// unfilled date encodes and decodes to itself.
QDateTime epoch();

// Compact UTF-8 JSON text of an object, and a parse that names what went wrong.
QByteArray compactBytes(const QJsonObject &object);
Result<QJsonValue> parse(const QByteArray &bytes);

// Where a value sits in the document ("items[3].exposures[0].fingerprint"), chained on the
// stack as decoding descends and spelled out only when something fails.
struct Path {
    const Path *parent = nullptr;
    QLatin1StringView key;
    qsizetype index = -1; // an array element when not negative

    Path child(QLatin1StringView k) const { return Path{this, k, -1}; }
    Path element(qsizetype i) const { return Path{this, {}, i}; }
    QString toString() const;
};

Error decodingError(const Path &path, const QString &problem);

// Reads the keys of one JSON object. The first failure sticks and later reads give defaults,
// so a decoder reads every field and checks ok() once at the end.
class ObjectReader {
public:
    // The path must outlive the reader.
    ObjectReader(const QJsonValue &value, const Path &path);

    bool ok() const { return !m_error.has_value(); }
    const Error &error() const { return *m_error; }

    QString text(QLatin1StringView key);
    bool boolean(QLatin1StringView key);
    qint64 integer(QLatin1StringView key);
    QUuid uuid(QLatin1StringView key);
    QDateTime date(QLatin1StringView key);
    QJsonArray array(QLatin1StringView key);

    std::optional<QString> optionalText(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    std::optional<QDateTime> optionalDate(QLatin1StringView key);
    std::optional<QJsonArray> optionalArray(QLatin1StringView key);

    // Each element through decode(element, const Path &) -> Result<T>.
    template <typename T, typename Decode>
    QList<T> list(QLatin1StringView key, Decode decode)
    {
        return elements<T>(key, array(key), decode);
    }
    template <typename T, typename Decode>
    std::optional<QList<T>> optionalList(QLatin1StringView key, Decode decode)
    {
        const std::optional<QJsonArray> items = optionalArray(key);
        if (!items)
            return std::nullopt;
        return elements<T>(key, *items, decode);
    }

    Path path(QLatin1StringView key) const { return m_path.child(key); }
    void fail(QLatin1StringView key, const QString &problem);
    void fail(const Path &path, const QString &problem);
    void fail(Error error);

private:
    // The value under a required key, or none after recording why it is missing.
    std::optional<QJsonValue> required(QLatin1StringView key);
    // The value under an optional key; none when missing or null.
    std::optional<QJsonValue> present(QLatin1StringView key) const;
    // The value converted, or none after recording what was expected.
    template <typename Convert>
    auto take(QLatin1StringView key, bool isRequired, Convert convert, const QString &expected)
        -> decltype(convert(QJsonValue()));

    template <typename T, typename Decode>
    QList<T> elements(QLatin1StringView key, const QJsonArray &items, Decode decode)
    {
        QList<T> out;
        if (!ok())
            return out;
        out.reserve(items.size());
        const Path base = path(key);
        for (qsizetype i = 0; i < items.size(); ++i) {
            Result<T> element = decode(items.at(i), base.element(i));
            if (!element) {
                fail(element.error());
                return {};
            }
            out.append(std::move(element).value());
        }
        return out;
    }

    QJsonObject m_object;
    const Path &m_path;
    std::optional<Error> m_error;
};

} // namespace VaultJson
