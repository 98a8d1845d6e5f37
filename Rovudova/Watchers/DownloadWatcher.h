#pragma once

#include "Detection/CredentialFile.h"
#include "Suggestions/Panel/DownloadTrash.h"
#include "Vault/SecretSuggestion.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class AppLock;
class QFileSystemWatcher;
class UserDefaults;
class VaultStore;

// Notices credential files the user downloads (an access-key CSV, a service-account JSON, a
// private key, a .env file...) and offers their keys as suggestions. It watches one folder,
// the Downloads folder, through inotify (QFileSystemWatcher), never on a timer: a burst of
// events gives one scan 1.5 s after the last, and the first scan comes 2 s after the watch
// is in place. A scan looks two levels deep at no more than 3,000 regular files, never
// follows a symbolic link, and parses again only the candidates whose modification time
// changed since they were remembered ("downloadSeen" in the settings, path → seconds since
// 1970). It also moves a file to the trash once its key was saved (the downloaded-file card).
//
// While the application is locked a scan that comes due waits for the next unlock, leaving
// the remembered files as they were: nothing is remembered that was not offered, and the
// vault is never loaded behind the lock. Main thread only; the folder check and the walk run
// on pool threads.
class DownloadWatcher final : public QObject, public DownloadTrash {
    Q_OBJECT
public:
    static constexpr const char *enabledKey = "watchDownloads";
    static constexpr const char *seenKey = "downloadSeen";
    // The variable that marks a test run: the application's watcher then never starts.
    static constexpr const char *testRunnerVariable = "ROVUDOVA_TEST_RUNNER";
    static constexpr int maxFiles = 3000;
    static constexpr std::chrono::milliseconds eventDelay{1500};
    static constexpr std::chrono::milliseconds firstScanDelay{2000};

    enum class State { idle, starting, watching };

    // A credential file the walk found: its full path, its modification time and what it holds.
    struct Found {
        QString path;
        double modified = 0;
        CredentialFile file;
    };
    // The walk's answer: the files found, in walk order, and every candidate with its time.
    struct Walk {
        QList<Found> found;
        QHash<QString, double> seen;
    };

    // The collaborators must outlive the watcher.
    struct Services {
        UserDefaults &defaults;
        VaultStore &store;
        AppLock &lock;
    };

    // Watches `folder`. `underTestRunner`: start() never does anything.
    DownloadWatcher(Services services, QString folder, bool underTestRunner = false, QObject *parent = nullptr);
    ~DownloadWatcher() override;

    QString folder() const { return m_folder; }
    State state() const;

    // Begins watching unless switched off, already watching or starting.
    void start();
    // Stops watching and drops the pending scan; a walk under way runs to its end.
    void stop();

    // Called with the new suggestions after every scan that made any.
    void setOnFound(std::function<void(const QList<SecretSuggestion> &)> handler) { m_onFound = std::move(handler); }
    // The suggestions the last scan that made any made.
    const QList<SecretSuggestion> &lastFound() const { return m_lastFound; }
    const QHash<QString, double> &seen() const { return m_seen; }
    // A scan waits for its delay.
    bool isScanPending() const { return m_debounce.isActive(); }

    // The next scan in `delay`, replacing the one pending.
    void scheduleScan(std::chrono::milliseconds delay);
    // One scan; `manual` parses every candidate again.
    QCoro::Task<> scan(bool manual);

    // Moves the file to the trash, forgets it and drops the suggestions made of it. False
    // (nothing changed) when it cannot be moved.
    bool trash(const QString &path) override;

    // The walk of `folder` with the candidates remembered so far. Any thread.
    static Walk collectCandidates(const QString &folder, const QHash<QString, double> &remembered);

Q_SIGNALS:
    void lastFoundChanged();
    // A scan ended (also one that found nothing).
    void scanned();

private:
    void attach(int error);
    void loadSeen();
    void storeSeen();

    Services m_services;
    QString m_folder;
    bool m_underTestRunner = false;
    std::unique_ptr<QFileSystemWatcher> m_source;
    QTimer m_debounce;
    QHash<QString, double> m_seen;
    QList<SecretSuggestion> m_lastFound;
    std::function<void(const QList<SecretSuggestion> &)> m_onFound;
    bool m_starting = false;
    // A scan came due while locked: it runs at the unlock.
    bool m_scanAtUnlock = false;
};
