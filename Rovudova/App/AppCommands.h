#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// The actions of the window's menus.
class AppCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether a leak scanner exists to scan the agents' history.
    Q_PROPERTY(bool canScan READ canScan CONSTANT)
public:
    explicit AppCommands(QObject *parent = nullptr);
    AppCommands(AppServices &services, QObject *parent = nullptr);

    bool canScan() const { return false; }

    // "Khoá ngay": locks when locking is switched on; the decrypted vault goes in every case.
    Q_INVOKABLE void lockNow();
    Q_INVOKABLE void scanHistory() {}

    // The lock-now action of the menu and the sidebar.
    static void lockVault(AppServices &services);

private:
    AppServices &m_services;
};
