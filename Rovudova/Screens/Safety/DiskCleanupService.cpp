/*
 * Presents the disk cleaner, the file manager and the read grant as one CleanupService. Queries
 * and requests are forwarded without a copy of the state kept here, and the sources' change
 * signals are folded into the one changed() signal. The read grant has two possible origins, the
 * scanner or the stored setting, and the constructor's connections follow the same choice as
 * hasReadAccess().
 */
#include "Screens/Safety/DiskCleanupService.h"

#include "Platform/FileManager/FileManager.h"
#include "Scanner/LeakScanner.h"
#include "Support/Async.h"
#include "Support/UserDefaults.h"
#include "Watchers/DiskCleaner.h"

DiskCleanupService::DiskCleanupService(DiskCleaner &cleaner, FileManager &fileManager, UserDefaults &defaults,
                                       LeakScanner *scanner, QObject *parent)
    : CleanupService(parent)
    , m_cleaner(cleaner)
    , m_fileManager(fileManager)
    , m_defaults(defaults)
    , m_scanner(scanner)
{
    // One loop can connect them all because these signals share one type; a signal with arguments
    // could not join this list.
    for (auto signal : {&DiskCleaner::itemsChanged, &DiskCleaner::isMeasuringChanged, &DiskCleaner::busyChanged,
                        &DiskCleaner::freedTotalChanged, &DiskCleaner::hasWriteAccessChanged})
        connect(&m_cleaner, signal, this, &CleanupService::changed);
    if (m_scanner) {
        connect(m_scanner, &LeakScanner::hasAccessChanged, this, &CleanupService::changed);
    } else {
        // The settings signal fires for other keys as well, so only the grant's own key is passed
        // on.
        connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
            if (key == QLatin1String(LeakScanner::homeBookmarkKey))
                Q_EMIT changed();
        });
    }
}

QList<CleanupItem> DiskCleanupService::items() const { return m_cleaner.items(); }
bool DiskCleanupService::isMeasuring() const { return m_cleaner.isMeasuring(); }
QSet<QString> DiskCleanupService::busy() const { return m_cleaner.busy(); }
qint64 DiskCleanupService::freedTotal() const { return m_cleaner.freedTotal(); }
bool DiskCleanupService::hasWriteAccess() const { return m_cleaner.hasWriteAccess(); }

bool DiskCleanupService::hasReadAccess() const
{
    // The pointer is a QPointer and turns null if the scanner is destroyed; the answer then comes
    // from the stored setting.
    if (m_scanner)
        return m_scanner->hasAccess();
    // As the scanner decides it at its start: a grant is stored.
    return m_defaults.dataValue(QLatin1String(LeakScanner::homeBookmarkKey)).has_value();
}

QCoro::Task<bool> DiskCleanupService::chooseHome() { return m_cleaner.chooseHome(); }
QCoro::Task<> DiskCleanupService::measure() { return m_cleaner.measure(); }
QCoro::Task<> DiskCleanupService::trash(QList<CleanupFile> files, QString key)
{
    return m_cleaner.trash(std::move(files), std::move(key));
}
void DiskCleanupService::reveal(const CleanupItem &item) { m_cleaner.reveal(item); }
// The interface returns nothing here, so the task cannot be awaited by the caller and is started
// on its own.
void DiskCleanupService::revealFile(const QString &path) { Async::start(m_fileManager.reveal(path)); }
