#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppLock;
struct AppServices;

// The lock screen's logic: one unlock attempt at a time, the automatic attempt once per
// appearance (unless the program was started with "-noAutoUnlock"), and whether the
// computer can authenticate its user at all. Opening the lock is AppLock's work; the window
// replaces the lock screen when it opens.
class LockViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // True while an attempt started here waits for the answer.
    Q_PROPERTY(bool trying READ isTrying NOTIFY tryingChanged)
    // Asked when the screen is made, again at every later appearance and after every attempt
    // that leaves it locked: nothing is cached.
    Q_PROPERTY(bool canAuthenticate READ canAuthenticate NOTIFY canAuthenticateChanged)
    Q_PROPERTY(QString biometryName READ biometryName CONSTANT)
    Q_PROPERTY(QString biometrySymbol READ biometrySymbol CONSTANT)
public:
    explicit LockViewModel(QObject *parent = nullptr);
    LockViewModel(AppServices &services, QObject *parent = nullptr);

    bool isTrying() const { return m_trying; }
    bool canAuthenticate() const { return m_canAuthenticate; }
    QString biometryName() const;
    QString biometrySymbol() const;

    // The button and Return. Nothing while an attempt is running.
    Q_INVOKABLE void unlock();
    // The screen came on: the automatic attempt, once for this appearance.
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void tryingChanged();
    void canAuthenticateChanged();

private:
    void attempt();
    void setTrying(bool trying);
    void refreshCanAuthenticate();

    AppServices &m_services;
    bool m_trying = false;
    bool m_canAuthenticate = true;
    bool m_appeared = false;
};
