/*
 * Paints a box with continuous corners, or, when inverted, just the areas outside them. The
 * setters all pass through change(), which stores a new value, emits the shared shapeChanged() and
 * schedules a repaint. paint() then takes the outline from ContinuousCorners, using the corner
 * radii that radii() resolves.
 */
#include "DesignSystem/CYRoundedBox.h"

#include <QPainter>

CYRoundedBox::CYRoundedBox(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template <typename T>
void CYRoundedBox::change(T &field, const T &value)
{
    // An equal value returns early, so a binding that yields the same result costs no signal and
    // no repaint.
    if (field == value)
        return;
    field = value;
    Q_EMIT shapeChanged();
    update();
}

void CYRoundedBox::setRadius(qreal radius) { change(m_radius, radius); }
void CYRoundedBox::setCorner(int index, qreal radius) { change(m_corners[index], radius); }
void CYRoundedBox::setColor(const QColor &color) { change(m_color, color); }
void CYRoundedBox::setBorderColor(const QColor &color) { change(m_borderColor, color); }
void CYRoundedBox::setBorderWidth(qreal width) { change(m_borderWidth, width); }
void CYRoundedBox::setInverted(bool inverted) { change(m_inverted, inverted); }

ContinuousCorners::Radii CYRoundedBox::radii() const
{
    // Only negative means unset, so 0 gives a square corner. With radius 22 and a bottom left
    // radius of 6, the result is {22, 22, 22, 6}, clockwise from the top left.
    const auto corner = [this](int i) { return m_corners[i] < 0 ? m_radius : m_corners[i]; };
    return {corner(0), corner(1), corner(2), corner(3)};
}

void CYRoundedBox::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_inverted) {
        QPainterPath outside = ContinuousCorners::path(bounds, radii());
        outside.addRect(bounds);
        // Points inside the rounded shape lie in both outlines and count as even, so they stay
        // unpainted; the corner areas lie in the rectangle alone and are filled. The border is not
        // drawn in this mode.
        outside.setFillRule(Qt::OddEvenFill);
        painter->fillPath(outside, m_color);
        return;
    }
    if (m_color.alpha() > 0)
        painter->fillPath(ContinuousCorners::path(bounds, radii()), m_color);
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // Inside the edge: along the middle of a band that ends at the outline.
        const QPen pen(m_borderColor, m_borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // A pen paints half its width to each side of the path, so a border of 2 on a path inset
        // by 1 covers the outermost 2 pixels.
        painter->strokePath(ContinuousCorners::insetPath(bounds, radii(), m_borderWidth / 2), pen);
    }
}
