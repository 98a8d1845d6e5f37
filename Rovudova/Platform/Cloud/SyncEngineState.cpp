/*
 * Keeps the state of a sync (account, database token, zone tokens, and the record and zone changes
 * still pending) and turns it into compact JSON and back. Record changes are stored in m_records
 * under a growing place number, and m_places leads from a change to its place, so both have to be
 * altered together. Adding a change stamps it with a fresh version, and a removal works only with
 * the version that is still current. Versions and places are not saved: a state built from a
 * Serialization numbers its changes anew.
 */
#include "SyncEngineState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ck {

// The type is hashed along with the record ID because a save and a delete of one record are
// separate keys. That is why appendRecordChange has to look up the opposite change itself.
size_t qHash(const PendingRecordZoneChange &change, size_t seed)
{
    return qHashMulti(seed, int(change.type), change.recordID);
}

namespace {

// Written by toJson and demanded by fromJson, so raising it makes every state saved under the
// earlier number unreadable.
constexpr int kFormat = 1;

QJsonObject zoneJson(const ZoneID &zone)
{
    return QJsonObject{{QStringLiteral("zone"), zone.zoneName}, {QStringLiteral("owner"), zone.ownerName}};
}

// Every key must be there with a text value.
std::optional<QString> textAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // An absent key gives an undefined value, which fails here as a number would. An empty text
    // passes; callers that can't accept one check for it.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<ZoneID> zoneFrom(const QJsonObject &object)
{
    const std::optional<QString> name = textAt(object, QStringLiteral("zone"));
    const std::optional<QString> owner = textAt(object, QStringLiteral("owner"));
    if (!name || !owner || name->isEmpty() || owner->isEmpty())
        return std::nullopt;
    return ZoneID{*name, *owner};
}

const QString kSave = QStringLiteral("save");
const QString kDelete = QStringLiteral("delete");
const QString kSaveZone = QStringLiteral("saveZone");

} // namespace

QByteArray SyncEngineState::Serialization::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    // Without an account the key is left out, not written empty: fromJson takes a missing key as
    // no account but refuses one whose value isn't text.
    if (m_account)
        root.insert(QStringLiteral("account"), *m_account);
    root.insert(QStringLiteral("databaseToken"), m_databaseToken);
    QJsonArray zones;
    for (auto it = m_zoneTokens.cbegin(); it != m_zoneTokens.cend(); ++it) {
        QJsonObject zone = zoneJson(it.key());
        zone.insert(QStringLiteral("token"), it.value());
        zones.append(zone);
    }
    root.insert(QStringLiteral("zones"), zones);
    QJsonArray records;
    for (const PendingRecordZoneChange &change : m_records) {
        QJsonObject entry = zoneJson(change.recordID.zoneID);
        entry.insert(QStringLiteral("type"), change.type == PendingRecordZoneChange::SaveRecord ? kSave : kDelete);
        entry.insert(QStringLiteral("record"), change.recordID.recordName);
        records.append(entry);
    }
    root.insert(QStringLiteral("pendingRecordZoneChanges"), records);
    QJsonArray zoneSaves;
    for (const PendingDatabaseChange &change : m_zones) {
        QJsonObject entry = zoneJson(change.zone.zoneID);
        entry.insert(QStringLiteral("type"), kSaveZone);
        zoneSaves.append(entry);
    }
    root.insert(QStringLiteral("pendingDatabaseChanges"), zoneSaves);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Takes all or nothing: one bad entry rejects the whole document, so a caller never receives a
// state with some changes dropped.
std::optional<SyncEngineState::Serialization> SyncEngineState::Serialization::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing or non-numeric format becomes -1, which can't equal kFormat.
    if (root.value(QStringLiteral("format")).toInt(-1) != kFormat)
        return std::nullopt;

    Serialization out;
    if (root.contains(QStringLiteral("account"))) {
        out.m_account = textAt(root, QStringLiteral("account"));
        if (!out.m_account)
            return std::nullopt;
    }
    const std::optional<QString> databaseToken = textAt(root, QStringLiteral("databaseToken"));
    const QJsonValue zones = root.value(QStringLiteral("zones"));
    const QJsonValue records = root.value(QStringLiteral("pendingRecordZoneChanges"));
    const QJsonValue zoneSaves = root.value(QStringLiteral("pendingDatabaseChanges"));
    // toJson writes these four keys even when there is nothing in them, so an absent one means the
    // data is not a complete state. An empty token is accepted, as are empty arrays.
    if (!databaseToken || !zones.isArray() || !records.isArray() || !zoneSaves.isArray())
        return std::nullopt;
    out.m_databaseToken = *databaseToken;

    for (const QJsonValue &value : zones.toArray()) {
        // An element that isn't an object turns into an empty one here, and zoneFrom then refuses
        // it for lack of a zone.
        const QJsonObject entry = value.toObject();
        const std::optional<ZoneID> zone = zoneFrom(entry);
        const std::optional<QString> token = textAt(entry, QStringLiteral("token"));
        // A zone listed twice is refused, since inserting it again would silently replace the
        // first token.
        if (!zone || !token || out.m_zoneTokens.contains(*zone))
            return std::nullopt;
        out.m_zoneTokens.insert(*zone, *token);
    }
    for (const QJsonValue &value : records.toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<ZoneID> zone = zoneFrom(entry);
        const std::optional<QString> type = textAt(entry, QStringLiteral("type"));
        const std::optional<QString> name = textAt(entry, QStringLiteral("record"));
        if (!zone || !type || !name || name->isEmpty() || (*type != kSave && *type != kDelete))
            return std::nullopt;
        out.m_records.append(PendingRecordZoneChange{
            *type == kSave ? PendingRecordZoneChange::SaveRecord : PendingRecordZoneChange::DeleteRecord,
            RecordID{*name, *zone}});
    }
    for (const QJsonValue &value : zoneSaves.toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<ZoneID> zone = zoneFrom(entry);
        // A missing type is an empty optional, which is unequal to any text, so it is refused as
        // well.
        if (!zone || textAt(entry, QStringLiteral("type")) != kSaveZone)
            return std::nullopt;
        out.m_zones.append(PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{*zone}});
    }
    return out;
}

SyncEngineState::SyncEngineState(const Serialization &serialization)
    : m_account(serialization.m_account), m_databaseToken(serialization.m_databaseToken),
      m_zoneTokens(serialization.m_zoneTokens)
{
    // Replaying the list through appendRecordChange rebuilds m_places and settles repeats: a save
    // of A followed by a delete of A leaves just the delete. m_added is not called for loaded
    // changes.
    for (const PendingRecordZoneChange &change : serialization.m_records)
        appendRecordChange(change);
    for (const PendingDatabaseChange &change : serialization.m_zones)
        if (std::none_of(m_zones.cbegin(), m_zones.cend(), [&](const ZoneEntry &e) { return e.change == change; }))
            m_zones.append(ZoneEntry{change, m_nextVersion++});
}

QList<PendingRecordZoneChange> SyncEngineState::pendingRecordZoneChanges() const
{
    QList<PendingRecordZoneChange> out;
    out.reserve(m_records.size());
    for (const Entry &entry : m_records)
        out.append(entry.change);
    return out;
}

void SyncEngineState::appendRecordChange(const PendingRecordZoneChange &change)
{
    // A change already pending keeps its place and gets only a new version, so a removal that
    // carries the earlier version no longer matches it.
    if (const auto place = m_places.constFind(change); place != m_places.cend()) {
        m_records[*place].version = m_nextVersion++;
        return;
    }
    const PendingRecordZoneChange opposite{change.type == PendingRecordZoneChange::SaveRecord
                                               ? PendingRecordZoneChange::DeleteRecord
                                               : PendingRecordZoneChange::SaveRecord,
                                           change.recordID};
    // A record has at most one pending change, and the later one wins at a new place. The entry in
    // m_records goes first because erasing from m_places invalidates the iterator that holds its
    // key.
    if (const auto place = m_places.constFind(opposite); place != m_places.cend()) {
        m_records.remove(*place);
        m_places.erase(place);
    }
    const quint64 place = m_nextPlace++;
    m_records.insert(place, Entry{change, m_nextVersion++});
    m_places.insert(change, place);
}

void SyncEngineState::add(const QList<PendingRecordZoneChange> &changes)
{
    if (changes.isEmpty())
        return;
    for (const PendingRecordZoneChange &change : changes)
        appendRecordChange(change);
    // Called once per batch, after the last change is in, so whoever is told finds all of them
    // pending. An empty list returns earlier and tells nobody.
    if (m_added)
        m_added();
}

QList<PendingDatabaseChange> SyncEngineState::pendingDatabaseChanges() const
{
    QList<PendingDatabaseChange> out;
    for (const ZoneEntry &entry : m_zones)
        out.append(entry.change);
    return out;
}

void SyncEngineState::add(const QList<PendingDatabaseChange> &changes)
{
    if (changes.isEmpty())
        return;
    for (const PendingDatabaseChange &change : changes) {
        // Adding a known zone change again renews its version instead of queuing it twice, the
        // same rule as for records.
        const auto known =
            std::find_if(m_zones.begin(), m_zones.end(), [&](const ZoneEntry &e) { return e.change == change; });
        if (known != m_zones.end())
            known->version = m_nextVersion++;
        else
            m_zones.append(ZoneEntry{change, m_nextVersion++});
    }
    if (m_added)
        m_added();
}

SyncEngineState::Serialization SyncEngineState::serialization() const
{
    Serialization out;
    out.m_account = m_account;
    out.m_databaseToken = m_databaseToken;
    out.m_zoneTokens = m_zoneTokens;
    out.m_records = pendingRecordZoneChanges();
    out.m_zones = pendingDatabaseChanges();
    return out;
}

std::optional<SyncEngineState::Version> SyncEngineState::versionOf(const PendingRecordZoneChange &change) const
{
    const auto place = m_places.constFind(change);
    if (place == m_places.cend())
        return std::nullopt;
    return m_records.value(*place).version;
}

// Suppose a save has version 5 and is added again, becoming 6: a removal with 5 leaves it pending,
// and one with 6 takes it out of both containers. A change no longer pending is ignored.
void SyncEngineState::removeRecordChange(const PendingRecordZoneChange &change, Version sent)
{
    const auto place = m_places.constFind(change);
    if (place == m_places.cend() || m_records.value(*place).version != sent)
        return;
    m_records.remove(*place);
    m_places.erase(place);
}

void SyncEngineState::removeZoneChange(const PendingDatabaseChange &change, Version sent)
{
    m_zones.removeIf([&](const ZoneEntry &e) { return e.change == change && e.version == sent; });
}

// The account and both counters stay. As numbering goes on, a version handed out before the reset
// can't match a change added after it.
void SyncEngineState::reset()
{
    m_databaseToken.clear();
    m_zoneTokens.clear();
    m_records.clear();
    m_places.clear();
    m_zones.clear();
}

} // namespace ck
