#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Authenticator;
struct AuthRequest;
class Clock;
class QGuiApplication;
class UserDefaults;

// Whether the vault may be shown and handed out. Holds one flag and the moment the application
// last left the foreground; it locks after a delay away and unlocks once the user proved who
// they are. It never counts time itself: it compares two instants when the application comes
// back. What locking means for the vault (dropping the decrypted contents, loading them again)
// belongs to whoever observes isLockedChanged; bindVaultStore() is that wiring.
//
// Settings, read at every use: "requireUnlock" (bool, true) and "autoLockSeconds" (int, 60;
// 0 locks the moment the application leaves the foreground). Main thread only.
class AppLock final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked WRITE setLocked NOTIFY isLockedChanged)
    // Invalid while the application is in the foreground or has not left it yet.
    Q_PROPERTY(QDateTime backgroundedAt READ backgroundedAtOrInvalid NOTIFY backgroundedAtChanged)
public:
    static constexpr const char *requireUnlockKey = "requireUnlock";
    static constexpr const char *autoLockSecondsKey = "autoLockSeconds";
    static constexpr bool requireUnlockDefault = true;
    static constexpr qint64 autoLockSecondsDefault = 60;

    // Starts locked unless "requireUnlock" reads false. The collaborators must outlive the lock.
    AppLock(UserDefaults &defaults, const Clock &clock, Authenticator &authenticator, QObject *parent = nullptr);

    bool isLocked() const { return m_isLocked; }
    // Written directly by whoever decides; notifies only on a real change.
    void setLocked(bool locked);
    std::optional<QDateTime> backgroundedAt() const { return m_backgroundedAt; }

    // The lock-now actions (menu, sidebar, keyboard): lock, unless locking is switched off.
    Q_INVOKABLE void lockNow();

    void didEnterBackground();
    void didBecomeActive();

    // Each reason the application is away from the user, on its own: the time away runs from
    // the first that begins (didEnterBackground) until the last one ends (didBecomeActive).
    enum class Away : unsigned {
        // Another application has the focus, or the window is minimised.
        inactive = 1,
        // The main window was closed; the application lives on behind its tray icon.
        windowClosed = 2,
        // The desktop locked the screen or started its screen saver.
        screenLocked = 4,
        // The computer is going to sleep.
        asleep = 8,
    };
    void setAway(Away reason, bool away);
    bool isAway() const { return m_away != 0; }
    // The user brought the window forward by one of the application's own routes (the tray, a
    // link, a later start, the hot key, a notification): the time away is judged at once,
    // before the window shows anything, even where the desktop keeps the focus from it. The
    // user is at an unlocked, awake desktop; the window is there. Still without the focus,
    // the application is away again from now on.
    void cameBack();
    // Maps the application's state: leaving "active" is going away (`inactive`), coming back
    // to it ends that reason. Changes between the inactive states are no trip at all.
    void setApplicationState(Qt::ApplicationState state);
    // Follows `app`'s state changes from now on.
    void followApplicationState(QGuiApplication &app);

    // Asks the user to prove who they are and opens the vault when they do; does nothing while
    // unlocked. A refusal leaves the lock as it was, without a message.
    QCoro::Task<> unlock();
    // True only when the user proved who they are. When the computer cannot authenticate its
    // user at all, false at once and nobody is asked: nothing opens without a proof.
    QCoro::Task<bool> authenticate(QString reason);
    // The same, with the lines that say what will be allowed under the reason.
    QCoro::Task<bool> authenticate(AuthRequest request);
    // The same; `asking` is told just before the user is asked, never when nobody can be.
    // Whether the user can be asked starts the PAM stack on this thread: a caller that must
    // know learns it here, in the one question, instead of asking canAuthenticate() first.
    QCoro::Task<bool> authenticate(AuthRequest request, std::function<void()> asking);
    // Whether the computer can authenticate its user. Callers that hand a value to another
    // program refuse without a prompt when this is false.
    Q_INVOKABLE bool canAuthenticate() const;

    // The name of the proof the user is asked for, for labels, and its symbol.
    Q_INVOKABLE QString biometryName() const;
    Q_INVOKABLE QString biometrySymbol() const;

    // Awaited by unlock() between the proof and opening the lock: what opening needs that can
    // be made away from the main thread, which keeps drawing meanwhile. One at a time.
    void setOpening(std::function<QCoro::Task<>()> opening) { m_opening = std::move(opening); }

    // The vault store follows the lock: locking drops the decrypted vault from memory (the
    // store keeps its key), unlocking loads it again; the key is read while the user is asked,
    // the vault read and decrypted on the store's worker once they proved who they are.
    // `store` needs unload(), load(), readKeyAhead() and openAhead().
    template <typename Store>
    QMetaObject::Connection bindVaultStore(Store &store)
    {
        setOpening([&store] { return store.openAhead(); });
        connect(this, &AppLock::unlockAsked, &store, [&store] { store.readKeyAhead(); });
        return connect(this, &AppLock::isLockedChanged, &store, [&store](bool locked) {
            if (locked)
                store.unload();
            else
                store.load();
        });
    }

Q_SIGNALS:
    void isLockedChanged(bool isLocked);
    // unlock() is about to ask the user: what opening needs can be fetched while they answer.
    void unlockAsked();
    void backgroundedAtChanged();

private:
    bool requireUnlock() const;
    qint64 autoLockSeconds() const;
    void setBackgroundedAt(std::optional<QDateTime> at);
    QDateTime backgroundedAtOrInvalid() const { return m_backgroundedAt.value_or(QDateTime()); }

    UserDefaults &m_defaults;
    const Clock &m_clock;
    Authenticator &m_authenticator;
    std::function<QCoro::Task<>()> m_opening;
    bool m_isLocked = true;
    std::optional<QDateTime> m_backgroundedAt;
    // The reasons (Away) that hold now. Not active until the application says so; starting is
    // no trip, so no time away is counted for it.
    unsigned m_away = unsigned(Away::inactive);
};
