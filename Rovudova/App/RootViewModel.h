#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// The main content of the unlocked window: which tab is shown, the sidebar's rows with their
// badges, and the screen of the selected tab. A new one (a new root view) starts on the
// launch tab: at every unlock and at every change of language.
class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    // One entry per tab, in the sidebar's order: { value, title, icon, selectedIcon,
    // shortcut, position, badge (the count), badgeText (empty: no badge) }.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(int tabPosition READ tabPosition NOTIFY tabChanged)
    // The type name of the selected tab's screen ("VaultView", …).
    Q_PROPERTY(QString tabScreen READ tabScreen NOTIFY tabChanged)
public:
    explicit RootViewModel(QObject *parent = nullptr);
    RootViewModel(AppServices &services, QObject *parent = nullptr);

    QString tab() const { return m_tab; }
    int tabPosition() const;
    QString tabScreen() const;
    QVariantList tabs() const;

    // The number on a tab's badge: the keys that need attention and the suggestions waiting,
    // on the safety tab; 0 (no badge) everywhere else.
    int badge(const QString &tab) const;
    // "5", "99+" from a hundred on; empty for 0 (no badge).
    static QString badgeText(int count);

    // The sidebar's rows and their shortcuts. An unknown tab changes nothing.
    Q_INVOKABLE void select(const QString &tab);
    Q_INVOKABLE void selectPosition(int position);

Q_SIGNALS:
    void tabChanged();
    void tabsChanged();

private:
    void setTab(const QString &tab);
    void updateBadges();

    AppServices &m_services;
    QString m_tab;
    int m_safetyBadge = 0;
};
