/*
 * Resolves three layout values for an item: its own setting, else its visual parent's resolved
 * value, else the default. Every setter, reset, reparenting or change signal from the parent's
 * attached object ends in refresh(), which stores the results and emits signals for those that
 * differ. Those signals run refresh() in the children's attached objects, so a change travels down
 * the tree step by step.
 */
#include "DesignSystem/CYLayout.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

CYLayoutAttached::CYLayoutAttached(QObject *owner)
    : QObject(owner)
    , m_item(qobject_cast<QQuickItem *>(owner))
{
    if (m_item) {
        // The new parent must be attached before refresh() runs, because refresh() reads the
        // inherited values through m_parent.
        connect(m_item, &QQuickItem::parentChanged, this, [this] {
            attachToParent();
            refresh();
        });
    }
    attachToParent();
    refresh();
}

void CYLayoutAttached::attachToParent()
{
    // Without this, a reparented item would go on reacting to its former parent, and repeated
    // moves would pile up connections. Disconnecting a default-constructed connection, as on the
    // first call, does nothing.
    for (QMetaObject::Connection &connection : m_parentConnections)
        disconnect(connection);
    QQuickItem *parentItem = m_item ? m_item->parentItem() : nullptr;
    // The ancestor's own attached object carries what it inherits in turn, so a chain of them
    // reaches every setter above; each is made once and kept by its item.
    m_parent = parentItem ? qobject_cast<CYLayoutAttached *>(qmlAttachedPropertiesObject<CYLayout>(parentItem, true))
                          : nullptr;
    if (!m_parent)
        return;
    m_parentConnections[0] = connect(m_parent, &CYLayoutAttached::isWideChanged, this, &CYLayoutAttached::refresh);
    m_parentConnections[1] = connect(m_parent, &CYLayoutAttached::layoutWidthChanged, this, &CYLayoutAttached::refresh);
    m_parentConnections[2] = connect(m_parent, &CYLayoutAttached::systemBarsChanged, this, &CYLayoutAttached::refresh);
}

void CYLayoutAttached::refresh()
{
    const bool isWide = m_ownIsWide.value_or(m_parent ? m_parent->isWide() : defaultIsWide);
    const qreal layoutWidth = m_ownLayoutWidth.value_or(m_parent ? m_parent->layoutWidth() : defaultLayoutWidth);
    const bool systemBars = m_ownSystemBars.value_or(m_parent ? m_parent->systemBars() : defaultSystemBars);
    // Signalling only real differences ends the spread early: a descendant with its own value
    // stays unchanged and passes nothing on.
    if (isWide != m_isWide) {
        m_isWide = isWide;
        Q_EMIT isWideChanged();
    }
    if (layoutWidth != m_layoutWidth) {
        m_layoutWidth = layoutWidth;
        Q_EMIT layoutWidthChanged();
    }
    if (systemBars != m_systemBars) {
        m_systemBars = systemBars;
        Q_EMIT systemBarsChanged();
    }
}

void CYLayoutAttached::setIsWide(bool value)
{
    // An own value equal to the inherited one emits nothing, yet from then on it shields this item
    // from the parent's changes until it is reset.
    m_ownIsWide = value;
    refresh();
}

void CYLayoutAttached::setLayoutWidth(qreal value)
{
    m_ownLayoutWidth = value;
    refresh();
}

void CYLayoutAttached::setSystemBars(bool value)
{
    m_ownSystemBars = value;
    refresh();
}

void CYLayoutAttached::resetIsWide()
{
    m_ownIsWide.reset();
    refresh();
}

void CYLayoutAttached::resetLayoutWidth()
{
    m_ownLayoutWidth.reset();
    refresh();
}

void CYLayoutAttached::resetSystemBars()
{
    m_ownSystemBars.reset();
    refresh();
}

CYLayoutAttached *CYLayout::qmlAttachedProperties(QObject *object) { return new CYLayoutAttached(object); }
