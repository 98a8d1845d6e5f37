#pragma once

#include "Cloud/SyncEngine.h"

#include <QList>
#include <QString>

// Local changes reported while the sync engine for them did not exist (a bring-up under way,
// sync off, locked, not started yet): kept in order, the last change of a key only, in their
// file ("ck-unsent.json") until an engine takes them, so a restart loses none. Main thread
// only.
class CloudHeldChanges {
public:
    explicit CloudHeldChanges(QString path) : m_path(std::move(path)) {}

    QString filePath() const { return m_path; }
    const QList<ck::PendingRecordZoneChange> &changes() const { return m_changes; }

    // Keeps `change` in place of any earlier one of its record.
    void hold(const ck::PendingRecordZoneChange &change);
    // Every held change, in order; none is held after.
    QList<ck::PendingRecordZoneChange> takeAll();
    void clear();
    // Adds those of the file that are not held already.
    void load();

private:
    void save();

    QString m_path;
    QList<ck::PendingRecordZoneChange> m_changes;
};
