#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct AppServices;

// The vault tab's screen: which layout shows (wide: the list beside the detail of the
// router's selection; narrow: the list under a stack of detail pages), how wide the list
// column is, and the rules that move between the list, the router and the pages. The view
// draws what it says and hands it every tap and every appearance.
//
// Wide, AppRouter.selectedSecret is the list's selection itself: a tap sets it, a deletion
// in the detail clears it, and each time the wide layout appears it becomes the first key
// when nothing is selected (once the vault has been read, when it appears before). Narrow, it is a request: as soon as it names a key, the path
// becomes that one key and the router is reset, also when the request was made before the
// screen existed (the tab switch that follows another screen's request builds the screen).
// A switch between the layouts keeps the path and the router's value.
class VaultScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    // The width the layout is given (the tab's area beside the sidebar); sets the list
    // column's width.
    Q_PROPERTY(qreal layoutWidth READ layoutWidth WRITE setLayoutWidth NOTIFY layoutWidthChanged)
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY layoutWidthChanged)
    // The identities of the narrow layout's pages, first pushed first.
    Q_PROPERTY(QStringList path READ pathTexts NOTIFY pathChanged)
    // The row the list draws as selected: the router's selection when wide, none when narrow.
    Q_PROPERTY(QString listSelection READ listSelection NOTIFY listSelectionChanged)
    // The key the wide layout's detail pane shows; "" (the empty detail) when nothing is
    // selected or the selection names no stored key.
    Q_PROPERTY(QString detailId READ detailId NOTIFY detailIdChanged)
public:
    static constexpr qreal minColumnWidth = 320;
    static constexpr qreal maxColumnWidth = 440;
    // Between the list column and the detail pane (the separator's column).
    static constexpr qreal columnGap = 32;
    // What the detail pane needs for its header card, actions and dates.
    static constexpr qreal minDetailWidth = 430;

    explicit VaultScreenModel(QObject *parent = nullptr);
    VaultScreenModel(AppServices &services, QObject *parent = nullptr);

    // 0.42 of the layout's width, kept within 320 and 440, and narrower where that leaves the
    // detail pane less than minDetailWidth.
    static qreal columnWidthFor(qreal layoutWidth);

    bool wide() const { return m_wide; }
    // A change after appear() is the other layout coming on screen.
    void setWide(bool wide);
    qreal layoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(qreal width);
    qreal columnWidth() const { return columnWidthFor(m_layoutWidth); }
    const QList<QUuid> &path() const { return m_path; }
    QStringList pathTexts() const;
    QString listSelection() const;
    QString detailId() const;

    // The screen came on screen, in the layout `wide` says.
    Q_INVOKABLE void appear();
    // A row was tapped: selectInList when wide, pushDetail when narrow.
    Q_INVOKABLE void choose(const QString &id);
    // The detail deleted its key: clearSelection when wide, popToList when narrow.
    Q_INVOKABLE void detailDeleted();

    Q_INVOKABLE void selectInList(const QString &id);
    Q_INVOKABLE void pushDetail(const QString &id);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void popToList();
    // The back button and Alt+Left: the page on top goes.
    Q_INVOKABLE void popDetail();
    void selectFirstIfNone();
    // The router's identity, when it holds one, as the narrow path's only page; the router
    // is reset. Nothing while the wide layout shows.
    void pushSelectedSecret();

Q_SIGNALS:
    void wideChanged();
    void layoutWidthChanged();
    void pathChanged();
    void listSelectionChanged();
    void detailIdChanged();

private:
    void layoutAppeared();
    void storeLoaded();
    void selectionChanged();
    void setPath(QList<QUuid> path);
    void updateDetail();

    AppServices &m_services;
    bool m_wide = false;
    bool m_appeared = false;
    bool m_selectWhenLoaded = false;
    qreal m_layoutWidth = 390;
    QList<QUuid> m_path;
    QString m_listSelection;
    QString m_detailId;
};
