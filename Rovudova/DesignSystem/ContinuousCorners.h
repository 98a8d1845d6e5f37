#pragma once

#include <QPainterPath>
#include <QRectF>

// Rounded rectangles with continuous ("squircle") corners: the curvature grows smoothly out of
// each straight edge instead of jumping to a circle, the corner style of every card, bubble and
// the mascot's body. Each corner is a short circular arc between two cubic transitions that
// reach (1 + smoothing) × radius along both edges; where two corners would overlap, the
// smoothing gives way first and then the radius, so small shapes stay closed and convex.
namespace ContinuousCorners {

struct Radii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;
};

// How far the transition reaches past the radius, as a share of the radius.
inline constexpr qreal smoothing = 0.6;

QPainterPath path(const QRectF &rect, const Radii &radii);
inline QPainterPath path(const QRectF &rect, qreal radius) { return path(rect, {radius, radius, radius, radius}); }

// The same shape shrunk by `inset` on every side, its radii by as much: what a border of width
// 2 × inset drawn inside the edge strokes along its middle.
QPainterPath insetPath(const QRectF &rect, const Radii &radii, qreal inset);

} // namespace ContinuousCorners
