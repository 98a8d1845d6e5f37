#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// The main window's root: whether the lock screen or the main content shows, and the stored
// language, whose every change rebuilds the whole content so that each text is looked up
// again. Each new root view runs the launch task: the vault is loaded when the lock is open,
// then the application's start-up, which does its work once per process.
class AppRootModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool locked READ isLocked NOTIFY lockedChanged)
    // The stored "app.language" value, empty when none is stored.
    Q_PROPERTY(QString languageKey READ languageKey NOTIFY languageKeyChanged)
    Q_PROPERTY(bool launched READ isLaunched NOTIFY launchedChanged)
public:
    explicit AppRootModel(QObject *parent = nullptr);
    AppRootModel(AppServices &services, QObject *parent = nullptr);

    bool isLocked() const { return m_locked; }
    QString languageKey() const { return m_languageKey; }
    // True once this root view's launch task has finished.
    bool isLaunched() const { return m_launched; }

    // The launch task of this root view; the view starts it when it is shown.
    Q_INVOKABLE void launch();

Q_SIGNALS:
    void lockedChanged();
    void languageKeyChanged();
    void launchedChanged();

private:
    void settingChanged(const QString &key);

    AppServices &m_services;
    bool m_locked = false;
    QString m_languageKey;
    bool m_launched = false;
    bool m_launching = false;
};
