#pragma once

#include "App/CYTab.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// The main content of the unlocked window: which tab is shown, the sidebar's rows with their
// badges, the router's requests it carries out (a tab, the quick-save editor, the guide), and
// what the launch arguments ask for when it appears. A new one (a new root view) starts on
// the launch tab at every unlock, and on the tab the user was on at a change of language.
class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tab READ tabName NOTIFY tabChanged)
    // One entry per tab, in the sidebar's order: { value, title, icon, selectedIcon,
    // shortcut, position, badge (the count), badgeText (empty: no badge) }.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(int tabPosition READ tabPosition NOTIFY tabChanged)
    // The type name of the selected tab's screen ("VaultView", …).
    Q_PROPERTY(QString tabScreen READ tabScreen NOTIFY tabChanged)
    // The sheet to present: "quickSave" while the router holds a quick-save request, "guide"
    // while it asks for the guide, each only once its screen exists and the view appeared; ""
    // otherwise. A request
    // whose screen does not exist stays in the router, and no empty sheet blocks the window.
    Q_PROPERTY(QString sheet READ sheet NOTIFY sheetChanged)
public:
    // The text of the "-quickSave" demonstration: a made-up key of the right shape.
    static const QString demonstrationLine;
    static constexpr int guideDelayMs = 400;

    explicit RootViewModel(QObject *parent = nullptr);
    RootViewModel(AppServices &services, QObject *parent = nullptr);

    CYTab tab() const { return m_tab; }
    QString tabName() const;
    int tabPosition() const;
    QString tabScreen() const;
    QVariantList tabs() const;
    QString sheet() const;

    // The number on a tab's badge: the keys that need attention and the suggestions waiting,
    // on the safety tab; 0 (no badge) everywhere else.
    int badge(CYTab tab) const;
    // "5", "99+" from a hundred on; empty for 0 (no badge).
    static QString badgeText(int count);

    // The sidebar's rows and their shortcuts. An unknown tab changes nothing.
    Q_INVOKABLE void select(const QString &tab);
    Q_INVOKABLE void selectPosition(int position);

    // The view came on screen: a tab asked for while it was away, the guide when it is due,
    // the demonstration request of "-quickSave"; the router's sheets from now on. Once per
    // view: a view built behind the lock screen appears at the unlock.
    Q_INVOKABLE void appear();
    // The editor's close action, with the identity of the key it saved ("" when none).
    Q_INVOKABLE void finishQuickSave(const QString &savedSecret);
    // The guide's close action.
    Q_INVOKABLE void finishGuide();

Q_SIGNALS:
    void tabChanged();
    void tabsChanged();
    void sheetChanged();

private:
    void setTab(CYTab tab);
    void applyOpenTab();
    void updateBadges();

    AppServices &m_services;
    CYTab m_tab;
    int m_safetyBadge = 0;
    bool m_appeared = false;
};
