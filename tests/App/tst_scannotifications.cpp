// The scan's notifications on a private session bus, against the fake notification server:
// their texts in both languages, their sounds, the user info kept here, the identifiers, and
// a click on either landing on the Safety tab.

#include "../Platform/FakeNotificationServer.h"
#include "../Platform/TestSessionBus.h"
#include "App/NotificationHandler.h"
#include "AppFixture.h"
#include "Core/AppLanguage.h"
#include "Model/Fingerprint.h"
#include "Platform/Notifications/DBusNotificationCenter.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Scanner/ScanNotifications.h"
#include "Suggestions/SuggestionPanel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Note = FakeNotificationServer::Note;

namespace {

const QString exposureBody = QStringLiteral(" xuất hiện trong lịch sử AI agent / shell. Mở Rovudova để rotate.");
const QString unknownBody = QStringLiteral(" key/token nằm trong lịch sử AI agent. Lưu vào Rovudova và rotate để an toàn.");

} // namespace

class TestScanNotifications : public QObject {
    Q_OBJECT

private:
    TestSessionBus m_bus;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<DBusNotificationCenter> m_center;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSystemSounds m_sounds;

    ScanNotifications::Services services() { return {*m_center, m_sounds, *m_defaults}; }

    // The user info is the application's: nothing of it is in what the server got.
    static void verifyNothingOfTheUserInfoSent(const Note &note)
    {
        QStringList sent = QStringList{note.summary, note.body} + note.actions + note.hints.keys();
        for (const QVariant &hint : note.hints)
            sent.append(hint.toString());
        for (const QString &text : sent)
            QVERIFY2(!text.contains(QLatin1String("safety")) && !text.contains(QLatin1String("open")), qPrintable(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString why;
        QVERIFY2(m_bus.start(&why), qPrintable(why));
        m_center = std::make_unique<DBusNotificationCenter>(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client")));
    }

    void init()
    {
        m_sounds.played.clear();
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings-%1.json").arg(QTest::currentTestFunction())));
        m_server = std::make_unique<FakeNotificationServer>();
        m_server->capabilities = QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
        QVERIFY2(m_server->start(m_bus.address()), qPrintable(m_server->error()));
    }

    // A post is not awaited by the scan, so one may still wait for its answer when a test
    // ends: the centre lives as long as the whole test case, and what a server showed is gone
    // from it before the next server starts.
    void cleanup()
    {
        QList<quint32> shown;
        for (const Note &note : m_server->notes())
            shown.append(note.id);
        m_server.reset();
        for (const quint32 id : std::as_const(shown))
            QTRY_VERIFY(!m_center->userInfo(id).has_value());
        m_defaults.reset();
    }

    void cleanupTestCase()
    {
        m_center.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    void exposure_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("listed");
        QTest::newRow("one") << QStringList{QStringLiteral("OpenAI")} << QStringLiteral("OpenAI");
        QTest::newRow("two") << QStringList{QStringLiteral("OpenAI"), QStringLiteral("Stripe")} << QStringLiteral("OpenAI, Stripe");
        QTest::newRow("five, only the first three")
            << QStringList{QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("C")}
            << QStringLiteral("E, B, D");
    }

    // The title, the names part, the standard sound, the user info kept here only.
    void exposure()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, listed);
        ScanNotifications::postExposureNotification(services(), names);
        QTRY_COMPARE(m_server->notes().size(), 1);
        const Note note = m_server->notes().first();
        QCOMPARE(note.summary, QStringLiteral("Key bị lộ — cần rotate"));
        QCOMPARE(note.body, listed + exposureBody);
        QCOMPARE(note.replacesId, 0u);
        QCOMPARE(note.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
        QVERIFY(!note.hints.contains(QStringLiteral("suppress-sound")));
        verifyNothingOfTheUserInfoSent(note);
        QTRY_COMPARE(m_center->userInfo(note.id), (QVariantMap{{QStringLiteral("open"), QStringLiteral("safety")}}));
    }

    // The same text for one key and for many; no sound of any kind.
    void unsavedKeys()
    {
        ScanNotifications::postUnsavedKeysNotification(services(), 2);
        QTRY_COMPARE(m_server->notes().size(), 1);
        const Note note = m_server->notes().first();
        QCOMPARE(note.summary, QStringLiteral("Tìm thấy key chưa lưu"));
        QCOMPARE(note.body, QStringLiteral("2") + unknownBody);
        QCOMPARE(note.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        QVERIFY(!note.hints.contains(QStringLiteral("sound-name")));
        verifyNothingOfTheUserInfoSent(note);
        QTRY_COMPARE(m_center->userInfo(note.id), (QVariantMap{{QStringLiteral("open"), QStringLiteral("safety")}}));
        QVERIFY(m_sounds.played.isEmpty());
    }

    void alarm_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QStringList>("played");
        const QStringList sosumi{QStringLiteral("Sosumi")};
        QTest::newRow("unset") << QVariant() << sosumi;
        QTest::newRow("on") << QVariant(true) << sosumi;
        QTest::newRow("off") << QVariant(false) << QStringList();
    }

    // "Sosumi" follows the setting; the notification's own sound does not.
    void alarm()
    {
        QFETCH(QVariant, setting);
        QFETCH(QStringList, played);
        if (setting.isValid())
            QVERIFY(m_defaults->setValue(QString::fromLatin1(ScanNotifications::soundKey), setting));
        ScanNotifications::postExposureNotification(services(), {QStringLiteral("OpenAI")});
        QCOMPARE(m_sounds.played, played);
        QTRY_COMPARE(m_server->notes().size(), 1);
        QCOMPARE(m_server->notes().first().hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    }

    // The alarm is the application's own: it sounds with no server on the bus.
    void alarmWithoutAServer()
    {
        m_server->stop();
        ScanNotifications::postExposureNotification(services(), {QStringLiteral("OpenAI")});
        QCOMPARE(m_sounds.played, QStringList{QStringLiteral("Sosumi")});
        m_sounds.available.clear();
        ScanNotifications::postExposureNotification(services(), {QStringLiteral("OpenAI")});
        QCOMPARE(m_sounds.played, QStringList{QStringLiteral("Sosumi")});
    }

    // Two runs: two notifications, the first left in place, and two identifiers of their own.
    void twoRunsReplaceNothing()
    {
        for (int run = 0; run < 2; ++run) {
            ScanNotifications::postExposureNotification(services(), {QStringLiteral("OpenAI")});
            ScanNotifications::postUnsavedKeysNotification(services(), 1);
        }
        QTRY_COMPARE(m_server->notes().size(), 4);
        QSet<quint32> ids;
        for (const Note &note : m_server->notes()) {
            QCOMPARE(note.replacesId, 0u);
            ids.insert(note.id);
        }
        QCOMPARE(ids.size(), 4);

        const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        const ScanNotifications::Notice first = ScanNotifications::exposureNotice({QStringLiteral("a")});
        const ScanNotifications::Notice second = ScanNotifications::exposureNotice({QStringLiteral("a")});
        const ScanNotifications::Notice unknown = ScanNotifications::unsavedKeysNotice(1);
        QVERIFY(first.identifier.startsWith(QLatin1String("exposure-")));
        QVERIFY(unknown.identifier.startsWith(QLatin1String("unknown-")));
        QVERIFY2(uuid.match(first.identifier.mid(9)).hasMatch(), qPrintable(first.identifier));
        QVERIFY2(uuid.match(unknown.identifier.mid(8)).hasMatch(), qPrintable(unknown.identifier));
        QVERIFY(first.identifier != second.identifier);
        QCOMPARE(first.request, second.request);
    }

    // With English chosen both notifications come from the English table.
    void english()
    {
        LanguageSwitcher language;
        language.activate(QStringLiteral("en"));
        ScanNotifications::postExposureNotification(services(), {QStringLiteral("OpenAI"), QStringLiteral("Stripe")});
        ScanNotifications::postUnsavedKeysNotification(services(), 12);
        QTRY_COMPARE(m_server->notes().size(), 2);
        const Note exposure = m_server->notes().at(0);
        const Note unknown = m_server->notes().at(1);
        QCOMPARE(exposure.summary, QStringLiteral("Key exposed — rotate it"));
        QCOMPARE(exposure.body, QStringLiteral("OpenAI, Stripe appeared in an AI agent / shell history. Open Rovudova to rotate."));
        QCOMPARE(unknown.summary, QStringLiteral("Unsaved keys found"));
        QCOMPARE(unknown.body, QStringLiteral("12 keys/tokens are in an AI agent history. Save them in Rovudova and rotate them to stay safe."));
    }

    // A click on either, on the body: the window forward, the panel hidden, the Safety tab.
    void clickOpensSafety_data()
    {
        QTest::addColumn<bool>("exposure");
        QTest::newRow("exposure") << true;
        QTest::newRow("unsaved keys") << false;
    }

    void clickOpensSafety()
    {
        QFETCH(bool, exposure);
        AppFixture app;
        app.windows.hasWindow = true;
        app.unlock();
        FakeSystemSounds sounds;
        SuggestionPanel panel(SuggestionPanel::Services{app.defaults(), sounds}, std::make_unique<FakeOneShotTimer>());
        app.store().suggest(Detection::detect(QStringLiteral("sk-proj-scanNotifyValue0123456789abcdefghij")), SecretSuggestion::Clipboard{});
        QCOMPARE(app.store().queries().suggestions().size(), 1);
        panel.showSuggestion(app.store().queries().suggestions().first(), 1);
        QVERIFY(panel.isVisible());
        NotificationHandler handler(NotificationHandler::Services{app.router, app.store().queries(), panel});
        handler.attach(*m_center);

        if (exposure)
            ScanNotifications::postExposureNotification(services(), {QStringLiteral("OpenAI")});
        else
            ScanNotifications::postUnsavedKeysNotification(services(), 3);
        QTRY_COMPARE(m_server->notes().size(), 1);
        const quint32 id = m_server->notes().first().id;
        // The server has it before its answer reaches us: the click waits for the answer.
        QTRY_VERIFY(m_center->userInfo(id).has_value());
        QVERIFY(m_server->invokeAction(id, QStringLiteral("default")));
        QTRY_VERIFY(app.windows.log.contains(QLatin1String("raise")));
        QVERIFY(!panel.isVisible());
        QVERIFY(app.router.openTab().has_value());
        QCOMPARE(CYTabs::rawValue(*app.router.openTab()), QStringLiteral("safety"));
        QVERIFY(!app.router.quickSave().has_value());
    }
};

QTEST_MAIN(TestScanNotifications)
#include "tst_scannotifications.moc"
