#pragma once

#include "App/TrayMenu.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppRouter;
class LanguageSwitcher;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TrayStatus;

// The application in the desktop's tray: the status picture with its level as the tooltip, and
// the menu of quick actions and counters, which a click on the picture opens as well. The menu
// is built anew when the language changes; otherwise its entries follow the state in place.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    // None is owned; all must outlive the tray.
    TrayIcon(TrayStatus &status, AppRouter &router, LanguageSwitcher &language, QObject *parent = nullptr);
    ~TrayIcon() override;

    // What the scan entry starts, once a leak scanner exists.
    void setScanAction(std::function<void()> scan) { m_scan = std::move(scan); }

    // Shows the picture where the desktop has a tray; true when it has one now.
    bool show();
    // Whether the desktop has a tray for the picture at this moment.
    static bool isAvailable();

    QSystemTrayIcon &trayIcon() { return *m_tray; }
    QMenu *menu() const { return m_menu.get(); }
    QAction *action(TrayAction action) const { return m_actions.value(action); }
    // Does what the entry does.
    void trigger(TrayAction action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildMenu();
    void reportAppeared(const QObject *widget);
    void update();

    TrayStatus &m_status;
    AppRouter &m_router;
    LanguageSwitcher &m_language;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
    QHash<TrayAction, QAction *> m_actions;
    std::function<void()> m_scan;
    // The menu or label shown and not yet on screen: painted, and its window mapped.
    struct Appearing {
        QPointer<QWidget> widget;
        bool painted;
        bool exposed;
    };
    QHash<const QObject *, Appearing> m_appearing;
};
