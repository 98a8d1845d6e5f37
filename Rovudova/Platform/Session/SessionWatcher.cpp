/*
 * Merges the desktop's D-Bus signals into two states, screen locked and sleeping, and emits a
 * change only when a state really flips. The base class holds the flags behind its setters; the
 * D-Bus class subscribes to the screen savers and to logind in its constructor, and its slots only
 * forward to those setters. The session's Lock and Unlock are connected later, when the
 * asynchronous GetSession reply brings the object path to followSession().
 */
#include "Platform/Session/SessionWatcher.h"

#include "Support/Logging.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

void SessionWatcher::setScreenSaverActive(bool active) { setScreenState(active, m_sessionLocked); }

void SessionWatcher::setSessionLocked(bool locked) { setScreenState(m_screenSaverActive, locked); }

void SessionWatcher::setScreenState(bool saver, bool session)
{
    // Compares the combined value, not the single flags: with the saver already active, a session
    // lock sets m_sessionLocked but emits nothing, and the unlocked change comes only once both
    // are false.
    const bool before = isScreenLocked();
    m_screenSaverActive = saver;
    m_sessionLocked = session;
    if (isScreenLocked() != before)
        Q_EMIT screenLockedChanged(isScreenLocked());
}

void SessionWatcher::setSleeping(bool sleeping)
{
    if (m_sleeping == sleeping)
        return;
    m_sleeping = sleeping;
    Q_EMIT sleepingChanged(sleeping);
}

DBusSessionWatcher::DBusSessionWatcher(QDBusConnection session, QDBusConnection system, QObject *parent)
    : SessionWatcher(parent)
    , m_session(std::move(session))
    , m_system(std::move(system))
{
    // Qt hears a signal of a connection made with a service name only from that name's owner.
    struct Saver {
        const char *service;
        const char *path;
        const char *interface;
    };
    // The first service is heard on both of its paths; if both report the same change, the second
    // finds the state unchanged and emits nothing.
    for (const Saver &saver : {Saver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
                               Saver{"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
                               Saver{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"}}) {
        if (m_session.isConnected())
            m_session.connect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                              QString::fromLatin1(saver.interface), QStringLiteral("ActiveChanged"), this,
                              SLOT(screenSaverActiveChanged(bool)));
    }
    // Without a system bus the screen saver connections above still work.
    if (!m_system.isConnected())
        return;
    const QString login = QString::fromLatin1(loginService);
    m_system.connect(login, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    QDBusMessage ask = QDBusMessage::createMethodCall(login, QStringLiteral("/org/freedesktop/login1"),
                                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                                      QStringLiteral("GetSession"));
    ask << QStringLiteral("auto");
    // Asynchronous, so construction does not wait for logind. The call watcher is a child of this
    // object, so the reply cannot reach the lambda after destruction.
    auto *call = new QDBusPendingCallWatcher(m_system.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // On an error sessionPath() stays empty and sessionFound() is not emitted, while the
        // PrepareForSleep connection remains.
        if (reply.isError()) {
            qCInfo(lcApp) << "no logind session to follow:" << reply.error().message();
            return;
        }
        followSession(reply.value().path());
    });
}

void DBusSessionWatcher::followSession(const QString &path)
{
    const QString login = QString::fromLatin1(loginService);
    const QString interface = QStringLiteral("org.freedesktop.login1.Session");
    m_system.connect(login, path, interface, QStringLiteral("Lock"), this, SLOT(sessionLockRequested()));
    m_system.connect(login, path, interface, QStringLiteral("Unlock"), this, SLOT(sessionUnlockRequested()));
    // Stored before the signal, so a receiver of sessionFound() can already read sessionPath().
    m_sessionPath = path;
    Q_EMIT sessionFound();
}

void DBusSessionWatcher::screenSaverActiveChanged(bool active) { setScreenSaverActive(active); }

void DBusSessionWatcher::sessionLockRequested() { setSessionLocked(true); }

void DBusSessionWatcher::sessionUnlockRequested() { setSessionLocked(false); }

void DBusSessionWatcher::prepareForSleep(bool start) { setSleeping(start); }
