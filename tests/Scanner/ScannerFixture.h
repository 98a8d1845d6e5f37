#pragma once

#include "FakeAuthenticator.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/Notifications/FakeNotificationCenter.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Scanner/FileSearch.h"
#include "Scanner/LeakScanner.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/FolderBookmark.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <memory>
#include <semaphore>

// The pause that gives a source of a manual run its least time: it keeps the delays asked for
// and fires at the next turn of the event loop, so a run can be awaited whole.
class QuickPause final : public OneShotTimer {
    Q_OBJECT
public:
    QList<std::chrono::milliseconds> delays;

    void start(std::chrono::milliseconds delay) override
    {
        delays.append(delay);
        m_active = true;
        QTimer::singleShot(0, this, [this, armed = ++m_armed] {
            if (!m_active || armed != m_armed)
                return;
            m_active = false;
            Q_EMIT timeout();
        });
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

private:
    bool m_active = false;
    int m_armed = 0;
};

// A leak scanner over a vault store in a temporary folder (seeded through the fake key
// store), the lock open, a Home folder of its own that is granted, the recording notification
// centre, a panel on silent sounds, a clock that stands still and timers that run only when
// told.
struct ScannerFixture : VaultStoreFixture {
    FakeAuthenticator authenticator;
    AppLock lock{*defaults, clock, authenticator};
    FakeSystemSounds sounds;
    FakeOneShotTimer *panelTimer = new FakeOneShotTimer;
    SuggestionPanel panel{SuggestionPanel::Services{*defaults, sounds}, std::unique_ptr<OneShotTimer>(panelTimer)};
    FakeNotificationCenter notifications;
    // Where the run's notifications go when not to `notifications`.
    NotificationCenter *center = nullptr;
    FakeFolderDialog dialog;
    FakeOneShotTimer timer;
    QuickPause pause;
    std::unique_ptr<LeakScanner> scanner;
    // Every run asked for, manual or not, whether or not it went on.
    QList<bool> requests;

    // `vaultKey`: another key than the fixture's usual one.
    explicit ScannerFixture(std::optional<QByteArray> vaultKey = std::nullopt)
    {
        if (vaultKey) {
            keys.stored = *vaultKey;
            reopen();
        }
        QVERIFY(QDir().mkpath(home()));
        QVERIFY(QDir().mkpath(dataDirectory()));
        lock.setLocked(false);
        lock.bindVaultStore(*store);
        QVERIFY(load());
    }

    QString home() const { return dir.filePath(QStringLiteral("home/me")); }
    QString path(const QString &relative) const { return home() + u'/' + relative; }
    QString dataFile(const char *name) const { return dataDirectory() + u'/' + QLatin1String(name); }

    // A scanner made afresh over the same folders: the next start of the application.
    LeakScanner &make()
    {
        scanner = std::make_unique<LeakScanner>(LeakScanner::Services{dataDirectory(), home(), *defaults, clock, dialog, timer,
                                                                      pause, *store, lock, panel,
                                                                      center ? *center : notifications, sounds});
        QObject::connect(scanner.get(), &LeakScanner::scanRequested, scanner.get(),
                         [this](bool manual) { requests.append(manual); });
        return *scanner;
    }

    void grantHome()
    {
        QVERIFY(defaults->setValue(QLatin1String(LeakScanner::homeBookmarkKey), *FolderBookmark::make(home())));
    }

    void write(const QString &relative, const QByteArray &bytes, bool append = false)
    {
        const QString file = path(relative);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)));
        out.write(bytes);
    }

    Secret add(const QString &name, const QString &value, const QList<SecretField> &fields = {})
    {
        Secret secret = makeSecret(name, value);
        if (!fields.isEmpty())
            secret.fields = fields;
        return store->add(secret).value_or(Secret());
    }

    // One whole run.
    void run(bool manual) { QCoro::waitFor(scanner->scan(manual)); }

    QByteArray readData(const char *name) const
    {
        QFile file(dataFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Holds the search pool's one thread until released, so a search started meanwhile is sure to
// be still waiting when its run awaits it.
class SearchPoolBlock {
public:
    SearchPoolBlock()
    {
        LeakScan::searchPool().start([gate = m_gate] { gate->acquire(); });
    }
    ~SearchPoolBlock() { release(); }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    std::shared_ptr<std::binary_semaphore> m_gate = std::make_shared<std::binary_semaphore>(0);
    bool m_released = false;
};
