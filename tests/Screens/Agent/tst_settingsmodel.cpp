// The settings tab's model: the settings as stored and their switches, the sync card's status
// line and re-upload, and the cloud account's row with its recovery code, over the real cloud
// sync and cloud account on the simulated store. Every computer of one login shares the
// login's account; each has its own vault, key store, settings and lock.

#include "AppFixture.h"
#include "Cloud/CloudSim.h"
#include "Cloud/Container.h"
#include "Core/AppLanguage.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Agent/SettingsModel.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudSync.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using ck::testing::CloudSim;
using ck::testing::wait;
using Kind = CloudSyncStatus::Kind;

namespace {

// What a pass may take on a loaded machine.
constexpr int kWait = 20000;

const CloudAccount::Login kAnna{QStringLiteral("anna"), QStringLiteral("Anna Nguyen"), QStringLiteral("laptop.example")};

Secret makeSecret(const QString &name)
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = name;
    secret.value = QStringLiteral("value-of-") + name; // made up
    return secret;
}

// One computer of the login with the window's services, its cloud sync and account, and a
// settings screen's model over them.
struct Computer {
    AppFixture app;
    QString deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<ck::Container> container;
    std::unique_ptr<CloudAccount> account;
    std::unique_ptr<CloudSync> sync;
    std::unique_ptr<SettingsModel> model;

    Computer(CloudSim &sim, const QStringList &arguments = {})
        : app(arguments)
    {
        ck::ContainerConfig config;
        config.deviceID = deviceID;
        config.pollInterval = CloudSim::kPollInterval;
        container = std::make_unique<ck::Container>(sim.connect(), config);
        account = std::make_unique<CloudAccount>(
            *container, app.vault.keys, [this](QString reason) { return app.lock.authenticate(std::move(reason)); }, kAnna);
        QDir().mkpath(app.vault.dataDirectory());
        sync = std::make_unique<CloudSync>(CloudSync::Collaborators{
            *container, *account, app.store(), app.defaults(), app.vault.clock, [this] { return app.lock.isLocked(); },
            []() -> std::unique_ptr<OneShotTimer> { return std::make_unique<FakeOneShotTimer>(); },
            app.vault.dataDirectory(), arguments});
        app.services.cloudSync = sync.get();
        app.services.cloudAccount = account.get();
        app.unlock();
        model = std::make_unique<SettingsModel>(app.services);
    }
    ~Computer()
    {
        model.reset();
        sync.reset();
        account.reset();
        container.reset();
    }

    Kind status() const { return sync->status().kind; }
    // Starts sync and waits until its bring-up and first pass are over.
    bool startAndSettle()
    {
        sync->start();
        // The bring-up shows idle for a moment before its first pass: settled is after a pass.
        return QTest::qWaitFor(
            [this] {
                const Kind now = status();
                return now == Kind::Off || now == Kind::NoAccount || now == Kind::Error
                    || (sync->lastSync() && now != Kind::Starting && now != Kind::Syncing);
            },
            kWait);
    }
    QString toast() const { return app.toaster.current().text + QLatin1Char('|') + app.toaster.current().icon; }
};

} // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CloudSim> m_sim;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<CloudSim>(m_dir->path());
    }
    void cleanup()
    {
        m_sim.reset();
        m_dir.reset();
    }

    void syncStatusText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<CloudSyncStatus>("status");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("expected");
        const QString setupVi = QStringLiteral("Đám mây của Rovudova đang được thiết lập — key vẫn an toàn trên máy này và sẽ "
                                               "tự đồng bộ khi sẵn sàng");
        const QString setupEn = QStringLiteral("Rovudova's cloud is being set up — your keys are safe on this computer and "
                                               "will sync by themselves when it is ready");
        struct Row {
            const char *name;
            CloudSyncStatus status;
            bool synced;
            QString vi;
            QString en;
        };
        const QList<Row> rows{
            {"off", CloudSyncStatus::off(), false, QStringLiteral("Đang tắt — chỉ lưu trên máy này"),
             QStringLiteral("Off — stored on this computer only")},
            {"starting", {Kind::Starting, 0, {}}, false, QStringLiteral("Đang đồng bộ…"), QStringLiteral("Syncing…")},
            {"syncing", {Kind::Syncing, 0, {}}, true, QStringLiteral("Đang đồng bộ…"), QStringLiteral("Syncing…")},
            {"idle never", {Kind::Idle, 0, {}}, false, QStringLiteral("Sẵn sàng"), QStringLiteral("Ready")},
            {"idle synced", {Kind::Idle, 0, {}}, true, QStringLiteral("Đã đồng bộ 5 phút trước"),
             QStringLiteral("Synced 5 minutes ago")},
            {"no account", {Kind::NoAccount, 0, {}}, false, QStringLiteral("Chưa đăng nhập đám mây"),
             QStringLiteral("Not signed in to the cloud")},
            {"waiting 3", CloudSyncStatus::waitingForKey(3), false, QStringLiteral("3 key chờ khoá đồng bộ của tài khoản"),
             QStringLiteral("3 keys waiting for the account's sync key")},
            {"schema", CloudSyncStatus::error(QStringLiteral("Save refused: not in the production schema yet")), false,
             setupVi, setupEn},
            {"new type", CloudSyncStatus::error(QStringLiteral("Cannot create new type Secret")), false, setupVi, setupEn},
            {"capitalised", CloudSyncStatus::error(QStringLiteral("Production Schema missing")), false,
             QStringLiteral("Lỗi: Production Schema missing"), QStringLiteral("Error: Production Schema missing")},
            {"other error", CloudSyncStatus::error(QStringLiteral("Mạng không truy cập được")), false,
             QStringLiteral("Lỗi: Mạng không truy cập được"), QStringLiteral("Error: Mạng không truy cập được")},
        };
        for (const Row &row : rows) {
            QTest::addRow("vi %s", row.name) << "vi" << "vi_VN" << row.status << row.synced << row.vi;
            QTest::addRow("en %s", row.name) << "en" << "en_US" << row.status << row.synced << row.en;
        }
        // The date follows the system's locale, not the chosen language.
        QTest::addRow("vi chosen, en_US system") << "vi" << "en_US" << CloudSyncStatus{Kind::Idle, 0, {}} << true
                                                 << QStringLiteral("Đã đồng bộ 5 minutes ago");
        QTest::addRow("en chosen, yesterday") << "en" << "en_US" << CloudSyncStatus{Kind::Idle, 0, {}} << true
                                              << QStringLiteral("Synced yesterday");
    }

    void syncStatusText()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(CloudSyncStatus, status);
        QFETCH(bool, synced);
        QFETCH(QString, expected);
        LanguageSwitcher switcher;
        switcher.activate(language);
        const QDateTime now(QDate(2026, 12, 16), QTime(15, 30), QTimeZone::systemTimeZone());
        const bool yesterday = QByteArray(QTest::currentDataTag()).contains("yesterday");
        const std::optional<QDateTime> last =
            synced ? std::optional(yesterday ? now.addDays(-1) : now.addSecs(-300)) : std::nullopt;
        QCOMPARE(SettingsModel::syncStatusText(status, last, now, locale), expected);
    }

    void segmentTitles()
    {
        QCOMPARE(SettingsModel::autoLockTitle(0), QStringLiteral("Ngay"));
        QCOMPARE(SettingsModel::autoLockTitle(60), QStringLiteral("1 phút"));
        QCOMPARE(SettingsModel::autoLockTitle(900), QStringLiteral("15 phút"));
        QCOMPARE(SettingsModel::clipboardTitle(120), QStringLiteral("120 giây"));
        LanguageSwitcher switcher;
        switcher.activate(QStringLiteral("en"));
        QCOMPARE(SettingsModel::autoLockTitle(0), QStringLiteral("Now"));
        QCOMPARE(SettingsModel::autoLockTitle(300), QStringLiteral("5 min"));
        QCOMPARE(SettingsModel::clipboardTitle(30), QStringLiteral("30 s"));
    }

    // Every setting reads as stored, its default while missing, and follows a change made
    // elsewhere; a value that is no option (120 s of auto-lock) stays as it is.
    void settingsAsStored()
    {
        AppFixture app;
        SettingsModel model(app.services);
        QCOMPARE(model.requireUnlock(), true);
        QCOMPARE(model.autoLockSeconds(), 60);
        QCOMPARE(model.clipboardSeconds(), 60);
        QCOMPARE(model.clearAfterQuickSave(), true);
        QCOMPARE(model.cloudSync(), true);
        QCOMPARE(model.theme(), QStringLiteral("system"));
        QCOMPARE(model.suggestFromClipboard(), true);
        QCOMPARE(model.watchDownloads(), true);
        QCOMPARE(model.scanEnabled(), true);
        QCOMPARE(model.hotKeyOn(), true);
        QCOMPARE(model.suggestSound(), true);
        QCOMPARE(model.language(), QStringLiteral("system"));
        QCOMPARE(model.lockTitle(), QStringLiteral("Khoá bằng mật khẩu máy tính"));
        QCOMPARE(model.autoLockTitles(), (QStringList{QStringLiteral("Ngay"), QStringLiteral("1 phút"),
                                                      QStringLiteral("5 phút"), QStringLiteral("15 phút")}));

        QSignalSpy autoLock(&model, &SettingsModel::autoLockSecondsChanged);
        QSignalSpy theme(&model, &SettingsModel::themeChanged);
        QSignalSpy clipboard(&model, &SettingsModel::clipboardSecondsChanged);
        app.defaults().setValue(QStringLiteral("autoLockSeconds"), 120);
        app.defaults().setValue(QStringLiteral("theme"), QStringLiteral("dark"));
        QCOMPARE(autoLock.size(), 1);
        QCOMPARE(theme.size(), 1);
        QCOMPARE(clipboard.size(), 0);
        QCOMPARE(model.autoLockSeconds(), 120);
        QVERIFY(!SettingsModel::autoLockOptions().contains(120));
        QCOMPARE(model.theme(), QStringLiteral("dark"));
        // Stays until a choice.
        SettingsModel again(app.services);
        QCOMPARE(again.autoLockSeconds(), 120);
        again.setAutoLockSeconds(0);
        QCOMPARE(app.defaults().intOrDefault(QStringLiteral("autoLockSeconds"), -1), 0);
        QCOMPARE(model.autoLockSeconds(), 0);
    }

    // "Khoá bằng…" and "Xoá clipboard sau khi lưu" only store: the lock stays open and sync
    // is not touched; the clipboard delay is stored as chosen.
    void storeOnlySwitches()
    {
        Computer computer(*m_sim);
        QVERIFY(computer.startAndSettle());
        QCOMPARE(computer.status(), Kind::Idle);
        computer.app.defaults().setValue(QStringLiteral("requireUnlock"), false);
        QSignalSpy syncSpy(computer.sync.get(), &CloudSync::statusChanged);
        computer.model->setRequireUnlock(true);
        QCOMPARE(computer.app.defaults().boolOrDefault(QStringLiteral("requireUnlock"), false), true);
        QVERIFY(!computer.app.lock.isLocked());
        computer.model->setClearAfterQuickSave(false);
        QCOMPARE(computer.app.defaults().boolOrDefault(QStringLiteral("clearAfterQuickSave"), true), false);
        QCOMPARE(computer.model->clearAfterQuickSave(), false);
        computer.model->setClipboardSeconds(30);
        QCOMPARE(computer.app.defaults().intOrDefault(QStringLiteral("clipboardSeconds"), 0), 30);
        QCOMPARE(syncSpy.size(), 0);
        QCOMPARE(computer.status(), Kind::Idle);
    }

    // The cloud switch stores first and then stops or starts sync, which reads the new value
    // (start() does nothing while it is off). Neither the value shown when the screen appears
    // nor a change of the key elsewhere calls anything.
    void cloudSwitch()
    {
        Computer computer(*m_sim);
        QVERIFY(computer.startAndSettle());
        QCOMPARE(computer.status(), Kind::Idle);

        computer.model->setCloudSync(false);
        QCOMPARE(computer.app.defaults().boolOrDefault(QStringLiteral("iCloudSync"), true), false);
        QCOMPARE(computer.status(), Kind::Off);
        QCOMPARE(computer.model->syncStatusText(), QStringLiteral("Đang tắt — chỉ lưu trên máy này"));
        QVERIFY(!computer.model->resyncEnabled());

        computer.model->setCloudSync(true);
        QCOMPARE(computer.app.defaults().boolOrDefault(QStringLiteral("iCloudSync"), false), true);
        QCOMPARE(computer.status(), Kind::Starting);
        QCOMPARE(computer.model->syncStatusText(), QStringLiteral("Đang đồng bộ…"));
        QTRY_COMPARE_WITH_TIMEOUT(computer.status(), Kind::Idle, kWait);
        QVERIFY(computer.sync->lastSync());
        QVERIFY(computer.model->syncStatusText().startsWith(QStringLiteral("Đã đồng bộ ")));

        // Another party turns the key off: the switch redraws, sync keeps running.
        QSignalSpy shown(computer.model.get(), &SettingsModel::cloudSyncChanged);
        computer.app.defaults().setValue(QStringLiteral("iCloudSync"), false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(computer.model->cloudSync(), false);
        QCOMPARE(computer.status(), Kind::Idle);
        // A screen appearing with the key off stops nothing either.
        SettingsModel appeared(computer.app.services);
        QCOMPARE(appeared.cloudSync(), false);
        QCOMPARE(computer.status(), Kind::Idle);
    }

    // "Đồng bộ lại" is enabled with the switch on unless there is no account; "-noSync" keeps
    // sync off with the switch on, and the button enabled.
    void resyncEnabled_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<bool>("noSync");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("running") << true << false << false << int(Kind::Idle) << true;
        QTest::newRow("switch off") << false << false << false << int(Kind::Off) << false;
        QTest::newRow("no account") << true << true << false << int(Kind::NoAccount) << false;
        QTest::newRow("-noSync") << true << false << true << int(Kind::Off) << true;
    }

    void resyncEnabled()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, signedOut);
        QFETCH(bool, noSync);
        QFETCH(int, status);
        QFETCH(bool, enabled);
        Computer computer(*m_sim, noSync ? QStringList{QStringLiteral("-noSync")} : QStringList{});
        computer.app.defaults().setValue(QStringLiteral("iCloudSync"), switchOn);
        if (signedOut) {
            // Bound first, then signed out with the tool.
            wait(computer.account->ensureAccount());
            m_sim->admin().signOut(computer.deviceID);
        }
        QVERIFY(computer.startAndSettle());
        QCOMPARE(int(computer.status()), status);
        QCOMPARE(computer.model->resyncEnabled(), enabled);
        QCOMPARE(computer.model->testState().value(QStringLiteral("resync")).toMap().value(QStringLiteral("enabled")).toBool(),
                 enabled);
    }

    // The toast follows the end of the re-upload; when nothing could be sent (no engine, as
    // with "-noSync") it says so instead of claiming every key went up.
    void resyncToast()
    {
        {
            Computer computer(*m_sim);
            computer.app.store().add(makeSecret(QStringLiteral("OpenAI")));
            computer.app.store().add(makeSecret(QStringLiteral("Stripe")));
            QVERIFY(computer.startAndSettle());
            QCOMPARE(computer.status(), Kind::Idle);
            wait(computer.model->resyncTask());
            QCOMPARE(computer.toast(), QStringLiteral("Đã đẩy lại toàn bộ key lên đám mây|checkmark.circle.fill"));
            QCOMPARE(computer.status(), Kind::Idle);
        }
        Computer offline(*m_sim, {QStringLiteral("-noSync")});
        QVERIFY(offline.startAndSettle());
        QVERIFY(offline.model->resyncEnabled());
        wait(offline.model->resyncTask());
        QCOMPARE(offline.toast(),
                 QStringLiteral("Chưa đẩy key nào — đồng bộ đám mây chưa chạy|exclamationmark.triangle.fill"));
    }

    // The account row on two computers of one account: the first holds the key and makes a
    // code (after the user proved who they are); the second waits, refuses a wrong code and
    // takes the right one typed loosely; a computer signed out with the tool says so.
    void accountAndRecoveryCode()
    {
        Computer first(*m_sim);
        first.app.store().add(makeSecret(QStringLiteral("OpenAI")));
        QVERIFY(first.startAndSettle());
        QCOMPARE(first.status(), Kind::Idle);
        QCOMPARE(first.model->accountTitle(), QStringLiteral("Anna Nguyen"));
        QCOMPARE(first.model->accountDetail(), QStringLiteral("Khoá đồng bộ sẵn sàng trên máy này"));
        QCOMPARE(first.model->accountAction(), QStringLiteral("makeCode"));

        // Refused: no sheet, no escrow.
        first.app.authenticator.setAnswer(false);
        wait(first.model->makeRecoveryCodeTask());
        QCOMPARE(first.app.authenticator.reasons().size(), 1);
        QVERIFY(!first.model->codeShown());
        QVERIFY(!wait(first.container->escrow()));

        first.app.authenticator.setAnswer(true);
        wait(first.model->makeRecoveryCodeTask());
        QVERIFY(first.model->codeShown());
        const QStringList groups = first.model->codeGroups();
        QCOMPARE(groups.size(), 6);
        for (const QString &group : groups)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-HJKMNP-TV-Z]{4}$")).match(group).hasMatch(), qPrintable(group));
        QVERIFY(wait(first.container->escrow()));
        // Never in the test host's state.
        const QByteArray state = QJsonDocument(QJsonObject::fromVariantMap(first.model->testState())).toJson();
        for (const QString &group : groups)
            QVERIFY(!state.contains(group.toUtf8()));
        first.model->closeCode();
        QVERIFY(!first.model->codeShown());
        QVERIFY(first.model->codeGroups().isEmpty());

        Computer second(*m_sim);
        QVERIFY(second.startAndSettle());
        QCOMPARE(second.status(), Kind::WaitingForKey);
        QCOMPARE(second.model->accountTitle(), QStringLiteral("Anna Nguyen"));
        QCOMPARE(second.model->accountDetail(), QStringLiteral("Máy này chờ mã khôi phục từ máy đang đồng bộ tài khoản"));
        QCOMPARE(second.model->accountAction(), QStringLiteral("enterCode"));
        second.model->openCodeEntry();
        QVERIFY(second.model->entryShown());

        // A wrong code (a valid shape with one character changed).
        QString wrong = groups.join(QString());
        wrong[0] = wrong[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        wait(second.model->enterCodeTask(wrong));
        QVERIFY(second.model->entryShown());
        QCOMPARE(second.model->entryError(), QStringLiteral("Mã khôi phục không đúng"));
        QCOMPARE(second.account->keyState(), CloudAccount::KeyState::waitingForCode);

        // Lower case with spaces.
        wait(second.model->enterCodeTask(groups.join(QLatin1Char(' ')).toLower()));
        QVERIFY(!second.model->entryShown());
        QVERIFY(second.model->entryError().isEmpty());
        QCOMPARE(second.model->accountDetail(), QStringLiteral("Khoá đồng bộ sẵn sàng trên máy này"));
        QCOMPARE(second.model->accountAction(), QStringLiteral("makeCode"));

        // Signed out with the tool, at the next start.
        m_sim->admin().signOut(second.deviceID);
        second.sync->stop();
        QVERIFY(second.startAndSettle());
        QCOMPARE(second.status(), Kind::NoAccount);
        QTRY_COMPARE_WITH_TIMEOUT(second.model->accountTitle(), QStringLiteral("Chưa đăng nhập đám mây"), kWait);
        QCOMPARE(second.model->syncStatusText(), QStringLiteral("Chưa đăng nhập đám mây"));
        QVERIFY(!second.model->resyncEnabled());
        QCOMPARE(second.model->accountAction(), QString());
    }
};

QTEST_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
