#include "Platform/Session/SessionWatcher.h"
#include "TestSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// logind's manager as far as the watcher asks it: the user's session.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public Q_SLOTS:
    QDBusObjectPath GetSession(const QString &id)
    {
        asked.append(id);
        return QDBusObjectPath(sessionPath);
    }

public:
    QStringList asked;
};

// A connection of its own on the private bus, optionally owning a well-known name; it sends
// signals as that name's owner, or as anybody.
struct Peer {
    QString name;
    QDBusConnection bus;

    Peer(const QString &address, const QString &connection, const QString &service = {})
        : name(connection)
        , bus(QDBusConnection::connectToBus(address, connection))
    {
        if (!service.isEmpty())
            bus.registerService(service);
    }
    ~Peer() { QDBusConnection::disconnectFromBus(name); }

    // Returns once the bus has handled everything sent before: it delivers in that order.
    void sync() { bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")); }

    void emitSignal(const QString &path, const QString &interface, const QString &member, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
        message.setArguments(arguments);
        bus.send(message);
    }
};

} // namespace

// The desktop's word on the screen lock and on sleep, from fakes of the screen saver and logind
// on a private bus that stands for both the session and the system bus.
class TestSessionWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_bus.start(&why), qPrintable(why));
    }

    void screenSaversAndLogindAreHeard();
    void onlyTheOwnersOfTheNamesAreHeard();

private:
    QDBusConnection connection(const QString &name) { return QDBusConnection::connectToBus(m_bus.address(), name); }
    TestSessionBus m_bus;
};

void TestSessionWatcher::screenSaversAndLogindAreHeard()
{
    Peer freedesktop(m_bus.address(), QStringLiteral("kde-saver"), QStringLiteral("org.freedesktop.ScreenSaver"));
    Peer gnome(m_bus.address(), QStringLiteral("gnome-saver"), QStringLiteral("org.gnome.ScreenSaver"));
    Peer logind(m_bus.address(), QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"));
    FakeLogin manager;
    QVERIFY(logind.bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));

    DBusSessionWatcher watcher(connection(QStringLiteral("watcher-session")), connection(QStringLiteral("watcher-system")));
    QSignalSpy found(&watcher, &DBusSessionWatcher::sessionFound);
    QVERIFY(found.wait());
    QCOMPARE(manager.asked, QStringList{QStringLiteral("auto")});
    QCOMPARE(watcher.sessionPath(), sessionPath);
    QSignalSpy locked(&watcher, &SessionWatcher::screenLockedChanged);
    QSignalSpy sleeping(&watcher, &SessionWatcher::sleepingChanged);

    // Each voice on its own, and the two together: locked while either says so.
    freedesktop.emitSignal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("ActiveChanged"), {true});
    QVERIFY(locked.wait());
    QCOMPARE(locked.takeFirst(), QVariantList{true});
    // The peers are connections of their own: the bus keeps no order between them unless each
    // has been heard before the next one speaks.
    logind.emitSignal(sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    logind.sync();
    freedesktop.emitSignal(QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("ActiveChanged"), {false});
    freedesktop.sync();
    logind.emitSignal(sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"));
    QVERIFY(locked.wait());
    QCOMPARE(locked.takeFirst(), QVariantList{false});
    QVERIFY(locked.isEmpty());
    gnome.emitSignal(QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
                     QStringLiteral("ActiveChanged"), {true});
    QVERIFY(locked.wait());
    QVERIFY(watcher.isScreenLocked());

    logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                      QStringLiteral("PrepareForSleep"), {true});
    QVERIFY(sleeping.wait());
    logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                      QStringLiteral("PrepareForSleep"), {false});
    QVERIFY(sleeping.wait());
    QCOMPARE(sleeping, (QList<QVariantList>{{true}, {false}}));
}

void TestSessionWatcher::onlyTheOwnersOfTheNamesAreHeard()
{
    Peer saver(m_bus.address(), QStringLiteral("saver2"), QStringLiteral("org.freedesktop.ScreenSaver"));
    Peer logind(m_bus.address(), QStringLiteral("logind2"), QStringLiteral("org.freedesktop.login1"));
    FakeLogin manager;
    QVERIFY(logind.bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
    Peer stranger(m_bus.address(), QStringLiteral("stranger"));
    DBusSessionWatcher watcher(connection(QStringLiteral("watcher2-session")), connection(QStringLiteral("watcher2-system")));
    QSignalSpy found(&watcher, &DBusSessionWatcher::sessionFound);
    QVERIFY(found.wait());
    QSignalSpy locked(&watcher, &SessionWatcher::screenLockedChanged);
    QSignalSpy sleeping(&watcher, &SessionWatcher::sleepingChanged);

    // Anybody may send signals of these forms; only the owners' count. The owner's signal
    // after the stranger's tells that the stranger's went by unheard.
    stranger.emitSignal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                        QStringLiteral("ActiveChanged"), {true});
    stranger.emitSignal(sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    stranger.emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                        QStringLiteral("PrepareForSleep"), {true});
    stranger.sync();
    logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                      QStringLiteral("PrepareForSleep"), {false});
    saver.emitSignal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                     QStringLiteral("ActiveChanged"), {true});
    QVERIFY(locked.wait());
    QCOMPARE(locked, QList<QVariantList>{{true}});
    QVERIFY(sleeping.isEmpty());
    QVERIFY(!watcher.isSleeping());
}

QTEST_GUILESS_MAIN(TestSessionWatcher)
#include "tst_sessionwatcher.moc"
