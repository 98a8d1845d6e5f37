// The desktop notifications end to end on a private session bus, against the fake
// notification server: what a post sends, the user info kept here, where a click leads, the
// signals that do not count, and a desktop without a server.

#include "../Platform/FakeNotificationServer.h"
#include "../Platform/TestSessionBus.h"
#include "App/AppNotifications.h"
#include "App/NotificationHandler.h"
#include "App/Startup.h"
#include "AppFixture.h"
#include "Model/Fingerprint.h"
#include "Platform/Notifications/DBusNotificationCenter.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"

#include <QCoroTask>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

using Note = FakeNotificationServer::Note;

namespace {

const QString fakeKey = QStringLiteral("sk-proj-notifyValue0123456789abcdefghijkl");

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

private:
    TestSessionBus m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<DBusNotificationCenter> m_center;

    // Posts and waits for the server to have it.
    quint32 post(NotificationRequest request)
    {
        const std::optional<quint32> id = QCoro::waitFor(m_center->post(std::move(request)));
        return id.value_or(0);
    }

    // Sends a signal as some other program on the bus would, and waits until the bus has
    // routed it, so that anything the server sends afterwards arrives after it.
    void forge(const char *name, const QVariantList &arguments)
    {
        QDBusConnection forger = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("forger"));
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QString::fromLatin1(name));
        signal.setArguments(arguments);
        QVERIFY(forger.send(signal));
        forger.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_bus.start(&why), qPrintable(why));
    }

    void init()
    {
        m_server = std::make_unique<FakeNotificationServer>();
        QVERIFY2(m_server->start(m_bus.address()), qPrintable(m_server->error()));
        m_center = std::make_unique<DBusNotificationCenter>(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client")));
    }

    void cleanup()
    {
        m_center.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_server.reset();
    }

    // A team notice: its texts, the application's icon and entry, the sound, a click target
    // but no user info in the call; two posts are two notifications; the toast only while
    // the application is active.
    void teamNotification()
    {
        Toaster toaster;
        AppNotifications::postTeamNotification(*m_center, toaster, false, QStringLiteral("Backend"),
                                               QStringLiteral("_owner/team-1"), QStringLiteral("<b>3 keys</b> & more"));
        QTRY_COMPARE(m_server->notes().size(), 1);
        QVERIFY(!toaster.isShowing());
        const Note note = m_server->notes().first();
        QCOMPARE(note.appName, QStringLiteral("Rovudova"));
        QCOMPARE(note.replacesId, 0u);
        QCOMPARE(note.appIcon, QStringLiteral("com.zureriziv.rovudova"));
        QCOMPARE(note.summary, QStringLiteral("Nhóm Backend"));
        QCOMPARE(note.body, QStringLiteral("&lt;b&gt;3 keys&lt;/b&gt; &amp; more"));
        QCOMPARE(note.actions, (QStringList{QStringLiteral("default"), QString()}));
        QCOMPARE(note.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.zureriziv.rovudova"));
        QCOMPARE(note.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
        QVERIFY(!note.hints.contains(QStringLiteral("suppress-sound")));
        QVERIFY(!note.hints.contains(QStringLiteral("transient")));
        const QStringList sent = QStringList{note.summary, note.body} + note.actions + note.hints.keys();
        for (const QString &text : sent) {
            QVERIFY2(!text.contains(QLatin1String("teams")) && !text.contains(QLatin1String("team-1")), qPrintable(text));
        }
        for (const QVariant &hint : note.hints)
            QVERIFY(!hint.toString().contains(QLatin1String("team-1")));
        // The server records the call before its answer reaches the centre.
        QTRY_COMPARE(m_center->userInfo(note.id),
                     (QVariantMap{{QStringLiteral("open"), QStringLiteral("teams")}, {QStringLiteral("team"), QStringLiteral("_owner/team-1")}}));

        AppNotifications::postTeamNotification(*m_center, toaster, true, QStringLiteral("Backend"),
                                               QStringLiteral("_owner/team-1"), QStringLiteral("đã đổi"));
        QTRY_COMPARE(m_server->notes().size(), 2);
        QCOMPARE(m_server->notes().at(1).replacesId, 0u);
        QVERIFY(m_server->notes().at(1).id != note.id);
        QVERIFY(toaster.isShowing());
        QCOMPARE(toaster.current().text, QStringLiteral("Backend: đã đổi"));
        QCOMPARE(toaster.current().icon, QStringLiteral("person.2.fill"));
    }

    // What goes out depends on what the server says it can do; a category's buttons follow
    // its notifications; no sound when asked.
    void followsTheServersCapabilities_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("body");

        const QStringList saveActions{QStringLiteral("default"), QString(), QStringLiteral("SAVE_SUGGESTION"), QStringLiteral("Lưu ngay")};
        QTest::newRow("actions and markup, suggestion")
            << QStringList{QStringLiteral("actions"), QStringLiteral("body-markup")} << QStringLiteral("SUGGESTION")
            << saveActions << QStringLiteral("a &lt;key&gt;");
        QTest::newRow("no actions, no markup")
            << QStringList{QStringLiteral("body")} << QStringLiteral("SUGGESTION") << QStringList() << QStringLiteral("a <key>");
        QTest::newRow("unknown category")
            << QStringList{QStringLiteral("actions")} << QStringLiteral("OTHER")
            << QStringList{QStringLiteral("default"), QString()} << QStringLiteral("a <key>");
    }

    void followsTheServersCapabilities()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, category);
        QFETCH(QStringList, actions);
        QFETCH(QString, body);
        m_server->capabilities = capabilities;
        AppNotifications::registerCategories(*m_center);
        NotificationRequest request;
        request.summary = QStringLiteral("<i>Title</i>");
        request.body = QStringLiteral("a <key>");
        request.category = category;
        request.sound = NotificationSound::none;
        request.transient = true;
        QVERIFY(post(request) != 0);
        const Note note = m_server->notes().first();
        QCOMPARE(note.actions, actions);
        QCOMPARE(note.body, body);
        QCOMPARE(note.summary, QStringLiteral("<i>Title</i>"));
        QCOMPARE(note.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        QVERIFY(!note.hints.contains(QStringLiteral("sound-name")));
        QCOMPARE(note.hints.value(QStringLiteral("transient")).toBool(), true);
    }

    // A click, on the body or on "Lưu ngay", is routed by the user info alone.
    void clickRoutes_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("quickSave");
        QTest::addColumn<bool>("panelVisible");
        QTest::addColumn<QString>("openTab");

        const QString offered = shortFingerprint(fakeKey);
        const QString gone = QStringLiteral("0123456789abcdef");
        const QString safety = QStringLiteral("safety");
        for (const QString &action : {QStringLiteral("default"), QStringLiteral("SAVE_SUGGESTION")}) {
            const QByteArray on = " (" + action.toLatin1() + ')';
            QTest::newRow(("matching suggestion" + on).constData())
                << QVariantMap{{QStringLiteral("suggestion"), offered}, {QStringLiteral("open"), safety}} << action << true << true << QString();
            QTest::newRow(("no matching suggestion, safety" + on).constData())
                << QVariantMap{{QStringLiteral("suggestion"), gone}, {QStringLiteral("open"), safety}} << action << false << false << safety;
        }
        QTest::newRow("safety") << QVariantMap{{QStringLiteral("open"), safety}} << QStringLiteral("default") << false << false << safety;
        QTest::newRow("teams") << QVariantMap{{QStringLiteral("open"), QStringLiteral("teams")}, {QStringLiteral("team"), QStringLiteral("o/z")}}
                               << QStringLiteral("default") << false << true << QString();
        QTest::newRow("Safety") << QVariantMap{{QStringLiteral("open"), QStringLiteral("Safety")}} << QStringLiteral("default") << false << true << QString();
        QTest::newRow("suggestion not a text")
            << QVariantMap{{QStringLiteral("suggestion"), 7}, {QStringLiteral("open"), safety}} << QStringLiteral("default") << false << false << safety;
        QTest::newRow("nothing") << QVariantMap() << QStringLiteral("default") << false << true << QString();
    }

    void clickRoutes()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QString, action);
        QFETCH(bool, quickSave);
        QFETCH(bool, panelVisible);
        QFETCH(QString, openTab);

        AppFixture app;
        app.windows.hasWindow = true;
        app.unlock();
        app.store().suggest(Detection::detect(fakeKey), SecretSuggestion::Clipboard{});
        QCOMPARE(app.store().queries().suggestions().size(), 1);
        FakeSystemSounds sounds;
        SuggestionPanel panel(SuggestionPanel::Services{app.defaults(), sounds}, std::make_unique<FakeOneShotTimer>());
        panel.showSuggestion(app.store().queries().suggestions().first(), 1);
        QVERIFY(panel.isVisible());
        NotificationHandler handler(NotificationHandler::Services{app.router, app.store().queries(), panel});
        handler.attach(*m_center);
        handler.attach(*m_center);
        AppNotifications::registerCategories(*m_center);

        NotificationRequest request;
        request.summary = QStringLiteral("Rovudova");
        request.category = QString::fromLatin1(AppNotifications::suggestionCategory);
        request.userInfo = userInfo;
        const quint32 id = post(request);
        QVERIFY(id != 0);
        QVERIFY(m_server->invokeAction(id, action));
        QTRY_VERIFY(app.windows.log.contains(QLatin1String("raise")));
        QCOMPARE(app.windows.log, (QStringList{QStringLiteral("activate"), QStringLiteral("raise")}));
        QCOMPARE(app.router.quickSave().has_value(), quickSave);
        if (quickSave) {
            QVERIFY(app.router.quickSave()->suggestion.has_value());
            QCOMPARE(app.router.quickSave()->suggestion->detection.value, fakeKey);
        }
        QCOMPARE(panel.isVisible(), panelVisible);
        QCOMPARE(app.router.openTab() ? CYTabs::rawValue(*app.router.openTab()) : QString(), openTab);
    }

    // Anyone on the bus can send signals under the server's interface: only the server that
    // gave the id is heard.
    void forgedSignalsChangeNothing()
    {
        const quint32 id = post(NotificationRequest{QStringLiteral("Rovudova"), {}, {}, {{QStringLiteral("open"), QStringLiteral("safety")}}});
        const quint32 other = post(NotificationRequest{QStringLiteral("other")});
        QVERIFY(id != 0 && other != 0);
        QSignalSpy responses(m_center.get(), &NotificationCenter::responded);
        forge("ActionInvoked", {id, QStringLiteral("default")});
        forge("NotificationClosed", {id, 2u});
        QVERIFY(m_server->invokeAction(id, QStringLiteral("default")));
        // The server's signals arrive in order: once this one is in, so are the others.
        QVERIFY(m_server->closeNotification(other));
        QTRY_VERIFY(!m_center->userInfo(other).has_value());
        QCOMPARE(responses.size(), 1);
        QVERIFY(m_center->userInfo(id).has_value());
        QCOMPARE(responses.first().first().value<NotificationResponse>().userInfo.value(QStringLiteral("open")).toString(),
                 QStringLiteral("safety"));
    }

    void closedDropsTheUserInfo()
    {
        const quint32 first = post(NotificationRequest{QStringLiteral("a"), {}, {}, {{QStringLiteral("open"), QStringLiteral("safety")}}});
        const quint32 second = post(NotificationRequest{QStringLiteral("b"), {}, {}, {{QStringLiteral("open"), QStringLiteral("teams")}}});
        QVERIFY(first != 0 && second != 0 && first != second);
        QVERIFY(m_server->closeNotification(first));
        QTRY_VERIFY(!m_center->userInfo(first).has_value());
        QVERIFY(m_center->userInfo(second).has_value());
        // A click that still arrives for it has nothing to act on.
        QSignalSpy responses(m_center.get(), &NotificationCenter::responded);
        QVERIFY(m_server->invokeAction(first, QStringLiteral("default")));
        QVERIFY(m_server->invokeAction(second, QStringLiteral("default")));
        QTRY_COMPARE(responses.size(), 1);
        QCOMPARE(responses.first().first().value<NotificationResponse>().userInfo.value(QStringLiteral("open")).toString(),
                 QStringLiteral("teams"));
        // The server leaves: what it showed is gone.
        m_server->stop();
        QTRY_VERIFY(!m_center->userInfo(second).has_value());
    }

    // A post nobody waits for, whose centre goes before the server answers: it ends with
    // nothing, sends nothing more and touches no freed centre.
    void centreGoneBeforeTheAnswer()
    {
        QCoro::Task<std::optional<quint32>> early = m_center->post(NotificationRequest{QStringLiteral("early")});
        m_center.reset();
        QCOMPARE(QCoro::waitFor(std::move(early)), std::optional<quint32>());
        // A later call on the same connection answered: the server has had every message sent
        // on it before.
        DBusNotificationCenter later(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client")));
        QVERIFY(QCoro::waitFor(later.capabilities()).has_value());
        QCOMPARE(m_server->notes().size(), 0);
    }

    void withoutAServer()
    {
        NotificationStatus status(*m_center);
        QSignalSpy changed(&status, &NotificationStatus::deniedChanged);
        QCoro::waitFor(status.refresh());
        QCOMPARE(status.denied(), false);
        QCOMPARE(status.canOpenSettings(), false);

        m_server->stop();
        QCOMPARE(QCoro::waitFor(m_center->post(NotificationRequest{QStringLiteral("lost")})), std::optional<quint32>());
        QCOMPARE(QCoro::waitFor(m_center->capabilities()), std::optional<QStringList>());
        QCoro::waitFor(status.refresh());
        QCOMPARE(status.denied(), true);
        QCOMPARE(changed.size(), 1);
    }

    // The start-up's check finds no server: logged as not granted, the status says so, and
    // the start-up ends as usual.
    void startupGoesOnWithoutAServer()
    {
        m_server->stop();
        NotificationStatus status(*m_center);
        Startup startup;
        QStringList log;
        startup.setStep(Startup::Step::notificationCategories, [this, &log] {
            AppNotifications::registerCategories(*m_center);
            log.append(QStringLiteral("categories"));
        });
        startup.setAsyncStep(Startup::Step::notificationCheck,
                             [this, &status] { return AppNotifications::checkNotifications(*m_center, status); });
        startup.setStep(Startup::Step::diskMonitor, [&log] { log.append(QStringLiteral("disk")); });
        QTest::ignoreMessage(QtInfoMsg, "notifications granted=false status=1");
        QCoro::waitFor(startup.run());
        QCOMPARE(log, (QStringList{QStringLiteral("categories"), QStringLiteral("disk")}));
        QVERIFY(status.denied());
    }

    // A toast with no main window on screen reaches the desktop instead, silent and brief.
    void toastWithoutAWindow()
    {
        bool windowVisible = true;
        Toaster toaster;
        ToastNotifier notifier(toaster, *m_center, [&windowVisible] { return windowVisible; });
        toaster.show(QStringLiteral("Đã chép"), QStringLiteral("doc.on.doc"));
        windowVisible = false;
        toaster.show(QStringLiteral("Đã lưu key"), QStringLiteral("checkmark"));
        QTRY_COMPARE(m_server->notes().size(), 1);
        const Note note = m_server->notes().first();
        QCOMPARE(note.summary, QStringLiteral("Đã lưu key"));
        QCOMPARE(note.hints.value(QStringLiteral("transient")).toBool(), true);
        QCOMPARE(note.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        // A later call on the centre's connection answered: no second post was on its way.
        QVERIFY(QCoro::waitFor(m_center->capabilities()).has_value());
        QCOMPARE(m_server->notes().size(), 1);
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
