#pragma once

#include <QObject>
#include <QQuickItem>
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
    // Whether the main content is built behind the lock screen, hidden and with the vault's
    // models empty, so that an unlock only fills them: from the first frame the lock screen
    // drew covering the window (coverDrawn) until the next lock.
    Q_PROPERTY(bool prebuild READ prebuild NOTIFY prebuildChanged)
public:
    explicit AppRootModel(QObject *parent = nullptr);
    AppRootModel(AppServices &services, QObject *parent = nullptr);

    bool isLocked() const { return m_locked; }
    QString languageKey() const { return m_languageKey; }
    // True once this root view's launch task has finished.
    bool isLaunched() const { return m_launched; }

    bool prebuild() const { return m_prebuild; }

    // The launch task of this root view; the view starts it when it is shown.
    Q_INVOKABLE void launch();
    // The lock screen `cover` covers the window: once the window drew a frame of it (at once
    // where there is no window), the main content may be built behind it.
    Q_INVOKABLE void coverDrawn(QQuickItem *cover);

Q_SIGNALS:
    void lockedChanged();
    void languageKeyChanged();
    void launchedChanged();
    void prebuildChanged();

private:
    void settingChanged(const QString &key);
    void setPrebuild(bool prebuild);

    AppServices &m_services;
    bool m_locked = false;
    QString m_languageKey;
    bool m_launched = false;
    bool m_launching = false;
    bool m_prebuild = false;
    // Locks since the start, so a frame drawn for one lock starts nothing in the next.
    int m_locks = 0;
};
