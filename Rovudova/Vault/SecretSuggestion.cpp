/*
 * Compares suggestions and converts them to and from JSON with two members, "detection" and
 * "origin". The key used inside "origin" (history, file, agent or clipboard) tells which
 * alternative it holds, so writer and reader must agree on these names. Reading gives nothing when
 * the value, the kind, a field or the origin cannot be read; other missing members are left
 * absent, empty or zero.
 */
#include "Vault/SecretSuggestion.h"

#include "Model/Fingerprint.h"
#include "Support/Text.h"

#include <QJsonArray>

// Equivalent spellings match: "é" as one code point equals "e" followed by a combining accent. The
// variant comparison of origins uses this operator and the two below.
bool operator==(const SecretSuggestion::AgentHistory &a, const SecretSuggestion::AgentHistory &b)
{
    return Text::canonicallyEqual(a.source, b.source) && Text::canonicallyEqual(a.location, b.location);
}

bool operator==(const SecretSuggestion::DownloadedFile &a, const SecretSuggestion::DownloadedFile &b)
{
    return Text::canonicallyEqual(a.path, b.path);
}

bool operator==(const SecretSuggestion::Agent &a, const SecretSuggestion::Agent &b)
{
    return Text::canonicallyEqual(a.name, b.name);
}

QString SecretSuggestion::id() const { return shortFingerprint(detection.value); }

bool operator==(const SecretSuggestion &a, const SecretSuggestion &b)
{
    // Variants are equal only when they hold the same alternative. One value found in a history
    // and in a file makes two unequal suggestions that still share one id().
    return a.origin == b.origin && a.detection == b.detection;
}

namespace {

QJsonArray texts(const QStringList &list)
{
    QJsonArray out;
    for (const QString &text : list)
        out.append(text);
    return out;
}

} // namespace

QJsonObject SecretSuggestion::toJson() const
{
    QJsonObject d{
        {QLatin1String("value"), detection.value},
        {QLatin1String("kind"), SecretKinds::rawValue(detection.kind)},
        {QLatin1String("notes"), texts(detection.notes)},
        {QLatin1String("confidence"), detection.confidence},
    };
    // Only the provider's id is written; fromJson looks the provider up again by it. Absent
    // optionals get no key, so they are absent again after reading.
    if (detection.provider)
        d.insert(QLatin1String("provider"), detection.provider->id);
    if (detection.envName)
        d.insert(QLatin1String("envName"), *detection.envName);
    if (detection.name)
        d.insert(QLatin1String("name"), *detection.name);
    // An empty list is left out and reads back as empty, since a missing array has no elements.
    if (!detection.fields.isEmpty()) {
        QJsonArray fields;
        for (const SecretField &field : detection.fields)
            fields.append(field.toJson());
        d.insert(QLatin1String("fields"), fields);
    }
    QJsonObject o{{QLatin1String("detection"), d}};
    std::visit(
        [&o](const auto &from) {
            using T = std::decay_t<decltype(from)>;
            // T is the bare alternative, without const and reference. The last branch takes
            // whatever is left, today only Clipboard: a new alternative needs its own branch, or
            // it would be written as a clipboard origin.
            if constexpr (std::is_same_v<T, AgentHistory>)
                o.insert(QLatin1String("origin"), QJsonObject{{QLatin1String("history"), from.source},
                                                              {QLatin1String("location"), from.location}});
            else if constexpr (std::is_same_v<T, DownloadedFile>)
                o.insert(QLatin1String("origin"), QJsonObject{{QLatin1String("file"), from.path}});
            else if constexpr (std::is_same_v<T, Agent>)
                o.insert(QLatin1String("origin"), QJsonObject{{QLatin1String("agent"), from.name}});
            else
                o.insert(QLatin1String("origin"), QJsonObject{{QLatin1String("clipboard"), true}});
        },
        origin);
    return o;
}

std::optional<SecretSuggestion> SecretSuggestion::fromJson(const QJsonValue &json)
{
    // Input of another form gives empty objects here rather than an error, and the check of the
    // value below then turns it away.
    const QJsonObject d = json[QLatin1String("detection")].toObject();
    const QJsonObject from = json[QLatin1String("origin")].toObject();
    const std::optional<SecretKind> kind = SecretKinds::fromRawValue(d.value(QLatin1String("kind")).toString());
    if (!d.value(QLatin1String("value")).isString() || d.value(QLatin1String("value")).toString().isEmpty() || !kind)
        return std::nullopt;
    // Starts as a clipboard origin, so the chain at the end assigns only the other three.
    SecretSuggestion out{Detection{}, Clipboard{}};
    Detection &detection = out.detection;
    detection.value = d.value(QLatin1String("value")).toString();
    detection.kind = *kind;
    // A provider this build no longer knows leaves the key without one.
    if (d.value(QLatin1String("provider")).isString())
        detection.provider = ServiceProvider::forID(d.value(QLatin1String("provider")).toString());
    if (d.value(QLatin1String("envName")).isString())
        detection.envName = d.value(QLatin1String("envName")).toString();
    if (d.value(QLatin1String("name")).isString())
        detection.name = d.value(QLatin1String("name")).toString();
    // A note that is not a string is kept as an empty text, and a missing confidence reads as 0.
    for (const QJsonValue &note : d.value(QLatin1String("notes")).toArray())
        detection.notes.append(note.toString());
    detection.confidence = d.value(QLatin1String("confidence")).toDouble();
    const QJsonArray fields = d.value(QLatin1String("fields")).toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // One unreadable field discards the whole suggestion, so a key is never offered with part
        // of its fields.
        Result<SecretField> field = SecretField::fromJson(fields.at(i));
        if (!field)
            return std::nullopt;
        detection.fields.append(std::move(field).value());
    }
    // A history origin without a location is accepted with an empty one. The clipboard needs an
    // explicit true: with none of the four keys, the origin is unknown and nothing is returned.
    if (from.value(QLatin1String("history")).isString())
        out.origin = AgentHistory{from.value(QLatin1String("history")).toString(), from.value(QLatin1String("location")).toString()};
    else if (from.value(QLatin1String("file")).isString())
        out.origin = DownloadedFile{from.value(QLatin1String("file")).toString()};
    else if (from.value(QLatin1String("agent")).isString())
        out.origin = Agent{from.value(QLatin1String("agent")).toString()};
    else if (!from.value(QLatin1String("clipboard")).toBool())
        return std::nullopt;
    return out;
}
