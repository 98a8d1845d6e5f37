/*
 * Holds the scanner state that the interface shows, and the ways a run is begun, narrowed and
 * ended. The state changes through setters that raise the matching signals, and progress from the
 * searching thread is queued to the scanner's own thread before it touches that state. History,
 * cursors and the engine cache live as files in the data folder; the first two are loaded in the
 * constructor. A run begins by request, from the timer or after a home folder is granted. skip()
 * and stop() leave marks for the run to heed and do not end it themselves.
 */
#include "Scanner/LeakScanner.h"

#include "Model/VaultKey.h"
#include "Platform/Dialogs/FolderDialog.h"
#include "Scanner/EngineCache.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Sound/SystemSounds.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/AppIdentity.h"
#include "Support/Async.h"
#include "Support/AtomicFile.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "Support/Localization.h"
#include "Support/Observed.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <cmath>

namespace {

// Far beyond any history or cursor table the scanner writes; a larger file is not ours.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

// An absent text becomes an invalid QVariant, which stays distinct from an empty string.
QVariant optionalText(const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); }

} // namespace

// The services whose signals are connected here are QObjects and cannot be copied; the members
// refer to the caller's objects, which must outlive the scanner.
LeakScanner::LeakScanner(Services services, QObject *parent)
    : QObject(parent)
    , m_dataFolder(std::move(services.dataFolder))
    , m_realHome(std::move(services.realHome))
    , m_defaults(services.defaults)
    , m_clock(services.clock)
    , m_folderDialog(services.folderDialog)
    , m_timer(services.timer)
    , m_pauseTimer(services.pauseTimer)
    , m_store(services.store)
    , m_lock(services.lock)
    , m_panel(services.panel)
    , m_notifications(services.notifications)
    , m_sounds(services.sounds)
{
    loadHistory();
    setHasAccess(m_defaults.dataValue(QLatin1String(homeBookmarkKey)).has_value());
    // The grant may come from elsewhere (the agents' or the cleaner's read-write grant brings
    // it), and the card asking for it must not stay.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(homeBookmarkKey))
            setHasAccess(m_defaults.dataValue(QLatin1String(homeBookmarkKey)).has_value());
    });
    loadCursors();
    connect(&m_timer, &OneShotTimer::timeout, this, &LeakScanner::timerFired);
    // The kept search holds the values it looks for; a going run stops reading them.
    connect(&m_lock, &AppLock::isLockedChanged, this, [this](bool locked) {
        if (!locked)
            return;
        // A run may share the search through the pointer needleSearch() handed out, so forgetting
        // it here does not by itself free the values; hence the stop as well.
        forgetNeedleSearch();
        stop();
    });
}

LeakScanner::~LeakScanner() = default;

// -- observed state ----------------------------------------------------------------------------

void LeakScanner::setIsScanning(bool value) { Observed::assign(this, m_isScanning, value, &LeakScanner::isScanningChanged); }
void LeakScanner::setLastScan(std::optional<QDateTime> value)
{
    Observed::assign(this, m_lastScan, std::move(value), &LeakScanner::lastScanChanged);
}
void LeakScanner::setLastResult(std::optional<Result> value)
{
    Observed::assign(this, m_lastResult, value, &LeakScanner::lastResultChanged);
}
void LeakScanner::setHasAccess(bool value) { Observed::assign(this, m_hasAccess, value, &LeakScanner::hasAccessChanged); }
void LeakScanner::setFoundSources(QSet<QString> value)
{
    Observed::assign(this, m_foundSources, std::move(value), &LeakScanner::foundSourcesChanged);
}
void LeakScanner::setSourceStates(QHash<QString, SourceState> value)
{
    Observed::assign(this, m_sourceStates, std::move(value), &LeakScanner::sourceStatesChanged);
}
// Changes one entry in place instead of assigning a whole table, so the signal is raised by hand,
// even when the state is the one already set.
void LeakScanner::setSourceState(const QString &id, SourceState state)
{
    m_sourceStates.insert(id, state);
    Q_EMIT sourceStatesChanged();
}
void LeakScanner::setCurrentSourceID(std::optional<QString> value)
{
    Observed::assign(this, m_currentSourceID, std::move(value), &LeakScanner::currentSourceIDChanged);
}
void LeakScanner::setCurrentFile(std::optional<QString> value)
{
    Observed::assign(this, m_currentFile, std::move(value), &LeakScanner::currentFileChanged);
}
void LeakScanner::setLiveFiles(qint64 value) { Observed::assign(this, m_liveFiles, value, &LeakScanner::liveFilesChanged); }
void LeakScanner::setLiveBytes(qint64 value) { Observed::assign(this, m_liveBytes, value, &LeakScanner::liveBytesChanged); }
void LeakScanner::setLiveFound(qint64 value) { Observed::assign(this, m_liveFound, value, &LeakScanner::liveFoundChanged); }
void LeakScanner::addLiveFound(qint64 count)
{
    m_liveFound += count;
    Q_EMIT liveFoundChanged();
}
void LeakScanner::setProgress(double value) { Observed::assign(this, m_progress, value, &LeakScanner::progressChanged); }
void LeakScanner::setShowResult(bool value) { Observed::assign(this, m_showResult, value, &LeakScanner::showResultChanged); }
void LeakScanner::setIsManualScan(bool value)
{
    Observed::assign(this, m_isManualScan, value, &LeakScanner::isManualScanChanged);
}
void LeakScanner::setLastFoundTotal(qint64 value)
{
    Observed::assign(this, m_lastFoundTotal, value, &LeakScanner::lastFoundTotalChanged);
}
void LeakScanner::setHistory(QList<ScanRecord> value)
{
    Observed::assign(this, m_history, std::move(value), &LeakScanner::historyChanged);
}

QVariant LeakScanner::lastResultValue() const
{
    if (!m_lastResult)
        return {};
    return QVariantMap{{QStringLiteral("filesScanned"), m_lastResult->filesScanned},
                       {QStringLiteral("bytesScanned"), m_lastResult->bytesScanned},
                       {QStringLiteral("newExposures"), m_lastResult->newExposures},
                       {QStringLiteral("newSuggestions"), m_lastResult->newSuggestions}};
}

// Sources of the table come in the table's order, then the others sorted, because a QSet has no
// fixed order. With a table of x, y and the found ids q, y, b, x the list is x, y, b, q.
QStringList LeakScanner::foundSourcesList() const
{
    QStringList ids;
    for (const ScanSource &source : ScanSource::all()) {
        if (m_foundSources.contains(source.id))
            ids.append(source.id);
    }
    // Ids outside the table still count; they follow in a stable order.
    QStringList others;
    for (const QString &id : m_foundSources) {
        if (!ids.contains(id))
            others.append(id);
    }
    others.sort();
    return ids + others;
}

QVariantMap LeakScanner::sourceStatesMap() const
{
    QVariantMap map;
    for (auto it = m_sourceStates.cbegin(); it != m_sourceStates.cend(); ++it) {
        map.insert(it.key(),
                   QVariantMap{{QStringLiteral("state"), it->name()}, {QStringLiteral("count"), it->count}});
    }
    return map;
}

QVariant LeakScanner::currentSourceIDValue() const { return optionalText(m_currentSourceID); }
QVariant LeakScanner::currentFileValue() const { return optionalText(m_currentFile); }

QVariantList LeakScanner::historyList() const
{
    QVariantList list;
    for (const ScanRecord &record : m_history) {
        QVariantMap map = ScanCodec::recordToJson(record).toVariantMap();
        // Replaces the date in its JSON form with the QDateTime itself.
        map.insert(QStringLiteral("date"), record.date);
        list.append(map);
    }
    return list;
}

// -- progress of a manual run -------------------------------------------------------------------

void LeakScanner::applyProgress(const QString &location, qint64 files, qint64 bytes)
{
    setCurrentFile(location);
    setLiveFiles(files);
    setLiveBytes(bytes);
    // With nothing to read there is nothing to divide by, and the progress stays as it was. 150 of
    // 200 bytes give 0.75; 200 of 200 give 0.99, and the cap also holds if files grew and more is
    // read than was counted.
    if (m_totalBytes > 0)
        setProgress(std::min(double(bytes) / double(m_totalBytes), LeakScan::progressCap));
}

// Makes the callback for one search and ends the say of the one made before. Each handler keeps
// the round it was made in, and a queued call whose round is no longer current is dropped, so late
// news of an earlier search cannot overwrite the present one. The counts before are added to the
// handler's own: 12 files before and the 3rd file now show as 15. The round is compared inside the
// queued call, on the scanner's thread, where it is also raised.
LeakScan::ProgressHandler LeakScanner::progressHandler(qint64 filesBefore, qint64 bytesBefore)
{
    return [this, filesBefore, bytesBefore, round = ++m_progressRound](const QString &location, qint64 file, qint64 bytes) {
        QMetaObject::invokeMethod(
            this,
            [this, round, location, files = filesBefore + file, total = bytesBefore + bytes] {
                if (round == m_progressRound)
                    applyProgress(location, files, total);
            },
            Qt::QueuedConnection);
    };
}

std::shared_ptr<const LeakScan::NeedleSearch> LeakScanner::needleSearch(const QList<Needle> &needles)
{
    // The comparison covers order as well as content, so the same needles in another order make a
    // new search. Whoever still holds the old one keeps it through the shared pointer.
    if (m_needleSearch && m_needleSearch->needles() == needles)
        return m_needleSearch;
    // The keys are derived here, on the main thread, so the cache never reaches the store.
    std::shared_ptr<const LeakScan::EngineCache> cache;
    const std::optional<QByteArray> nameKey = m_store.queries().derivedKey(engineNamePurpose);
    const std::optional<QByteArray> sealKey = m_store.queries().derivedKey(engineSealPurpose);
    // Both keys are needed; if either cannot be derived, the search is made without a cache.
    if (nameKey && sealKey)
        cache = std::make_shared<const LeakScan::SealedEngineCache>(engineCachePath(), *nameKey, *VaultKey::fromBytes(*sealKey));
    m_needleSearch = LeakScan::NeedleSearch::make(needles, LeakScan::SearchKind::engineSplit, std::move(cache));
    return m_needleSearch;
}

// -- files ---------------------------------------------------------------------------------------

QString LeakScanner::historyPath() const { return m_dataFolder + QStringLiteral("/scan-history.json"); }
QString LeakScanner::cursorsPath() const { return m_dataFolder + QStringLiteral("/scan-cursors.json"); }
QString LeakScanner::engineCachePath() const { return m_dataFolder + QStringLiteral("/scan-engine.sealed"); }

// Neither file's failures are shown or logged: a history that cannot be read starts empty (and the next
// save replaces it), cursors that cannot be read make the next run read every file again.
void LeakScanner::loadHistory()
{
    const auto bytes = AtomicFile::readRegularFile(historyPath(), maxFileBytes);
    if (!bytes)
        return;
    auto history = ScanCodec::decodeHistory(*bytes);
    if (!history)
        return;
    setHistory(std::move(*history));
    // The newest recorded run is what is known of the last scan until the next one ends, so
    // that the panel's time and sources agree with the counters it shows from that record.
    if (m_history.isEmpty())
        return;
    const ScanRecord &newest = m_history.constFirst();
    // The run ended its duration after its start; a duration the file got wrong counts as none.
    const bool plausible = std::isfinite(newest.duration) && newest.duration >= 0 && newest.duration < 86400;
    // The record holds the start, while the last scan is shown by its end: a start at 10:00:00
    // with a duration of 12.5 gives 10:00:12.500. With an implausible duration, such as 90,000
    // seconds, the start itself is used.
    if (newest.date.isValid())
        setLastScan(newest.date.addMSecs(plausible ? qint64(newest.duration * 1000) : 0));
    // Every state but "missing" counts as found, so skipped and pending sources are in the set
    // too.
    QSet<QString> found;
    for (const ScanRecord::SourceResult &source : newest.sources) {
        if (source.state != QLatin1String("missing"))
            found.insert(source.id);
    }
    setFoundSources(std::move(found));
}

void LeakScanner::loadCursors()
{
    // Cleared first, so a failed load leaves both empty. Cursors and hash are taken from the same
    // file together and must stay a pair.
    m_cursors.clear();
    m_cursorSecretsHash.clear();
    const auto bytes = AtomicFile::readRegularFile(cursorsPath(), maxFileBytes);
    if (!bytes)
        return;
    if (auto saved = ScanCodec::decodeCursors(*bytes)) {
        m_cursors = std::move(saved->cursors);
        m_cursorSecretsHash = std::move(saved->secretsHash);
    }
}

void LeakScanner::saveHistory()
{
    // A failed write leaves the previous file; the history in memory stays as it is.
    static_cast<void>(AtomicFile::write(historyPath(), ScanCodec::encodeHistory(m_history)));
}

void LeakScanner::saveCursors() { writeCursorFile(m_cursors, m_cursorSecretsHash); }

// Takes the table as arguments and leaves the members alone, so a table other than the scanner's
// current one can be written too.
void LeakScanner::writeCursorFile(const LeakScan::Cursors &cursors, const QString &secretsHash) const
{
    // A failed write leaves the previous file: the next run reads a little more again.
    static_cast<void>(AtomicFile::write(cursorsPath(), ScanCodec::encodeCursors(SavedCursors{cursors, secretsHash})));
}

// Writes the empty list at once, so the old records do not return at the next start. The cursors
// stay, and clearing alone does not cause files to be read again.
void LeakScanner::clearHistory()
{
    setHistory({});
    saveHistory();
}

// Turns a live state into the form a record keeps. A source without a state counts as missing, and
// a count is carried over just for clean and found. loadHistory compares the stored text with
// "missing", so that word must stay the same in both places.
ScanRecord::SourceResult LeakScanner::sourceResult(const ScanSource &source) const
{
    ScanRecord::SourceResult result{source.id, source.name, QStringLiteral("missing"), 0};
    const auto it = m_sourceStates.constFind(source.id);
    if (it == m_sourceStates.cend())
        return result;
    switch (it->kind) {
    case SourceState::Kind::clean:
    case SourceState::Kind::found:
        result.state = it->name();
        result.count = it->count;
        break;
    case SourceState::Kind::missing:
    case SourceState::Kind::skipped:
        result.state = it->name();
        break;
    case SourceState::Kind::pending:
    case SourceState::Kind::scanning:
        // Both mean that the source was not finished; a record has no use for "scanning", as
        // nothing is going on any more when it is read back.
        result.state = QStringLiteral("pending");
        break;
    }
    return result;
}

// -- timer -----------------------------------------------------------------------------------------

void LeakScanner::startTimer()
{
    // A second call neither restarts the interval nor begins another run.
    if (m_timerRunning)
        return;
    m_timerRunning = true;
    m_timer.start(scanInterval);
    // The first automatic run does not wait for the first interval.
    startScan(false);
}

// Ends the automatic runs to come; a run already going is left alone.
void LeakScanner::stopTimer()
{
    m_timerRunning = false;
    m_timer.stop();
}

void LeakScanner::timerFired()
{
    // A timeout still under way when stopTimer() was called is ignored. Otherwise the one-shot
    // timer is armed again before the run starts, so the interval counts from this moment and not
    // from the run's end.
    if (!m_timerRunning)
        return;
    m_timer.start(scanInterval);
    startScan(false);
}

// -- runs ------------------------------------------------------------------------------------------

void LeakScanner::startScan(bool manual) { Async::start(scan(manual)); }

// Has an effect during a run alone. The source being read gets its flag raised; another one is
// noted in m_skipped. With no current source the comparison is false, so the id is noted as well.
// The state shows as skipped at once, without waiting for the run.
void LeakScanner::skip(const QString &id)
{
    if (!m_isScanning)
        return;
    if (m_currentSourceID == id)
        m_skipCurrent->set(true);
    else
        m_skipped.insert(id);
    setSourceState(id, SourceState::skipped());
}

// m_stopAll stands for the whole run, the flag for the source being read. m_isScanning is not
// changed here, so the scanner still counts as scanning until the run itself has ended.
void LeakScanner::stop()
{
    if (!m_isScanning)
        return;
    m_stopAll = true;
    m_skipCurrent->set(true);
}

// -- Home access -------------------------------------------------------------------------------------

QString LeakScanner::homeDialogMessage()
{
    return Tr::tr("Chọn thư mục Home của bạn để Rovudova quét lịch sử AI agent ngay trên máy (chỉ đọc).");
}

QString LeakScanner::homeDialogAcceptLabel() { return Tr::tr("Cho phép quét"); }

void LeakScanner::chooseHome() { Async::start(askForHome()); }

QCoro::Task<> LeakScanner::askForHome()
{
    FolderDialogRequest request;
    request.title = QString(AppIdentity::appName);
    request.message = homeDialogMessage();
    request.acceptLabel = homeDialogAcceptLabel();
    request.folder = m_realHome;
    request.showHidden = true;
    const std::optional<QString> chosen = co_await m_folderDialog.chooseFolder(request);
    if (!chosen)
        co_return;
    // Any folder is accepted: the sources are looked up under whichever the user picked.
    const auto bookmark = FolderBookmark::make(*chosen);
    // Access is announced after the bookmark is made and stored; if either fails, the state stays
    // as it was and no run starts.
    if (!bookmark || !m_defaults.setValue(QLatin1String(homeBookmarkKey), *bookmark))
        co_return;
    setHasAccess(true);
    startScan(true);
}

// m_hasAccess tells just that a bookmark is stored. The folder is looked up anew on each call, so
// a caller must be ready for no value even while m_hasAccess is true.
std::optional<QString> LeakScanner::resolveHome() const
{
    return FolderBookmark::existingFolder(m_defaults.dataValue(QLatin1String(homeBookmarkKey)));
}

// Removes the grant and what was shown as found under it; history and cursors are kept.
void LeakScanner::forgetHome()
{
    m_defaults.remove(QLatin1String(homeBookmarkKey));
    setHasAccess(false);
    setFoundSources({});
}
