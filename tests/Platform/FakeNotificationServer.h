#pragma once

// A notification server for tests (org.freedesktop.Notifications), on a bus connection of its
// own inside the test program: it records every Notify, answers GetCapabilities and
// GetServerInformation, and emits ActionInvoked and NotificationClosed when the test says.
// Start a private bus first (TestSessionBus), then:
//
//   FakeNotificationServer server;
//   QVERIFY2(server.start(bus.address()), qPrintable(server.error()));
//   ... the code under test posts on its own connection to the same bus ...
//   QTRY_COMPARE(server.notes().size(), 1);
//   server.invokeAction(server.notes().first().id, "default");
//
// Ids count from 1. The server answers while the test's event loop runs (QTRY_*, qWaitFor,
// or a QCoro task awaited with the loop turning); a blocking call from the test's main thread
// to it would never be answered. stop() leaves the bus; start() may follow again.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as the server received it.
    struct Note {
        quint32 id = 0;
        QString appName;
        quint32 replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        qint32 expireTimeout = 0;
        bool closed = false;
    };

    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
                             QStringLiteral("sound")};

    ~FakeNotificationServer() override { stop(); }

    bool start(const QString &busAddress, const QString &connectionName = QStringLiteral("fake-notification-server"))
    {
        m_name = connectionName;
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_name);
        if (!bus.isConnected())
            return fail(QStringLiteral("cannot connect to %1: %2").arg(busAddress, bus.lastError().message()));
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots))
            return fail(QStringLiteral("cannot register the object"));
        if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
            return fail(QStringLiteral("cannot own the name: %1").arg(bus.lastError().message()));
        m_running = true;
        return true;
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        QDBusConnection bus(m_name);
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(m_name);
    }

    QString error() const { return m_error; }
    // The server's unique name on the bus.
    QString uniqueName() const { return QDBusConnection(m_name).baseService(); }
    const QList<Note> &notes() const { return m_notes; }
    int getCapabilitiesCalls() const { return m_capabilityCalls; }

    // The user clicks the notification's body ("default") or one of its buttons.
    bool invokeAction(quint32 id, const QString &actionKey) { return emitSignal("ActionInvoked", {id, actionKey}); }
    // The notification goes away: 1 expired, 2 dismissed by the user, 3 closed by a call.
    bool closeNotification(quint32 id, quint32 reason = 2)
    {
        for (Note &note : m_notes) {
            if (note.id == id)
                note.closed = true;
        }
        return emitSignal("NotificationClosed", {id, reason});
    }

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        ++m_capabilityCalls;
        return capabilities;
    }

    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Rovudova tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notification-server");
    }

    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        Note note{++m_lastId, appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, false};
        m_notes.append(note);
        return note.id;
    }

    void CloseNotification(uint id) { closeNotification(id, 3); }

private:
    bool emitSignal(const char *name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QString::fromLatin1(name));
        signal.setArguments(arguments);
        return QDBusConnection(m_name).send(signal);
    }

    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    QString m_name;
    QString m_error;
    bool m_running = false;
    QList<Note> m_notes;
    quint32 m_lastId = 0;
    int m_capabilityCalls = 0;
};
