/*
 * Converts field values to JSON and back, and reduces e-mail addresses and phone numbers to one
 * plain form.
 */
#include "Cloud/StoreFormat.h"

namespace ck::store {

QJsonObject fieldsToJson(const Fields &fields)
{
    QJsonObject o;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (const auto *text = std::get_if<QString>(&it.value()))
            o.insert(it.key(), QJsonObject{{QStringLiteral("text"), *text}});
        else
            o.insert(it.key(), QJsonObject{{QStringLiteral("bytes"),
                                            QString::fromLatin1(std::get<QByteArray>(it.value()).toBase64())}});
    }
    return o;
}

// An entry that is no object, or has neither key, reads as an empty byte array; text wins when
// both keys are there.
Fields fieldsFromJson(const QJsonObject &o)
{
    Fields fields;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QJsonObject value = it.value().toObject();
        if (value.contains(QStringLiteral("text")))
            fields.insert(it.key(), value.value(QStringLiteral("text")).toString());
        else
            fields.insert(it.key(), QByteArray::fromBase64(value.value(QStringLiteral("bytes")).toString().toLatin1()));
    }
    return fields;
}

QString normalizedEmail(const QString &email) { return email.trimmed(); }

QString normalizedPhone(const QString &phone)
{
    // Trimmed first, so that a plus behind leading spaces still counts: " +44 (0)20" gives
    // "+44020".
    const QString trimmed = phone.trimmed();
    QString out;
    if (trimmed.startsWith(QLatin1Char('+')))
        out.append(QLatin1Char('+'));
    // The range check takes ASCII digits only; digits of other scripts are dropped like
    // punctuation.
    for (const QChar c : trimmed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

} // namespace ck::store
