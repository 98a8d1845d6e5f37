#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// What the desktop says of the user's session: the screen locked (or its saver running), and
// the computer going to sleep and waking again. Heard, never polled: each change is a signal.
class SessionWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isScreenLocked() const { return m_screenSaverActive || m_sessionLocked; }
    bool isSleeping() const { return m_sleeping; }

Q_SIGNALS:
    void screenLockedChanged(bool locked);
    void sleepingChanged(bool sleeping);

protected:
    // What each voice of the desktop said last; the screen is locked while either says so.
    void setScreenSaverActive(bool active);
    void setSessionLocked(bool locked);
    void setSleeping(bool sleeping);

private:
    void setScreenState(bool saver, bool session);

    bool m_screenSaverActive = false;
    bool m_sessionLocked = false;
    bool m_sleeping = false;
};

// The freedesktop forms, on the connections it is given. On the session bus, the screen
// saver's ActiveChanged(b): org.freedesktop.ScreenSaver (KDE, Xfce and others; at
// /org/freedesktop/ScreenSaver and /ScreenSaver) and org.gnome.ScreenSaver. On the system bus,
// logind: Lock and Unlock of the user's session (GetSession("auto"): this process's session,
// else the user's graphical one) and PrepareForSleep(b) of its manager. A signal is heard only
// from the owner of the name it belongs to: anybody else on a bus may send one of that form.
// Where a bus or a service is missing, nothing is heard from it.
class DBusSessionWatcher final : public SessionWatcher {
    Q_OBJECT
public:
    static constexpr const char *loginService = "org.freedesktop.login1";

    DBusSessionWatcher(QDBusConnection session, QDBusConnection system, QObject *parent = nullptr);

    // The logind session object followed, once known; empty before.
    QString sessionPath() const { return m_sessionPath; }

Q_SIGNALS:
    // The session object is known and its signals are followed.
    void sessionFound();

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void sessionLockRequested();
    void sessionUnlockRequested();
    void prepareForSleep(bool start);

private:
    void followSession(const QString &path);

    QDBusConnection m_session;
    QDBusConnection m_system;
    QString m_sessionPath;
};
