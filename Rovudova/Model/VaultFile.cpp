/*
 * Writes the decrypted vault document and its small records as JSON and reads them back. Past
 * values, sync bases and suggestions are left out when empty, and their absence reads back as
 * empty. One ObjectReader passes through all the top-level reads and holds the first error, so a
 * partly filled VaultFile is dropped at the final check and the caller gets either a whole
 * document or an error.
 */
#include "Model/VaultFile.h"

#include "Model/VaultJson.h"

namespace {

// Tombstones travel as one flat array: [identity, date, identity, date, ...].
QJsonArray tombstonesToJson(const QHash<QUuid, QDateTime> &tombstones)
{
    // The pairs follow the hash's iteration order, which is unspecified: equal tombstones may give
    // arrays in a different order, so compare the parsed values and not the bytes.
    QJsonArray out;
    for (auto it = tombstones.cbegin(); it != tombstones.cend(); ++it) {
        out.append(VaultJson::fromUuid(it.key()));
        out.append(VaultJson::fromDate(it.value()));
    }
    return out;
}

void readTombstones(VaultJson::ObjectReader &in, QHash<QUuid, QDateTime> &out)
{
    const QLatin1String key("tombstones");
    const QJsonArray array = in.array(key);
    if (!in.ok())
        return;
    // The loop below reads two elements a step, so an odd count would leave the last identity
    // without a date.
    if (array.size() % 2 != 0) {
        in.fail(key, QStringLiteral("expected identity and date pairs, found an odd count"));
        return;
    }
    out.reserve(array.size() / 2);
    const VaultJson::Path base = in.path(key);
    // i stays on the identity and i + 1 on its date: a bad date in the second pair is reported at
    // tombstones[3].
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const QJsonValue id = array.at(i);
        const std::optional<QUuid> uuid = id.isString() ? VaultJson::uuidFromText(id.toString()) : std::nullopt;
        if (!uuid) {
            in.fail(base.element(i), QStringLiteral("expected UUID text"));
            return;
        }
        const std::optional<QDateTime> date = VaultJson::dateFromNumber(array.at(i + 1));
        if (!date) {
            in.fail(base.element(i + 1), QStringLiteral("expected a date (seconds since 1970)"));
            return;
        }
        // A repeated identity: the later pair wins.
        out.insert(*uuid, *date);
    }
}

void readDismissed(VaultJson::ObjectReader &in, QSet<QString> &out)
{
    const QLatin1String key("dismissedSuggestions");
    const QJsonArray array = in.array(key);
    out.reserve(array.size());
    // After an earlier failure the array is already empty, so nothing is added and the first error
    // stands.
    for (qsizetype i = 0; in.ok() && i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isString()) {
            in.fail(in.path(key).element(i), QStringLiteral("expected a string"));
            return;
        }
        out.insert(v.toString());
    }
}

} // namespace

QJsonObject PastValue::toJson() const
{
    return QJsonObject{
        {QLatin1String("id"), VaultJson::fromUuid(id)},
        {QLatin1String("hash"), hash},
        {QLatin1String("fingerprint"), fingerprint},
        {QLatin1String("replacedAt"), VaultJson::fromDate(replacedAt)},
    };
}

Result<PastValue> PastValue::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    PastValue value;
    value.id = in.uuid(QLatin1String("id"));
    value.hash = in.text(QLatin1String("hash"));
    value.fingerprint = in.text(QLatin1String("fingerprint"));
    value.replacedAt = in.date(QLatin1String("replacedAt"));
    if (!in.ok())
        return in.error();
    return value;
}

QJsonObject SyncBase::toJson() const
{
    QJsonObject fieldHashes;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        fieldHashes.insert(it.key(), it.value());
    return QJsonObject{{QLatin1String("id"), VaultJson::fromUuid(id)}, {QLatin1String("fields"), fieldHashes}};
}

Result<SyncBase> SyncBase::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    SyncBase base;
    base.id = in.uuid(QLatin1String("id"));
    // Taken from the JSON directly because the member names are data, not a fixed set of keys. If
    // json is no object, this value is undefined and the fail below changes nothing, as the reader
    // already holds its own error.
    const QJsonValue fields = json.toObject().value(QLatin1String("fields"));
    if (!fields.isObject())
        in.fail(QLatin1String("fields"), QStringLiteral("expected an object"));
    const QJsonObject object = fields.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString()) {
            in.fail(QLatin1String("fields"), QStringLiteral("expected a text for every field"));
            // Leaves only the loop; the check after it returns the error and drops the fields
            // gathered so far.
            break;
        }
        base.fields.insert(it.key(), it.value().toString());
    }
    if (!in.ok())
        return in.error();
    return base;
}

QJsonObject VaultFile::toJson() const
{
    QJsonArray secrets;
    for (const Secret &s : items)
        secrets.append(s.toJson());
    QJsonArray dismissed;
    for (const QString &id : dismissedSuggestions)
        dismissed.append(id);
    QJsonObject o{
        {QLatin1String("version"), version},
        {QLatin1String("items"), secrets},
        {QLatin1String("tombstones"), tombstonesToJson(tombstones)},
        {QLatin1String("dismissedSuggestions"), dismissed},
    };
    // Absent and empty are kept apart here: no list writes no key, while an empty list writes [].
    // The lists further down make no such difference.
    if (teams) {
        QJsonArray list;
        for (const Team &t : *teams)
            list.append(t.toJson());
        o.insert(QLatin1String("teams"), list);
    }
    if (!pastValues.isEmpty()) {
        QJsonArray list;
        for (const PastValue &value : pastValues)
            list.append(value.toJson());
        o.insert(QLatin1String("pastValues"), list);
    }
    if (!syncBases.isEmpty()) {
        QJsonArray list;
        for (const SyncBase &base : syncBases)
            list.append(base.toJson());
        o.insert(QLatin1String("syncBases"), list);
    }
    if (!suggestions.isEmpty())
        o.insert(QLatin1String("suggestions"), suggestions);
    return o;
}

Result<VaultFile> VaultFile::fromJson(const QJsonValue &json)
{
    const VaultJson::Path root;
    VaultJson::ObjectReader in(json, root);
    VaultFile file;
    // Any 64-bit integer is accepted. The reads from here on also set which problem is reported:
    // with both version and items missing, the error names version.
    file.version = in.integer(QLatin1String("version"));
    file.items = in.list<Secret>(QLatin1String("items"), &Secret::fromJson);
    readTombstones(in, file.tombstones);
    readDismissed(in, file.dismissedSuggestions);
    file.teams = in.optionalList<Team>(QLatin1String("teams"), &Team::fromJson);
    file.pastValues = in.optionalList<PastValue>(QLatin1String("pastValues"), &PastValue::fromJson).value_or(QList<PastValue>());
    file.syncBases = in.optionalList<SyncBase>(QLatin1String("syncBases"), &SyncBase::fromJson).value_or(QList<SyncBase>());
    // A missing or null array becomes an empty one. An array of the wrong type also ends up empty
    // here, but it has left an error that the check below returns.
    file.suggestions = in.optionalArray(QLatin1String("suggestions")).value_or(QJsonArray());
    if (!in.ok())
        return in.error();
    return file;
}
