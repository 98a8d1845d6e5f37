#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// The actions of the window's menus that are not the router's own.
class AppCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether a leak scanner runs to scan the agents' history.
    Q_PROPERTY(bool canScan READ canScan CONSTANT)
public:
    explicit AppCommands(QObject *parent = nullptr);
    AppCommands(AppServices &services, QObject *parent = nullptr);

    bool canScan() const;
    // "Quét lịch sử AI agent": a manual scan, not awaited.
    Q_INVOKABLE void scanHistory();

    // "Lưu nhanh từ clipboard": the editor with the clipboard's text (none when it holds no
    // text). Unlike the hot key, it leaves the windows where they are.
    Q_INVOKABLE void quickSaveFromClipboard();

    // "Thoát Rovudova": ends the application the way every other way out does, so the agent
    // socket is closed and removed before the process ends.
    Q_INVOKABLE void quit();

private:
    AppServices &m_services;
};
