/*
 * Turns changes in a watched folder into key suggestions in the vault. start() checks the folder
 * on a pool thread, attach() sets up the watch, and folder events restart a debounce timer that
 * leads to scan(). A scan walks the folder on a pool thread, replaces the remembered modification
 * times, then loads the vault and offers the keys it does not already know. The remembered times
 * are shared by scan() and trash() and written to the settings after each change. A scan that
 * meets the lock sets a flag that the unlock handler picks up.
 */
#include "Watchers/DownloadWatcher.h"

#include "Model/Fingerprint.h"
#include "Support/Async.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Tests the stored type itself, because QVariant would also convert a numeric string to a double
// without complaint.
bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}

// Whether the folder can be opened as one: 0, or the error number.
int checkFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail for anything that is not a folder. The error number is
    // returned as a value because errno belongs to the pool thread that runs this.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// The entries of a folder, hidden ones included, links not followed, in name order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// State of one recursive walk: the file count and the results are shared by all levels. The
// remembered map is held by reference and must outlive the walk.
struct Walker {
    const QHash<QString, double> &remembered;
    DownloadWatcher::Walk walk;
    int files = 0;

    // False once the walk is over.
    bool visit(const QString &folder, int level)
    {
        for (const QString &name : entries(folder)) {
            const QString path = folder + QLatin1Char('/') + name;
            // The entry itself: a link is neither a file nor a folder here.
            struct stat info {};
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode)) {
                // The walk starts at level 1, so files in the folder and in its direct subfolders
                // are looked at, while folder/a/b is skipped when b is itself a folder. A false
                // from below is passed up so that the limit ends the whole walk, not just one
                // subfolder.
                if (level < 2 && !visit(path, level + 1))
                    return false;
                continue;
            }
            if (!S_ISREG(info.st_mode))
                continue;
            // Every regular file counts, candidate or not, so the limit bounds the lstat work as
            // well as the parsing. What was collected before the limit is still returned.
            if (++files > DownloadWatcher::maxFiles)
                return false;
            if (!CredentialFile::isCandidate(name, info.st_size))
                continue;
            const double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
            // Recorded before the comparison and the parse, so an unchanged file stays remembered,
            // and a candidate that holds no credential is not parsed again until its time changes.
            walk.seen.insert(path, modified);
            const auto known = remembered.constFind(path);
            if (known != remembered.cend() && *known == modified)
                continue;
            if (std::optional<CredentialFile> file = CredentialFile::parse(path))
                walk.found.append({path, modified, std::move(*file)});
        }
        return true;
    }
};

} // namespace

DownloadWatcher::DownloadWatcher(Services services, QString folder, bool underTestRunner, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_folder(std::move(folder))
    , m_underTestRunner(underTestRunner)
{
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] { Async::start(scan(false)); });
    // However many scans came due while locked, one runs at the unlock. The flag is cleared before
    // the scan starts, since that scan may set it again if the lock returns.
    connect(&m_services.lock, &AppLock::isLockedChanged, this, [this](bool locked) {
        if (!locked && std::exchange(m_scanAtUnlock, false))
            Async::start(scan(false));
    });
    loadSeen();
}

DownloadWatcher::~DownloadWatcher() = default;

DownloadWatcher::State DownloadWatcher::state() const
{
    // Derived from the watcher object and the starting flag, so there is no separate state to keep
    // in step.
    if (m_source)
        return State::watching;
    return m_starting ? State::starting : State::idle;
}

void DownloadWatcher::start()
{
    if (!m_services.defaults.boolOrDefault(QLatin1String(enabledKey), true))
        return;
    if (m_source || m_starting || m_underTestRunner)
        return;
    // Set before the check is launched, so a second start() during the check does nothing;
    // attach() clears it whatever the result.
    m_starting = true;
    // A folder on a slow or hung file system must not hold up the window.
    // The attach always comes on a later turn of the event loop: a check that finished before
    // its continuation was set runs that continuation at once, inside this call.
    QtConcurrent::run(checkFolder, m_folder).then(this, [this](int error) {
        QMetaObject::invokeMethod(this, [this, error] { attach(error); }, Qt::QueuedConnection);
    });
}

void DownloadWatcher::attach(int error)
{
    m_starting = false;
    bool attached = false;
    // The setting is read again because it may have been switched off while the folder check was
    // running.
    if (error == 0 && m_services.defaults.boolOrDefault(QLatin1String(enabledKey), true) && !m_source) {
        auto source = std::make_unique<QFileSystemWatcher>();
        // addPath reports only success or failure, so errno is cleared first to tell a fresh error
        // from an old one; ENOENT stands in when none was set.
        errno = 0;
        if (!source->addPath(m_folder))
            error = errno ? errno : ENOENT;
        if (error == 0) {
            connect(source.get(), &QFileSystemWatcher::directoryChanged, this,
                    [this] { scheduleScan(eventDelay); });
            m_source = std::move(source);
            attached = true;
        }
    }
    qCInfo(lcDownloads, "attach fd=%d errno=%d", error ? -1 : 0, error);
    if (attached)
        scheduleScan(firstScanDelay);
}

void DownloadWatcher::stop()
{
    m_source.reset();
    m_debounce.stop();
}

// Starting an active QTimer restarts it: events at 0 s and 1 s with a delay of 1.5 s give a single
// scan at 2.5 s.
void DownloadWatcher::scheduleScan(std::chrono::milliseconds delay) { m_debounce.start(delay); }

DownloadWatcher::Walk DownloadWatcher::collectCandidates(const QString &folder, const QHash<QString, double> &remembered)
{
    Walker walker{remembered, {}};
    walker.visit(folder, 1);
    return std::move(walker.walk);
}

QCoro::Task<> DownloadWatcher::scan(bool manual)
{
    if (m_services.lock.isLocked()) {
        m_scanAtUnlock = true;
        co_return;
    }
    // The watcher may be destroyed while the coroutine is suspended, so members are touched after
    // a co_await only once this pointer has been checked. The walk itself works on copies.
    const QPointer<DownloadWatcher> self(this);
    const QString folder = m_folder;
    // An empty map matches no file, which makes a manual scan parse every candidate the walk
    // reaches.
    const QHash<QString, double> remembered = manual ? QHash<QString, double>() : m_seen;
    // Shared by the coroutine and the pool thread, so the result has a valid place whichever of
    // them ends first.
    auto out = std::make_shared<Walk>();
    // Made before the co_await: g++ 12 mishandles a temporary inside an awaited expression.
    QFuture<void> walking = QtConcurrent::run([out, folder, remembered] { *out = collectCandidates(folder, remembered); });
    co_await walking;
    if (!self)
        co_return;
    // Locked while the walk ran: the same scan again at the unlock, nothing remembered.
    if (m_services.lock.isLocked()) {
        m_scanAtUnlock = true;
        co_return;
    }
    // Replaced as a whole, not merged, so files that have left the folder are forgotten.
    m_seen = std::move(out->seen);
    storeSeen();
    qCInfo(lcDownloads, "scan candidates=%lld found=%lld", qlonglong(m_seen.size()), qlonglong(out->found.size()));
    if (out->found.isEmpty()) {
        Q_EMIT scanned();
        co_return;
    }

    VaultStore &store = m_services.store;
    // Reached only when the walk found a credential, so ordinary downloads do not cause the vault
    // to be loaded here.
    co_await store.load();
    if (!self)
        co_return;
    const VaultQueries &vault = store.queries();
    QList<SecretSuggestion> added;
    for (const Found &found : std::as_const(out->found)) {
        const QString &value = found.file.detection.value;
        if (vault.secretWithValue(value) || vault.dismissedSuggestions().contains(shortFingerprint(value)))
            continue;
        // Growth of the list is the sign that a suggestion was really added; a call that leaves
        // the count unchanged is not reported as new.
        const qsizetype before = vault.suggestions().size();
        store.suggest(found.file.detection, SecretSuggestion::DownloadedFile{found.path});
        if (vault.suggestions().size() <= before)
            continue;
        const auto &suggestions = vault.suggestions();
        // Looked up by value, so nothing depends on where the store places a new suggestion.
        const auto made = std::find_if(suggestions.cbegin(), suggestions.cend(),
                                       [&](const SecretSuggestion &s) { return s.detection.value == value; });
        if (made != suggestions.cend())
            added.append(*made);
    }
    qCInfo(lcDownloads, "suggested %lld new", qlonglong(added.size()));
    if (!added.isEmpty()) {
        // The signal needs a different list, but the handler below runs for every scan that added
        // something.
        if (added != m_lastFound) {
            m_lastFound = added;
            Q_EMIT lastFoundChanged();
        }
        if (m_onFound)
            m_onFound(added);
    }
    Q_EMIT scanned();
}

bool DownloadWatcher::trash(const QString &path)
{
    if (!QFile::moveToTrash(path))
        return false;
    // Forgotten only after the move succeeded. If the file is restored later, even with its old
    // modification time, a scan treats it as new.
    m_seen.remove(path);
    storeSeen();
    m_services.store.removeDownloadedFileSuggestions(path);
    return true;
}

void DownloadWatcher::loadSeen()
{
    const QVariant stored = m_services.defaults.value(QLatin1String(seenKey));
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = stored.toMap();
    // Filled aside and moved in at the end, so a map rejected halfway leaves the remembered files
    // untouched.
    QHash<QString, double> seen;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // One value of another type spoils the whole map.
        if (!isNumber(it.value()))
            return;
        seen.insert(it.key(), it.value().toDouble());
    }
    m_seen = std::move(seen);
}

void DownloadWatcher::storeSeen()
{
    QVariantMap map;
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        map.insert(it.key(), it.value());
    // A failed write is only logged; the times in memory still serve the later scans of this run.
    if (!m_services.defaults.setValue(QLatin1String(seenKey), map))
        qCWarning(lcDownloads) << "the remembered downloads could not be stored";
}
