#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

// The adaptive-layout values of one item, read and set in QML as CYLayout.isWide,
// CYLayout.layoutWidth and CYLayout.systemBars. An item that sets a value gives it to itself and
// to everything below it; an item that does not takes the value of its nearest visual ancestor
// (parentItem chain) that does, follows its changes and its own reparenting, and without one
// has the defaults: not wide, 390 pixels, no system bars. CYLayout.wideFrom is the width from
// which whoever sets the values calls a layout wide.
class CYLayoutAttached final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isWide READ isWide WRITE setIsWide RESET resetIsWide NOTIFY isWideChanged)
    Q_PROPERTY(qreal layoutWidth READ layoutWidth WRITE setLayoutWidth RESET resetLayoutWidth NOTIFY layoutWidthChanged)
    Q_PROPERTY(bool systemBars READ systemBars WRITE setSystemBars RESET resetSystemBars NOTIFY systemBarsChanged)
    Q_PROPERTY(qreal wideFrom READ wideFromWidth CONSTANT)
public:
    static constexpr bool defaultIsWide = false;
    static constexpr qreal defaultLayoutWidth = 390;
    static constexpr bool defaultSystemBars = false;
    // The width from which a layout counts as wide: the widest two-column page, the vault's,
    // needs its list column (320 at least), the 32 between the columns and a key's detail of
    // about 430 (its header card, actions and dates unclipped).
    static constexpr qreal wideFrom = 320 + 32 + 430;

    explicit CYLayoutAttached(QObject *owner);

    bool isWide() const { return m_isWide; }
    qreal layoutWidth() const { return m_layoutWidth; }
    bool systemBars() const { return m_systemBars; }
    qreal wideFromWidth() const { return wideFrom; }

    void setIsWide(bool value);
    void setLayoutWidth(qreal value);
    void setSystemBars(bool value);
    void resetIsWide();
    void resetLayoutWidth();
    void resetSystemBars();

Q_SIGNALS:
    void isWideChanged();
    void layoutWidthChanged();
    void systemBarsChanged();

private:
    void attachToParent();
    void refresh();

    QQuickItem *m_item = nullptr;
    QPointer<CYLayoutAttached> m_parent;
    QMetaObject::Connection m_parentConnections[3];
    std::optional<bool> m_ownIsWide;
    std::optional<qreal> m_ownLayoutWidth;
    std::optional<bool> m_ownSystemBars;
    bool m_isWide = defaultIsWide;
    qreal m_layoutWidth = defaultLayoutWidth;
    bool m_systemBars = defaultSystemBars;
};

class CYLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("CYLayout only gives attached properties")
    QML_ATTACHED(CYLayoutAttached)
public:
    static CYLayoutAttached *qmlAttachedProperties(QObject *object);
};
