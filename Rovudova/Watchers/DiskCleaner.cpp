/*
 * Measures what the cleanup targets hold and moves chosen files to the Trash, with the results
 * published as observed properties for QML. The disk work runs on worker threads that get copies
 * of their input, while the coroutines change the members before and after waiting for it.
 * measure() fills the item list; the QML entry points look items and files up in that list by id
 * or path, so they do nothing before a measurement has found something. trash() asks for the Home
 * folder if no grant is stored, then takes the files off the list and reports the space gained.
 */
#include "Watchers/DiskCleaner.h"

#include "Core/Toaster.h"
#include "Model/Secret.h"
#include "Platform/Dialogs/FolderDialog.h"
#include "Platform/FileManager/FileManager.h"
#include "Suggestions/SuggestionCards.h"
#include "Support/AppIdentity.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/Observed.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultQueries.h"
#include "Watchers/DiskMonitor.h"

#include <QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

#include <sys/stat.h>

namespace {

// Moves each file to the Trash in order; what the moved ones took on disk. Any thread.
qint64 moveToTrash(const QStringList &paths)
{
    qint64 freed = 0;
    for (const QString &path : paths) {
        struct stat info {};
        // Measured before the move, since afterwards the path no longer leads to the file.
        const qint64 bytes = ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : 0;
        // One failure does not stop the rest: with files of 4096 and 8192 bytes of which the
        // second fails, the result is 4096.
        if (QFile::moveToTrash(path))
            freed += bytes;
        else
            qCInfo(lcFiles, "a file could not be moved to the trash");
    }
    return freed;
}

} // namespace

// A stored write grant is enough to set the flag here; whether it still leads to an existing
// folder is tested in trash().
DiskCleaner::DiskCleaner(Services services, QObject *parent)
    : QObject(parent)
    , m_defaults(services.defaults)
    , m_clock(services.clock)
    , m_vault(services.vault)
    , m_folderDialog(services.folderDialog)
    , m_fileManager(services.fileManager)
    , m_toaster(services.toaster)
    , m_monitor(services.monitor)
    , m_realHome(std::move(services.realHome))
{
    // A grant stored later by the agent files is noticed at the next start; until then the
    // first move asks again.
    m_hasWriteAccess = m_defaults.dataValue(QLatin1String(writeBookmarkKey)).has_value();
}

// -- texts --------------------------------------------------------------------------------------

QString DiskCleaner::homeDialogMessage()
{
    return Tr::tr("Chọn thư mục Home để Rovudova chuyển tệp đã chọn vào Thùng rác (khôi phục được).");
}

QString DiskCleaner::homeDialogAcceptLabel() { return Tr::tr("Cho phép dọn dẹp"); }

QString DiskCleaner::failureToast() { return Tr::tr("Không chuyển được — tệp đang được dùng?"); }

QString DiskCleaner::movedToast(qint64 bytes)
{
    return Tr::text("Đã chuyển %@ vào Thùng rác", SuggestionCards::byteCount(bytes));
}

// -- Home access --------------------------------------------------------------------------------

QCoro::Task<bool> DiskCleaner::chooseHome()
{
    FolderDialogRequest request;
    request.title = QString(AppIdentity::appName);
    request.message = homeDialogMessage();
    request.acceptLabel = homeDialogAcceptLabel();
    request.folder = m_realHome;
    request.showHidden = true;
    // The object may be destroyed while the dialog is open, so no member is touched after the wait
    // until this pointer has been checked.
    const QPointer<DiskCleaner> self(this);
    const std::optional<QString> chosen = co_await m_folderDialog.chooseFolder(request);
    if (!self || !chosen)
        co_return false;
    const auto bookmark = FolderBookmark::make(*chosen);
    // A folder that gives no bookmark, or a bookmark that cannot be stored, counts as no grant and
    // leaves the flag as it was.
    if (!bookmark || !m_defaults.setValue(QLatin1String(writeBookmarkKey), *bookmark))
        co_return false;
    // Reading is granted with writing: the leak scanner does not ask for the folder again.
    if (!bookmarkURL(QLatin1String(readBookmarkKey)))
        m_defaults.setValue(QLatin1String(readBookmarkKey), *bookmark);
    // Set after the bookmark is stored, so the flag does not run ahead of the setting.
    setHasWriteAccess(true);
    co_return true;
}

std::optional<QString> DiskCleaner::bookmarkURL(const QString &key) const
{
    return FolderBookmark::existingFolder(m_defaults.dataValue(key));
}

std::optional<QString> DiskCleaner::measuringHome() const
{
    // The folder granted for writing comes first; the read grant alone still allows measuring
    // before any move was permitted.
    if (auto home = bookmarkURL(QLatin1String(writeBookmarkKey)))
        return home;
    return bookmarkURL(QLatin1String(readBookmarkKey));
}

// -- measuring ----------------------------------------------------------------------------------

QCoro::Task<> DiskCleaner::measure()
{
    // A call during a running measurement ends here. The flag is set before the first wait, so two
    // calls cannot both get past this test.
    if (m_isMeasuring)
        co_return;
    // Without a grant the user is not asked; the list stays as it was.
    const std::optional<QString> home = measuringHome();
    if (!home)
        co_return;
    setIsMeasuring(true);
    // A set, so a location exposed for several secrets is passed on once. It is filled here
    // because the worker gets no access to the vault.
    QSet<QString> leaked;
    for (const Secret &secret : m_vault.items()) {
        for (const Exposure &exposure : secret.activeExposures())
            leaked.insert(exposure.location);
    }
    // Read before the walk starts, so one cutoff holds for the whole measurement however long it
    // takes.
    const QDateTime now = m_clock.now();
    const QPointer<DiskCleaner> self(this);
    // Made before the co_await: g++ 12 mishandles a temporary inside an awaited expression.
    QFuture<QList<CleanupItem>> building = QtConcurrent::run(
        [home = *home, leaked = std::move(leaked), now] { return CleanupCatalogue::build(home, leaked, now); });
    QList<CleanupItem> built = co_await building;
    if (!self)
        co_return;
    // Remembered for reveal(), so that it opens folders under the home these items came from even
    // if the grants change later.
    m_measuredHome = home;
    // The new list is in place before the measuring flag falls, so whoever reacts to the flag
    // finds the new items.
    setItems(CleanupCatalogue::shown(std::move(built)));
    setIsMeasuring(false);
}

// -- moving to the Trash ------------------------------------------------------------------------

QCoro::Task<> DiskCleaner::trash(QList<CleanupFile> files, QString key)
{
    const QPointer<DiskCleaner> self(this);
    // Asked before anything is marked busy: a refusal leaves the list and the busy set untouched.
    if (!m_hasWriteAccess) {
        const bool granted = co_await chooseHome();
        if (!self || !granted)
            co_return;
    }
    // The flag can outlast the folder, which may have been removed or unmounted since. This too
    // comes before the key is marked busy, so there is nothing to undo.
    if (!bookmarkURL(QLatin1String(writeBookmarkKey)))
        co_return;
    QSet<QString> busy = m_busy;
    busy.insert(key);
    setBusy(std::move(busy));

    // The paths serve twice: the worker gets its own copy, and this list later tells which files
    // to take off the items.
    QStringList paths;
    paths.reserve(files.size());
    for (const CleanupFile &file : std::as_const(files))
        paths.append(file.path());
    QFuture<qint64> moving = QtConcurrent::run([paths] { return moveToTrash(paths); });
    const qint64 freed = co_await moving;
    if (!self)
        co_return;

    // Adds up over all moves of this object: 4096 and then 8192 make 12288.
    if (freed > 0) {
        m_freedTotal += freed;
        Q_EMIT freedTotalChanged();
    }
    // Moved or not, they leave the list; one still there comes back at the next measurement.
    setItems(CleanupCatalogue::without(m_items, QSet<QString>(paths.cbegin(), paths.cend())));
    m_monitor.refresh();
    // The sum decides, so a partly failed move still shows the success text, with the bytes that
    // did move.
    if (freed < 1)
        m_toaster.show(failureToast(), QStringLiteral("exclamationmark.triangle.fill"));
    else
        m_toaster.show(movedToast(freed), QStringLiteral("trash.fill"));
    // Read again, because other moves may have added or removed their keys during the wait;
    // writing the earlier copy back would undo that.
    busy = m_busy;
    busy.remove(key);
    setBusy(std::move(busy));
}

void DiskCleaner::reveal(const CleanupItem &item)
{
    // Before the first measurement the granted folder is used instead; without one nothing opens.
    const std::optional<QString> home = m_measuredHome ? m_measuredHome : measuringHome();
    if (!home)
        return;
    // For a home of "/home/a" and a root of ".codex/sessions" this opens
    // "/home/a/.codex/sessions".
    Async::start(m_fileManager.reveal(*home + QLatin1Char('/') + item.root));
}

// -- QML ----------------------------------------------------------------------------------------

void DiskCleaner::startMeasure() { Async::start(measure()); }

void DiskCleaner::trashItem(const QString &id)
{
    for (const CleanupItem &item : std::as_const(m_items)) {
        if (item.id == id) {
            // The id doubles as the busy key, and trash() holds its own file list, so replacing
            // m_items meanwhile does not disturb it.
            Async::start(trash(item.files, id));
            return;
        }
    }
}

void DiskCleaner::trashFile(const QString &path)
{
    for (const CleanupItem &item : std::as_const(m_items)) {
        // The first match is enough for a file listed under several items, as its path is later
        // removed from all of them. Here the path is the busy key.
        for (const CleanupFile &file : item.files) {
            if (file.path() == path) {
                Async::start(trash({file}, path));
                return;
            }
        }
    }
}

void DiskCleaner::revealItem(const QString &id)
{
    for (const CleanupItem &item : std::as_const(m_items)) {
        if (item.id == id) {
            reveal(item);
            return;
        }
    }
}

QVariantList DiskCleaner::itemsList() const
{
    QVariantList list;
    for (const CleanupItem &item : m_items) {
        QVariantList files;
        for (const CleanupFile &file : item.files) {
            // The path is given in the same form trashFile() compares with, so QML can hand it
            // back unchanged.
            files.append(QVariantMap{{QStringLiteral("path"), file.path()},
                                     {QStringLiteral("bytes"), file.bytes},
                                     {QStringLiteral("modified"), file.modified}});
        }
        list.append(QVariantMap{{QStringLiteral("id"), item.id},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("detail"), item.detail},
                                {QStringLiteral("why"), item.why},
                                {QStringLiteral("icon"), item.icon},
                                {QStringLiteral("root"), item.root},
                                {QStringLiteral("bytes"), item.bytes},
                                {QStringLiteral("recommended"), item.recommended},
                                {QStringLiteral("files"), files}});
    }
    return list;
}

QStringList DiskCleaner::busyList() const
{
    // Holds item ids and file paths side by side; sorted, because the order of a set may vary.
    QStringList list(m_busy.cbegin(), m_busy.cend());
    list.sort();
    return list;
}

// These setters pair each member with its change signal, so later changes should go through them
// rather than assign directly.
void DiskCleaner::setItems(QList<CleanupItem> items) { Observed::assign(this, m_items, std::move(items), &DiskCleaner::itemsChanged); }
void DiskCleaner::setIsMeasuring(bool value) { Observed::assign(this, m_isMeasuring, value, &DiskCleaner::isMeasuringChanged); }
void DiskCleaner::setBusy(QSet<QString> value) { Observed::assign(this, m_busy, std::move(value), &DiskCleaner::busyChanged); }
void DiskCleaner::setHasWriteAccess(bool value)
{
    Observed::assign(this, m_hasWriteAccess, value, &DiskCleaner::hasWriteAccessChanged);
}
