#pragma once

#include "Scanner/FileSearch.h"
#include "Scanner/ScanSource.h"
#include "Scanner/ScanTypes.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppLock;
class Clock;
class FolderDialog;
class NotificationCenter;
class OneShotTimer;
class SuggestionPanel;
class SystemSounds;
class UserDefaults;
class VaultStore;

// The leak scanner's one long-lived object: whether a run is going and how far it is, the
// state of each source, the last result, the scan history, the read positions of the history
// files and the access to the user's Home folder; the 120 s timer; the skip and stop requests
// of a going run. Main thread only, except the skip flag, which a search on another thread
// reads (LeakScan::StopFlag).
//
// Every property notifies only on a real change, except two that notify on every change
// however it ends: one entry of sourceStates set (setSourceState) and an addition to
// liveFound (addLiveFound).
//
// The setting "scanEnabled" (default on) is the settings switch's: it stores the setting, then
// stops the timer (a going run is left alone) or does what startTimer() does. An automatic run
// honours the setting itself. A change of the setting made elsewhere starts or stops nothing.
//
// A run (scan) searches the history files for the vault's values and for unknown keys, one
// source at a time on the search pool, and turns what it found into exposures and
// suggestions in the vault store, notifications, the exposure card and a history record.
// While the application is locked nothing is scanned; a lock during a run stops it, and what
// it read is neither recorded nor counted as read.
class LeakScanner final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    // invalid while no run has ended
    Q_PROPERTY(QDateTime lastScan READ lastScanOrInvalid NOTIFY lastScanChanged)
    // null, or { filesScanned, bytesScanned, newExposures, newSuggestions }
    Q_PROPERTY(QVariant lastResult READ lastResultValue NOTIFY lastResultChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY hasAccessChanged)
    // ids of the sources the last run found under the Home folder, in table order
    Q_PROPERTY(QStringList foundSources READ foundSourcesList NOTIFY foundSourcesChanged)
    // source id → { state: "clean"|"found"|"pending"|"scanning"|"missing"|"skipped", count }
    Q_PROPERTY(QVariantMap sourceStates READ sourceStatesMap NOTIFY sourceStatesChanged)
    // null while no manual run reads a source / a file
    Q_PROPERTY(QVariant currentSourceID READ currentSourceIDValue NOTIFY currentSourceIDChanged)
    Q_PROPERTY(QVariant currentFile READ currentFileValue NOTIFY currentFileChanged)
    Q_PROPERTY(qint64 liveFiles READ liveFiles NOTIFY liveFilesChanged)
    Q_PROPERTY(qint64 liveBytes READ liveBytes NOTIFY liveBytesChanged)
    Q_PROPERTY(qint64 liveFound READ liveFound NOTIFY liveFoundChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // The screens show the result of a manual run while true and set it back to false.
    Q_PROPERTY(bool showResult READ showResult WRITE setShowResult NOTIFY showResultChanged)
    Q_PROPERTY(bool isManualScan READ isManualScan NOTIFY isManualScanChanged)
    Q_PROPERTY(qint64 lastFoundTotal READ lastFoundTotal NOTIFY lastFoundTotalChanged)
    // newest first: { id, date, duration, manual, files, bytes, newFindings, stopped,
    // sources: [{ id, name, state, count }], findings: [{ id, kind, title, masked, source, location }] }
    Q_PROPERTY(QVariantList history READ historyList NOTIFY historyChanged)
public:
    using SourceState = LeakScan::SourceState;
    using Result = LeakScan::Result;
    using FileCursor = LeakScan::FileCursor;
    using SavedCursors = LeakScan::SavedCursors;
    using Needle = LeakScan::Needle;
    using Hit = LeakScan::Hit;
    using Unknown = LeakScan::Unknown;
    using ScanOutput = LeakScan::ScanOutput;
    using StopFlag = LeakScan::StopFlag;

    static constexpr auto homeBookmarkKey = "homeBookmark";
    static constexpr auto scanEnabledKey = "scanEnabled";
    static constexpr std::chrono::seconds scanInterval{120};
    static constexpr int historyLimit = 100;
    // Values shorter than this (in characters, once trimmed) are not looked for.
    static constexpr qsizetype shortestNeedle = 10;
    // The least time a manual run shows each source it reads, so the user can follow it.
    static constexpr std::chrono::milliseconds leastSourceTime{450};
    // What the key of the cursor file's secrets hash is derived for.
    static constexpr QByteArrayView secretsHashPurpose{"rovudova scan cursors secrets hash"};
    // What the keys of the compiled search's cache are derived for: its name, and its seal.
    static constexpr QByteArrayView engineNamePurpose{"rovudova scan engine cache name"};
    static constexpr QByteArrayView engineSealPurpose{"rovudova scan engine cache seal"};

    struct Services {
        // Where "scan-history.json", "scan-cursors.json" and "scan-engine.sealed" live.
        QString dataFolder;
        // The folder the Home dialog opens in.
        QString realHome;
        UserDefaults &defaults;
        const Clock &clock;
        FolderDialog &folderDialog;
        // Armed again each time it fires: the repeating 120 s timer.
        OneShotTimer &timer;
        // The wait that gives a source of a manual run its least time.
        OneShotTimer &pauseTimer;
        VaultStore &store;
        AppLock &lock;
        // Shows the exposure card.
        SuggestionPanel &panel;
        // The run's two notifications and the exposure's alarm.
        NotificationCenter &notifications;
        SystemSounds &sounds;
    };

    explicit LeakScanner(Services services, QObject *parent = nullptr);
    ~LeakScanner() override;


    // -- observed state -------------------------------------------------------------------
    bool isScanning() const { return m_isScanning; }
    std::optional<QDateTime> lastScan() const { return m_lastScan; }
    std::optional<Result> lastResult() const { return m_lastResult; }
    bool hasAccess() const { return m_hasAccess; }
    QSet<QString> foundSources() const { return m_foundSources; }
    QHash<QString, SourceState> sourceStates() const { return m_sourceStates; }
    std::optional<QString> currentSourceID() const { return m_currentSourceID; }
    std::optional<QString> currentFile() const { return m_currentFile; }
    qint64 liveFiles() const { return m_liveFiles; }
    qint64 liveBytes() const { return m_liveBytes; }
    qint64 liveFound() const { return m_liveFound; }
    double progress() const { return m_progress; }
    bool showResult() const { return m_showResult; }
    bool isManualScan() const { return m_isManualScan; }
    qint64 lastFoundTotal() const { return m_lastFoundTotal; }
    QList<ScanRecord> history() const { return m_history; }

    void setIsScanning(bool value);
    void setLastScan(std::optional<QDateTime> value);
    void setLastResult(std::optional<Result> value);
    void setHasAccess(bool value);
    void setFoundSources(QSet<QString> value);
    void setSourceStates(QHash<QString, SourceState> value);
    // One entry, in place: notifies every time.
    void setSourceState(const QString &id, SourceState state);
    void setCurrentSourceID(std::optional<QString> value);
    void setCurrentFile(std::optional<QString> value);
    void setLiveFiles(qint64 value);
    void setLiveBytes(qint64 value);
    void setLiveFound(qint64 value);
    // Notifies every time.
    void addLiveFound(qint64 count);
    void setProgress(double value);
    void setShowResult(bool value);
    void setIsManualScan(bool value);
    void setLastFoundTotal(qint64 value);
    void setHistory(QList<ScanRecord> value);

    // -- the run's own state (not observed) -------------------------------------------------
    // The skip flag of the source being read; one for the scanner's whole life.
    const std::shared_ptr<StopFlag> &skipCurrent() const { return m_skipCurrent; }
    QSet<QString> &skipped() { return m_skipped; }
    bool stopAll() const { return m_stopAll; }
    void setStopAll(bool value) { m_stopAll = value; }
    qint64 totalBytes() const { return m_totalBytes; }
    void setTotalBytes(qint64 value) { m_totalBytes = value; }
    LeakScan::Cursors &cursors() { return m_cursors; }
    QString cursorSecretsHash() const { return m_cursorSecretsHash; }
    void setCursorSecretsHash(QString value) { m_cursorSecretsHash = std::move(value); }
    const Clock &clock() const { return m_clock; }

    // -- progress of a manual run ------------------------------------------------------------
    // The file being read and the counts so far; the progress follows the bytes, below 1 until
    // the run ends, and stays as it is while the total is unknown.
    void applyProgress(const QString &location, qint64 files, qint64 bytes);
    // A progress handler for the search of one source that posts each report to this
    // scanner's thread, counting on from the files and bytes of the sources searched before.
    // Reports of a handler are applied until the next handler is made or endProgressReports().
    LeakScan::ProgressHandler progressHandler(qint64 filesBefore, qint64 bytesBefore);
    // Reports still on their way are dropped: a search that ended before its run awaited it
    // would otherwise move the live fields back after its source was counted.
    void endProgressReports() { ++m_progressRound; }
    // The search for these needles: the one of the last call while the needles are the same,
    // so the engine is compiled once per needle set and reused by every source and run. A new
    // search loads the engine from "scan-engine.sealed" when it was compiled for the same
    // needles (after an unlock or a start), else compiles it and keeps it there; either on
    // the search pool, at its first search.
    std::shared_ptr<const LeakScan::NeedleSearch> needleSearch(const QList<Needle> &needles);
    // Drops the kept search, which holds the values it looks for (when the vault locks).
    void forgetNeedleSearch() { m_needleSearch.reset(); }

    // -- files ------------------------------------------------------------------------------
    // Writes history to "scan-history.json" atomically; a failure is ignored.
    Q_INVOKABLE void saveHistory();
    // Writes the cursors and their secrets hash to "scan-cursors.json"; a failure is ignored.
    void saveCursors();
    // Empties the history and saves it.
    Q_INVOKABLE void clearHistory();
    // The source's entry of a record, from its entry in sourceStates.
    ScanRecord::SourceResult sourceResult(const ScanSource &source) const;

    // -- timer --------------------------------------------------------------------------------
    // Starts the 120 s timer and one automatic run at once; does nothing while the timer runs.
    void startTimer();
    // Stops the timer; a going run is left alone.
    void stopTimer();
    bool timerIsRunning() const { return m_timerRunning; }

    // -- runs -----------------------------------------------------------------------------------
    // One run over every source. An automatic run (the timer's) does nothing while "scanEnabled"
    // is off, reads only what grew since the last run, and records itself only when it found
    // something new; a manual run (the user's, the Home grant's) reads everything, drives the
    // live fields source by source and always leaves a record and its result. A run asked for
    // while one goes, without Home access or while locked does nothing at all.
    QCoro::Task<> scan(bool manual);
    // Starts a run from a screen or a menu, not awaited.
    Q_INVOKABLE void startScan(bool manual);
    // Skips one source of the going run: the one being read ends at once, a later one is
    // passed over. Nothing without a run.
    Q_INVOKABLE void skip(const QString &id);
    // Stops the going run: every source not finished is skipped. Nothing without a run.
    Q_INVOKABLE void stop();

    // -- Home access -------------------------------------------------------------------------
    // Asks for the Home folder in a folder dialog; a choice is stored under "homeBookmark"
    // and starts a manual run. A cancel, or a folder that cannot be kept, changes nothing.
    Q_INVOKABLE void chooseHome();
    QCoro::Task<> askForHome();
    // The granted Home folder while it exists; none without a grant or once it is gone.
    std::optional<QString> resolveHome() const;
    // Removes the grant; a going run goes on.
    Q_INVOKABLE void forgetHome();

    static QString homeDialogMessage();
    static QString homeDialogAcceptLabel();

Q_SIGNALS:
    void isScanningChanged();
    void lastScanChanged();
    void lastResultChanged();
    void hasAccessChanged();
    void foundSourcesChanged();
    void sourceStatesChanged();
    void currentSourceIDChanged();
    void currentFileChanged();
    void liveFilesChanged();
    void liveBytesChanged();
    void liveFoundChanged();
    void progressChanged();
    void showResultChanged();
    void isManualScanChanged();
    void lastFoundTotalChanged();
    void historyChanged();
    // Every call of scan, before its guard.
    void scanRequested(bool manual);
    // A source of the going run is done and the cursor file holds its files.
    void sourceScanned(const QString &id);

private:
    QDateTime lastScanOrInvalid() const { return m_lastScan.value_or(QDateTime()); }
    QVariant lastResultValue() const;
    QStringList foundSourcesList() const;
    QVariantMap sourceStatesMap() const;
    QVariant currentSourceIDValue() const;
    QVariant currentFileValue() const;
    QVariantList historyList() const;

    void timerFired();
    QString historyPath() const;
    QString cursorsPath() const;
    QString engineCachePath() const;
    void loadHistory();
    void loadCursors();

    // The run's pieces (LeakScannerRun.cpp).
    bool mayScan(bool manual) const;
    QList<Needle> makeNeedles() const;
    // Names the needle set without revealing it; empty for no needles.
    QString secretsHash(const QList<Needle> &needles) const;
    QCoro::Task<> waitForLeastSourceTime(const QDateTime &sourceStart);
    void writeCursorFile(const LeakScan::Cursors &cursors, const QString &secretsHash) const;
    struct Merged;
    Merged mergeFindings(const QList<Hit> &hits, const QList<Unknown> &unknown);
    void recordRun(bool manual, const QDateTime &start, qint64 files, qint64 bytes, const Merged &merged);

    QString m_dataFolder;
    QString m_realHome;
    UserDefaults &m_defaults;
    const Clock &m_clock;
    FolderDialog &m_folderDialog;
    OneShotTimer &m_timer;
    OneShotTimer &m_pauseTimer;
    VaultStore &m_store;
    AppLock &m_lock;
    SuggestionPanel &m_panel;
    NotificationCenter &m_notifications;
    SystemSounds &m_sounds;

    bool m_isScanning = false;
    std::optional<QDateTime> m_lastScan;
    std::optional<Result> m_lastResult;
    bool m_hasAccess = false;
    QSet<QString> m_foundSources;
    std::shared_ptr<StopFlag> m_skipCurrent = std::make_shared<StopFlag>();
    QSet<QString> m_skipped;
    bool m_stopAll = false;
    QHash<QString, SourceState> m_sourceStates;
    std::optional<QString> m_currentSourceID;
    std::optional<QString> m_currentFile;
    qint64 m_liveFiles = 0;
    qint64 m_liveBytes = 0;
    qint64 m_liveFound = 0;
    double m_progress = 0;
    bool m_showResult = false;
    bool m_isManualScan = false;
    qint64 m_lastFoundTotal = 0;
    QList<ScanRecord> m_history;
    qint64 m_totalBytes = 0;
    bool m_timerRunning = false;
    LeakScan::Cursors m_cursors;
    QString m_cursorSecretsHash;
    std::shared_ptr<const LeakScan::NeedleSearch> m_needleSearch;
    quint64 m_progressRound = 0;
};
