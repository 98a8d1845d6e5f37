/*
 * Turns the list of paired extensions into the JSON bytes kept in the user's settings and back,
 * and a token into the digest that serves as a pairing's id. Encoding and decoding must agree on
 * the four keys and on the date's unit, or a list written earlier reads back as empty.
 */
#include "Watchers/BrowserBridgePairing.h"

#include "Model/Fingerprint.h"
#include "Support/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray BrowserBridgePairing::encodeList(const QList<BrowserBridgePairing> &pairings)
{
    QJsonArray array;
    for (const BrowserBridgePairing &pairing : pairings) {
        array.append(QJsonObject{
            {QStringLiteral("id"), pairing.id},
            {QStringLiteral("browser"), pairing.browser},
            {QStringLiteral("origin"), pairing.origin},
            {QStringLiteral("date"), ReferenceDate::secondsSince2001(pairing.date)},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An absent value, broken JSON and an unreadable entry all give the same empty list, so the caller
// cannot tell them apart.
QList<BrowserBridgePairing> BrowserBridgePairing::decodeList(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<BrowserBridgePairing> pairings;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QLatin1String("id"));
        const QJsonValue browser = object.value(QLatin1String("browser"));
        const QJsonValue origin = object.value(QLatin1String("origin"));
        const QJsonValue date = object.value(QLatin1String("date"));
        // A missing key reads as undefined and fails its type check. One bad entry drops the good
        // ones too: with three entries, the second lacking "date", none is returned.
        if (!entry.isObject() || !id.isString() || !browser.isString() || !origin.isString() || !date.isDouble())
            return {};
        const std::optional<QDateTime> when = ReferenceDate::fromSecondsSince2001(date.toDouble());
        if (!when)
            return {};
        pairings.append({id.toString(), browser.toString(), origin.toString(), *when});
    }
    return pairings;
}

// Stored ids are earlier results of this function, so another hash or letter case would leave them
// matching no token.
QString BrowserBridgePairing::tokenDigest(const QString &token)
{
    return QString::fromLatin1(Fingerprint::sha256(token.toUtf8()).toHex());
}
