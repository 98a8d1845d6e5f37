// The settings switches that drive running services, over the real services with recording
// ends: the global hot key on a recording backend, a Downloads watcher on a folder of its own,
// the leak scanner on a fake clock and timer, and the browser bridge on a socket of its own. A user's
// change stores first and then calls the service, which reads the new value; the value shown
// when the screen appears and a change of the setting made elsewhere call nothing. Also what
// the right column shows besides: the notification hint and the appearance choices.

#include "App/NotificationHandler.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Platform/HotKey/GlobalHotKey.h"
#include "ScannerFixture.h"
#include "Screens/Agent/BrowserSettingsModel.h"
#include "Screens/Agent/SettingsModel.h"
#include "Watchers/BrowserBridge.h"
#include "Watchers/DownloadWatcher.h"
#include "WindowServices.h"
#include "../../PostedCalls.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

// The scanner's fixture with the window's services around it and every service a switch drives.
struct SwitchesFixture : ScannerFixture {
    Toaster toaster;
    WindowServices window{*defaults, clock, lock, *store, toaster};
    AppServices &services = window.services;
    AppRouter &router = window.router;
    FakeHotKeyBackend hotKeyBackend;
    int hotKeyPresses = 0;
    GlobalHotKey hotKey{*defaults, hotKeyBackend, [this] { ++hotKeyPresses; }};
    std::unique_ptr<DownloadWatcher> downloads;
    std::unique_ptr<BrowserBridge> bridge;

    SwitchesFixture()
    {
        QVERIFY(QDir().mkpath(downloadsFolder()));
        downloads = std::make_unique<DownloadWatcher>(DownloadWatcher::Services{*defaults, *store, lock}, downloadsFolder());
        bridge = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{*defaults, clock, lock, *store, panel, sounds, toaster},
            std::make_unique<FakeOneShotTimer>(),
            BrowserBridge::Places{dir.filePath(QStringLiteral("browser.sock")), {}, {}});
        services.scanner = &make();
        services.hotKey = &hotKey;
        services.downloadWatcher = downloads.get();
        services.browserBridge = bridge.get();
    }

    QString downloadsFolder() const { return dir.filePath(QStringLiteral("Downloads")); }

    // Every service running, as after the start-up.
    void startAll()
    {
        hotKey.registerKey();
        downloads->start();
        scanner->startTimer();
        bridge->start();
        QVERIFY(QTest::qWaitFor([this] {
            return downloads->state() == DownloadWatcher::State::watching && bridge->isRunning();
        }));
    }

    // What the services did so far, as one text: any call changes it.
    QString calls() const
    {
        return QStringLiteral("hot key %1/%2 registered %3; downloads %4; scan timer %5 starts %6 runs %7; bridge %8")
            .arg(hotKeyBackend.registrations)
            .arg(hotKeyBackend.unregistrations)
            .arg(hotKey.isRegistered())
            .arg(int(downloads->state()))
            .arg(scanner->timerIsRunning())
            .arg(timer.starts())
            .arg(requests.size())
            .arg(bridge->isRunning());
    }
};

// One switch: its setting, the property and the request of the control (on the screen's model
// or its browser section's), and whether the service it drives runs (none: it only stores).
struct Switch {
    const char *name;
    const char *key;
    bool browserSection;
    const char *property;
    const char *request;
    std::function<std::optional<bool>(SwitchesFixture &)> running;
};

std::optional<bool> storesOnly(SwitchesFixture &) { return std::nullopt; }

const QList<Switch> &switches()
{
    static const QList<Switch> table{
        {"hot key", "hotKeyOn", false, "hotKeyOn", "setHotKeyOn",
         [](SwitchesFixture &f) -> std::optional<bool> { return f.hotKeyBackend.registered; }},
        {"suggestions", "suggestFromClipboard", false, "suggestFromClipboard", "setSuggestFromClipboard", storesOnly},
        {"downloads", "watchDownloads", false, "watchDownloads", "setWatchDownloads",
         [](SwitchesFixture &f) -> std::optional<bool> {
             // The watch opens on a pool thread: wait for it to settle either way.
             QTest::qWaitFor([&f] { return f.downloads->state() != DownloadWatcher::State::starting; });
             return f.downloads->state() == DownloadWatcher::State::watching;
         }},
        {"sound", "suggestSound", false, "suggestSound", "setSuggestSound", storesOnly},
        {"scan", "scanEnabled", false, "scanEnabled", "setScanEnabled",
         [](SwitchesFixture &f) -> std::optional<bool> { return f.scanner->timerIsRunning(); }},
        {"browser bridge", "browserBridgeOn", true, "on", "setOn",
         [](SwitchesFixture &f) -> std::optional<bool> { return f.bridge->isRunning(); }},
    };
    return table;
}

QObject *control(SettingsModel &model, const Switch &toggle)
{
    return toggle.browserSection ? static_cast<QObject *>(model.browser()) : &model;
}

bool shown(SettingsModel &model, const Switch &toggle)
{
    return control(model, toggle)->property(toggle.property).toBool();
}

void set(SettingsModel &model, const Switch &toggle, bool on)
{
    QVERIFY(QMetaObject::invokeMethod(control(model, toggle), toggle.request, Q_ARG(bool, on)));
}

QMetaMethod notifier(SettingsModel &model, const Switch &toggle)
{
    const QMetaObject *meta = control(model, toggle)->metaObject();
    return meta->property(meta->indexOfProperty(toggle.property)).notifySignal();
}

} // namespace

class TestSettingsSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switches_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < ::switches().size(); ++row)
            QTest::newRow(::switches().at(row).name) << row;
    }

    void switches()
    {
        QFETCH(int, row);
        const Switch &toggle = ::switches().at(row);
        const QString key = QLatin1String(toggle.key);
        SwitchesFixture f;
        f.startAll();

        // The screen appears: its value calls nothing, with the setting on or off.
        const QString started = f.calls();
        SettingsModel shownOn(f.services);
        QVERIFY(shown(shownOn, toggle));
        QVERIFY(f.defaults->setValue(key, false));
        SettingsModel shownOff(f.services);
        QVERIFY(!shown(shownOff, toggle));
        QCOMPARE(f.calls(), started);
        QVERIFY(f.defaults->setValue(key, true));

        SettingsModel model(f.services);
        // Another party changes the setting: the switch redraws, nothing is called.
        QSignalSpy redrawn(control(model, toggle), notifier(model, toggle));
        QVERIFY(f.defaults->setValue(key, false));
        QCOMPARE(redrawn.size(), 1);
        QVERIFY(!shown(model, toggle));
        QCOMPARE(f.calls(), started);
        QVERIFY(f.defaults->setValue(key, true));

        // The user's change: stored, then the service called, which read the new value.
        set(model, toggle, false);
        QCOMPARE(f.defaults->boolOrDefault(key, true), false);
        QVERIFY(!shown(model, toggle));
        const std::optional<bool> off = toggle.running(f);
        if (!off) {
            QCOMPARE(f.calls(), started);
            set(model, toggle, true);
            QCOMPARE(f.defaults->boolOrDefault(key, false), true);
            QCOMPARE(f.calls(), started);
            return;
        }
        QCOMPARE(*off, false);
        QVERIFY(f.calls() != started);
        set(model, toggle, true);
        QCOMPARE(f.defaults->boolOrDefault(key, false), true);
        QVERIFY(shown(model, toggle));
        QCOMPARE(toggle.running(f), std::optional<bool>(true));
    }

    // The hint follows the notification status (no server answered at its refresh); this
    // desktop has no page that allows notifications again, so no "Bật".
    void notificationHint()
    {
        SwitchesFixture f;
        NotificationStatus status(f.notifications);
        f.services.notificationStatus = &status;
        SettingsModel model(f.services);
        QVERIFY(!model.notificationsDenied());
        QSignalSpy changed(&model, &SettingsModel::notificationsChanged);
        f.notifications.serverPresent = false;
        QCoro::waitFor(status.refresh());
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.notificationsDenied());
        QVERIFY(!model.canOpenNotificationSettings());
        const QVariantMap state = model.testState();
        QCOMPARE(state.value(QStringLiteral("notificationHint")).toBool(), true);
        QCOMPARE(state.value(QStringLiteral("notificationButton")).toBool(), false);
        // No status at all (a program without notifications): no hint.
        f.services.notificationStatus = nullptr;
        QVERIFY(!SettingsModel(f.services).notificationsDenied());
    }

    // A stored language or theme that is none of the three selects "system" until a choice
    // replaces it; a language's own name reads the same in both languages, "Theo máy" does not.
    void appearance()
    {
        SwitchesFixture f;
        QVERIFY(f.defaults->setValue(QStringLiteral("app.language"), QStringLiteral("fr")));
        QVERIFY(f.defaults->setValue(QStringLiteral("theme"), QStringLiteral("Dark")));
        SettingsModel model(f.services);
        QCOMPARE(model.languageChoice(), QStringLiteral("system"));
        QCOMPARE(model.themeChoice(), QStringLiteral("system"));
        QCOMPARE(model.languageOptions(), (QStringList{QStringLiteral("system"), QStringLiteral("vi"), QStringLiteral("en")}));
        QCOMPARE(model.themeOptions(), (QStringList{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")}));
        QCOMPARE(model.languageTitles(), (QStringList{QStringLiteral("Theo máy"), QStringLiteral("Tiếng Việt"), QStringLiteral("English")}));
        QCOMPARE(model.themeTitles(), (QStringList{QStringLiteral("Theo máy"), QStringLiteral("Sáng"), QStringLiteral("Tối")}));
        QCOMPARE(model.hotKeyTitle(), QStringLiteral("Phím tắt lưu nhanh Ctrl+Alt+K"));

        QSignalSpy texts(&model, &SettingsModel::textsChanged);
        QSignalSpy language(&model, &SettingsModel::languageChanged);
        model.setLanguage(QStringLiteral("en"));
        QCOMPARE(f.defaults->stringOrDefault(QStringLiteral("app.language")), QStringLiteral("en"));
        QCOMPARE(f.window.language.code(), QStringLiteral("en"));
        QCOMPARE(model.languageChoice(), QStringLiteral("en"));
        QVERIFY(language.size() >= 1);
        QVERIFY(texts.size() >= 1);
        QCOMPARE(model.languageTitles(), (QStringList{QStringLiteral("System"), QStringLiteral("Tiếng Việt"), QStringLiteral("English")}));
        QCOMPARE(model.themeTitles(), (QStringList{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}));
        QCOMPARE(model.hotKeyTitle(), QStringLiteral("Quick save shortcut Ctrl+Alt+K"));
        model.setLanguage(QStringLiteral("vi"));
        QCOMPARE(model.languageChoice(), QStringLiteral("vi"));
        QCOMPARE(f.window.language.code(), QStringLiteral("vi"));

        QSignalSpy theme(&model, &SettingsModel::themeChanged);
        model.setTheme(QStringLiteral("dark"));
        QCOMPARE(f.defaults->stringOrDefault(QStringLiteral("theme")), QStringLiteral("dark"));
        QCOMPARE(model.themeChoice(), QStringLiteral("dark"));
        QCOMPARE(theme.size(), 1);
    }

    // "Xem hướng dẫn nhanh" asks the router for the guide.
    void openGuide()
    {
        SwitchesFixture f;
        SettingsModel model(f.services);
        QSignalSpy guide(&f.router, &AppRouter::showGuideChanged);
        model.openGuide();
        QVERIFY(f.router.showGuide());
        model.openGuide();
        QCOMPARE(guide.size(), 1);
    }

    // The hot key given back and taken again: its handler stays installed, one press while
    // registered is one request, a press while given back is none.
    void hotKeyAgain()
    {
        SwitchesFixture f;
        f.startAll();
        SettingsModel model(f.services);
        model.setHotKeyOn(false);
        f.hotKeyBackend.press();
        model.setHotKeyOn(true);
        QCOMPARE(f.hotKeyBackend.handlersInstalled, 1);
        QCOMPARE(f.hotKeyBackend.registrations, 2);
        f.hotKeyBackend.press();
        QTRY_COMPARE(f.hotKeyPresses, 1);
        QVERIFY(postedCallsRan());
        QCOMPARE(f.hotKeyPresses, 1);
    }

    // Switched off during a run: the run finishes, no periodic run follows.
    void scanOffDuringARun()
    {
        SwitchesFixture f;
        const Secret stored = f.add(QStringLiteral("Stripe"), QStringLiteral("sk_live_0123456789abcdef"));
        f.write(QStringLiteral(".zsh_history"), "echo " + stored.value.toUtf8() + "\n");
        f.grantHome();
        SettingsModel model(f.services);
        std::optional<SearchPoolBlock> block;
        block.emplace();
        f.scanner->startTimer();
        QVERIFY(f.scanner->isScanning());

        model.setScanEnabled(false);
        QVERIFY(!f.scanner->timerIsRunning());
        QVERIFY(f.scanner->isScanning());
        block->release();
        QTRY_VERIFY(!f.scanner->isScanning());
        // It ran to its end: what it found is recorded.
        QCOMPARE(f.scanner->history().size(), 1);
        f.timer.advance(600s);
        QCOMPARE(f.requests, QList<bool>{false});
    }

    // Switched on: one run at once and the next after 120 s.
    void scanOn()
    {
        SwitchesFixture f;
        QVERIFY(f.defaults->setValue(QStringLiteral("scanEnabled"), false));
        SettingsModel model(f.services);
        model.setScanEnabled(true);
        QCOMPARE(f.requests, QList<bool>{false});
        f.timer.advance(119s);
        QCOMPARE(f.requests.size(), 1);
        f.timer.advance(1s);
        QCOMPARE(f.requests, (QList<bool>{false, false}));
        // Off and on again: a new timer and a run at once.
        model.setScanEnabled(false);
        model.setScanEnabled(true);
        QCOMPARE(f.requests.size(), 3);
        QCOMPARE(f.timer.remaining(), std::chrono::milliseconds(120s));
    }

    // Started with the switch off, the start-up's timer runs (its runs do nothing); switched
    // on, no run starts at once and the timer's next firing scans.
    void scanOnWhileTheStartupTimerRuns()
    {
        SwitchesFixture f;
        const Secret stored = f.add(QStringLiteral("Stripe"), QStringLiteral("sk_live_0123456789abcdef"));
        f.write(QStringLiteral(".zsh_history"), "echo " + stored.value.toUtf8() + "\n");
        f.grantHome();
        QVERIFY(f.defaults->setValue(QStringLiteral("scanEnabled"), false));
        f.scanner->startTimer();
        QVERIFY(!f.scanner->isScanning());
        SettingsModel model(f.services);
        model.setScanEnabled(true);
        QCOMPARE(f.requests.size(), 1);
        QVERIFY(!f.scanner->isScanning());
        f.timer.advance(120s);
        QCOMPARE(f.requests.size(), 2);
        QTRY_VERIFY(!f.scanner->isScanning());
        QCOMPARE(f.scanner->history().size(), 1);
    }
};

QTEST_MAIN(TestSettingsSwitches)
#include "tst_settingsswitches.moc"
