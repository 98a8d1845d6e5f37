/*
 * Keeps an ordered list of unsent record changes in memory and mirrors it to a JSON file,
 * rewriting the whole file whenever the list is changed by a caller. CloudSync loads it at each
 * start, adds to it while the engine concerned is missing, and drains it once the engines exist.
 * An empty list is stored as no file at all.
 */
#include "Sync/CloudHeldChanges.h"

#include "Support/AtomicFile.h"
#include "Support/Logging.h"
#include "Sync/CloudSyncCache.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

using ck::PendingRecordZoneChange;

void CloudHeldChanges::hold(const PendingRecordZoneChange &change)
{
    // Removing before appending also moves the record to the end: save A, save B, delete A leaves
    // save B, delete A.
    m_changes.removeIf([&](const PendingRecordZoneChange &held) { return held.recordID == change.recordID; });
    m_changes.append(change);
    save();
}

QList<PendingRecordZoneChange> CloudHeldChanges::takeAll()
{
    // The list is emptied first so that save() sees nothing held and deletes the file.
    QList<PendingRecordZoneChange> held = std::exchange(m_changes, {});
    save();
    return held;
}

void CloudHeldChanges::clear()
{
    m_changes.clear();
    save();
}

void CloudHeldChanges::save()
{
    if (m_changes.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    QJsonArray changes;
    for (const PendingRecordZoneChange &change : std::as_const(m_changes))
        changes.append(QJsonObject{{QStringLiteral("deleted"), change.type == PendingRecordZoneChange::DeleteRecord},
                                   {QStringLiteral("name"), change.recordID.recordName},
                                   {QStringLiteral("zone"), change.recordID.zoneID.zoneName},
                                   {QStringLiteral("owner"), change.recordID.zoneID.ownerName}});
    const Result<void> written = AtomicFile::write(m_path, QJsonDocument(changes).toJson(QJsonDocument::Compact));
    // A failed write leaves the list in memory untouched, and the next save() writes all of it
    // again.
    if (!written)
        qCWarning(lcSync).noquote() << "could not write" << m_path << ":" << written.errorMessage();
}

void CloudHeldChanges::load()
{
    const std::optional<QByteArray> bytes = CloudSyncCache::readFile(m_path);
    if (!bytes)
        return;
    for (const QJsonValue &value : QJsonDocument::fromJson(*bytes).array()) {
        const QJsonObject o = value.toObject();
        const ck::RecordID id{o.value(QStringLiteral("name")).toString(),
                              ck::ZoneID{o.value(QStringLiteral("zone")).toString(), o.value(QStringLiteral("owner")).toString()}};
        // A damaged entry, even one that is not an object, reads as empty strings and is dropped
        // here; a file that does not parse gives an empty array.
        if (id.recordName.isEmpty() || id.zoneID.zoneName.isEmpty() || id.zoneID.ownerName.isEmpty())
            continue;
        // What is in memory wins over the file, so loading again at a later start neither doubles
        // a change nor reverts it.
        if (std::any_of(m_changes.cbegin(), m_changes.cend(), [&](const auto &held) { return held.recordID == id; }))
            continue;
        m_changes.append({o.value(QStringLiteral("deleted")).toBool() ? PendingRecordZoneChange::DeleteRecord
                                                                      : PendingRecordZoneChange::SaveRecord,
                          id});
    }
}
