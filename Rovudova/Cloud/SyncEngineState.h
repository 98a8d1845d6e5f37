#pragma once

#include "Cloud/CloudTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace ck {

struct PendingRecordZoneChange {
    enum Type { SaveRecord, DeleteRecord };
    Type type = SaveRecord;
    RecordID recordID;

    friend bool operator==(const PendingRecordZoneChange &, const PendingRecordZoneChange &) = default;
};
size_t qHash(const PendingRecordZoneChange &change, size_t seed = 0);

struct PendingDatabaseChange {
    enum Type { SaveZone };
    Type type = SaveZone;
    RecordZone zone;

    friend bool operator==(const PendingDatabaseChange &, const PendingDatabaseChange &) = default;
};

// What a sync engine remembers between runs of the application: the account it belongs to,
// where each feed stopped, and the changes still to send, in the order they were made.
class SyncEngineState {
public:
    // The state as the application stores it and hands back at the next start.
    class Serialization {
    public:
        QByteArray toJson() const;
        // None for anything that is not a state this version wrote.
        static std::optional<Serialization> fromJson(const QByteArray &json);

        friend bool operator==(const Serialization &, const Serialization &) = default;

    private:
        friend class SyncEngineState;
        // None: the account was never looked at; empty: signed out.
        std::optional<QString> m_account;
        QString m_databaseToken;
        QMap<ZoneID, QString> m_zoneTokens;
        QList<PendingRecordZoneChange> m_records;
        QList<PendingDatabaseChange> m_zones;
    };

    SyncEngineState() = default;
    explicit SyncEngineState(const Serialization &serialization);
    SyncEngineState(const SyncEngineState &) = delete;
    SyncEngineState &operator=(const SyncEngineState &) = delete;

    QList<PendingRecordZoneChange> pendingRecordZoneChanges() const;
    // A change already pending keeps its place; a deletion replaces a pending save of the same
    // record and the reverse (the last intent wins).
    void add(const QList<PendingRecordZoneChange> &changes);
    QList<PendingDatabaseChange> pendingDatabaseChanges() const;
    void add(const QList<PendingDatabaseChange> &changes);

    // For the engine and tests.
    Serialization serialization() const;
    std::optional<QString> account() const { return m_account; }
    QString databaseChangeToken() const { return m_databaseToken; }
    QMap<ZoneID, QString> zoneChangeTokens() const { return m_zoneTokens; }

    // For the sync engine itself.
    // Each add stamps a change with a new version: a send removes a change only when it is still
    // the version it sent, so one added again during the flight stays pending.
    using Version = quint64;
    struct Entry {
        PendingRecordZoneChange change;
        Version version;
    };
    struct ZoneEntry {
        PendingDatabaseChange change;
        Version version;
    };

    std::optional<Version> versionOf(const PendingRecordZoneChange &change) const;
    void removeRecordChange(const PendingRecordZoneChange &change, Version sent);
    QList<ZoneEntry> zoneEntries() const { return m_zones; }
    void removeZoneChange(const PendingDatabaseChange &change, Version sent);
    void setAccount(const QString &account) { m_account = account; }
    // Everything but the account, when the account changed.
    void reset();
    void setDatabaseChangeToken(const QString &token) { m_databaseToken = token; }
    void setZoneChangeToken(const ZoneID &zone, const QString &token) { m_zoneTokens.insert(zone, token); }
    void removeZone(const ZoneID &zone) { m_zoneTokens.remove(zone); }
    bool hasZone(const ZoneID &zone) const { return m_zoneTokens.contains(zone); }
    QString zoneChangeToken(const ZoneID &zone) const { return m_zoneTokens.value(zone); }
    // Told after every add; the engine follows it with a state update.
    void setAddObserver(std::function<void()> observer) { m_added = std::move(observer); }

private:
    void appendRecordChange(const PendingRecordZoneChange &change);

    std::optional<QString> m_account;
    QString m_databaseToken;
    QMap<ZoneID, QString> m_zoneTokens; // ordered by owner, then name: the order zones are fetched in
    // Pending record changes by their place in line, and the place of each.
    QMap<quint64, Entry> m_records;
    QHash<PendingRecordZoneChange, quint64> m_places;
    quint64 m_nextPlace = 0;
    QList<ZoneEntry> m_zones;
    Version m_nextVersion = 1;
    std::function<void()> m_added;
};

} // namespace ck
