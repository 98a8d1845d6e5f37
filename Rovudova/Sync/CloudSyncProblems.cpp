/*
 * Keeps one entry per record name in a hash, so a later problem with a record replaces its earlier
 * one, and writes the whole hash out as JSON after a change. An unreadable record goes through two
 * stages: noteUnreadable enters it with zero tries, which lines() leaves out, and
 * fetchedAgainUnreadable raises the count so that it shows. A refused save shows at once. The
 * constructor reads nothing, so load() has to come before the first change, whose save would
 * otherwise replace the stored entries.
 */
#include "Sync/CloudSyncProblems.h"

#include "Support/AtomicFile.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Sync/CloudSyncCache.h"

#include <QJsonDocument>
#include <QJsonObject>

CloudSyncProblems::CloudSyncProblems(QString path, std::function<QString(const QString &recordName)> keyLabel,
                                     QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_keyLabel(std::move(keyLabel))
{
}

bool CloudSyncProblems::isRefused(const QString &recordName) const
{
    return m_problems.contains(recordName) && !m_problems.value(recordName).unreadable;
}

QList<CloudSyncProblems::Problem> CloudSyncProblems::unreadable() const
{
    QList<Problem> unreadable;
    for (const Problem &problem : std::as_const(m_problems))
        if (problem.unreadable)
            unreadable.append(problem);
    return unreadable;
}

void CloudSyncProblems::noteUnreadable(const ck::RecordID &id)
{
    // An entry already unreadable under the same id keeps its tries; inserting it again would set
    // them back to 0 and hide its line.
    const auto known = m_problems.constFind(id.recordName);
    if (known != m_problems.cend() && known->unreadable && known->id == id)
        return;
    m_problems.insert(id.recordName, Problem{id, true, ck::ErrorCode::InternalError, 0});
    qCWarning(lcSync).noquote() << QStringLiteral("record %1 zone=%2 did not open; fetched again at the next pass")
                                       .arg(id.recordName, id.zoneID.zoneName);
    save();
}

void CloudSyncProblems::fetchedAgainUnreadable(const QString &recordName)
{
    // A record cleared or refused while it was being fetched is left as it is, so a late result
    // does not bring the old problem back.
    auto still = m_problems.find(recordName);
    if (still == m_problems.end() || !still->unreadable)
        return;
    ++still->tries;
    save();
    Q_EMIT changed();
}

void CloudSyncProblems::noteRefused(const ck::RecordID &id, ck::ErrorCode code)
{
    m_problems.insert(id.recordName, Problem{id, false, code, 0});
    save();
    Q_EMIT changed();
}

void CloudSyncProblems::clear(const QString &recordName)
{
    if (!m_problems.remove(recordName))
        return;
    save();
    Q_EMIT changed();
}

void CloudSyncProblems::clearZone(const ck::ZoneID &zone)
{
    // erase returns the iterator after the removed entry, so only a kept entry is stepped over.
    for (auto it = m_problems.begin(); it != m_problems.end();)
        it = it->id.zoneID == zone ? m_problems.erase(it) : std::next(it);
    save();
    Q_EMIT changed();
}

void CloudSyncProblems::clearAll()
{
    m_problems.clear();
    save();
    Q_EMIT changed();
}

QStringList CloudSyncProblems::lines() const
{
    QStringList names = m_problems.keys();
    // A QHash has no fixed order; sorting keeps the lines in the same places from one call to the
    // next.
    names.sort();
    QStringList lines;
    for (const QString &name : std::as_const(names)) {
        const Problem &problem = m_problems[name];
        if (problem.unreadable && problem.tries == 0)
            continue;
        lines.append(problem.unreadable
                         ? Tr::text("Không mở được key %@ tải từ đám mây", m_keyLabel(name))
                         : Tr::text("Key %@ chưa đồng bộ được: %@", m_keyLabel(name), ck::CloudError::descriptionFor(problem.code)));
    }
    return lines;
}

void CloudSyncProblems::save()
{
    QJsonObject all;
    for (auto it = m_problems.cbegin(); it != m_problems.cend(); ++it)
        all.insert(it.key(), QJsonObject{{QStringLiteral("zone"), it->id.zoneID.zoneName},
                                         {QStringLiteral("owner"), it->id.zoneID.ownerName},
                                         {QStringLiteral("unreadable"), it->unreadable},
                                         {QStringLiteral("code"), int(it->code)},
                                         {QStringLiteral("tries"), it->tries}});
    // A failed write leaves the hash as it is, and the next save tries again with every entry, not
    // just the newest.
    const Result<void> written = AtomicFile::write(m_path, QJsonDocument(all).toJson(QJsonDocument::Compact));
    if (!written)
        qCWarning(lcSync).noquote() << "could not write" << m_path << ":" << written.errorMessage();
}

void CloudSyncProblems::load()
{
    m_problems.clear();
    const std::optional<QByteArray> bytes = CloudSyncCache::readFile(m_path);
    // Missing or malformed content gives an empty object, so load() ends with no problems and
    // still emits changed.
    const QJsonObject all = bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const ck::RecordID id{it.key(), ck::ZoneID{o.value(QStringLiteral("zone")).toString(), o.value(QStringLiteral("owner")).toString()}};
        // A record id needs both its zone and its owner. Values that are absent or not strings
        // read as empty, and such an entry is skipped.
        if (id.zoneID.zoneName.isEmpty() || id.zoneID.ownerName.isEmpty())
            continue;
        m_problems.insert(it.key(), Problem{id, o.value(QStringLiteral("unreadable")).toBool(),
                                            ck::ErrorCode(o.value(QStringLiteral("code")).toInt()),
                                            o.value(QStringLiteral("tries")).toInt()});
    }
    Q_EMIT changed();
}
