/*
 * Lays out visible, non-empty children in wrapping lines. Changes to the children, the width or
 * the spacing only call polish(), so Qt Quick runs updatePolish() once before the next frame
 * however many of them occur. That pass collects the children's sizes, has the pure function
 * arrange() compute their corners, then moves the children and sets the implicit size.
 */
#include "DesignSystem/CYFlow.h"

#include <algorithm>
#include <limits>

CYFlow::Arrangement CYFlow::arrange(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing)
{
    Arrangement result;
    result.positions.reserve(sizes.size());
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal widest = 0;
    // Sizes 40 by 10, three of them, within 100 at spacing 8: the corners are (0, 0), (48, 0) and,
    // since 96 + 40 passes 100, (0, 18). The total is 88 by 28, as the gap after a line's last
    // item is taken off.
    for (const QSizeF &size : sizes) {
        if (x > 0 && x + size.width() > maxWidth) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        result.positions.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
        widest = std::max(widest, x - spacing);
    }
    result.size = QSizeF(widest, y + lineHeight);
    return result;
}

CYFlow::CYFlow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void CYFlow::setSpacing(qreal spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    polish();
    Q_EMIT spacingChanged();
}

void CYFlow::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = data.item;
        connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops the three connections made on adding, so a child that has moved elsewhere no
        // longer triggers this item's layout.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void CYFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // Height has no part in wrapping, so a new height, such as one following the implicit height
    // set in updatePolish(), starts no further pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void CYFlow::updatePolish()
{
    QList<QQuickItem *> shown;
    QList<QSizeF> sizes;
    for (QQuickItem *child : childItems()) {
        // As in QtQuick's positioners, an item without a width or a height takes no place: a
        // Repeater beside the chips it makes, a Loader that holds nothing.
        if (!child->isVisible() || child->width() <= 0 || child->height() <= 0)
            continue;
        shown.append(child);
        sizes.append(child->size());
    }
    constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();
    const Arrangement oneLine = arrange(sizes, unbounded, m_spacing);
    // A width set by the user or a layout is the width offered; otherwise none is.
    const Arrangement placed = widthValid() ? arrange(sizes, width(), m_spacing) : oneLine;
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setPosition(placed.positions.at(i));
    // The width comes from the unwrapped line, so it does not shrink with the width offered.
    setImplicitSize(oneLine.size.width(), placed.size.height());
}
