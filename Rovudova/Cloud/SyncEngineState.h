#pragma once

#include "Cloud/CloudTypes.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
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
    // One step of the pending record changes: a change added (as add() does, which may replace
    // its record's opposite change) or one taken out.
    struct RecordStep {
        bool added = true;
        PendingRecordZoneChange change;
        friend bool operator==(const RecordStep &, const RecordStep &) = default;
    };
    using RecordSteps = QList<RecordStep>;

    // The state as the application stores it and hands back at the next start.
    class Serialization {
    public:
        QByteArray toJson() const;
        // None for anything that is not a state this version wrote.
        static std::optional<Serialization> fromJson(const QByteArray &json);

        // A step of a journal kept beside a stored state: this state's account, tokens and
        // zone saves whole (they are small), and `steps`, what became of the pending record
        // changes since the state before it. One line of compact JSON.
        QByteArray journalStep(const RecordSteps &steps) const;
        // This state with the journal's steps applied in order; the steps after one that is
        // not a step this version wrote are left out, and `applied` tells how many were taken.
        Serialization replayed(const QList<QByteArray> &steps, qsizetype *applied = nullptr) const;

        friend bool operator==(const Serialization &, const Serialization &) = default;

    private:
        friend class SyncEngineState;
        // The whole state, or with `steps` in place of the pending record changes (a journal's step).
        QByteArray json(const RecordSteps *steps) const;
        // The parts of `root` but the pending record changes; false when one is missing or wrong.
        bool readParts(const QJsonObject &root);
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
    // What became of the pending record changes since the last call (or since the state was
    // made), in order; none when it was reset meanwhile, so that only the whole state says it.
    std::optional<RecordSteps> takeRecordSteps();

private:
    void appendRecordChange(const PendingRecordZoneChange &change);
    void takeOut(QMap<quint64, Entry>::iterator entry);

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
    RecordSteps m_steps;
    // False once reset: the steps since no longer tell everything.
    bool m_stepsComplete = true;
};

} // namespace ck
