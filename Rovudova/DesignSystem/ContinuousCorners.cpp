#include "DesignSystem/ContinuousCorners.h"

#include <QtMath>

#include <algorithm>

namespace ContinuousCorners {

namespace {

QPointF perpendicular(QPointF v) { return {-v.y(), v.x()}; }

// One corner, walked clockwise. `corner` is the rectangle's corner point, `along` the unit
// direction of the edge that arrives at it and `next` that of the edge that leaves it. The
// path's current point is on the arriving edge, `extent(radius)` before the corner.
struct Corner {
    qreal radius = 0;
    qreal extent = 0; // how far before the corner the curve leaves each edge
    qreal a = 0, b = 0, c = 0, d = 0, arc = 0;
    qreal arcAngle = 0; // radians

    Corner(qreal wanted, qreal budget)
    {
        radius = std::clamp(wanted, qreal(0), budget);
        if (radius <= 0)
            return;
        qreal xi = smoothing;
        extent = (1 + xi) * radius;
        if (extent > budget) {
            xi = std::max(qreal(0), budget / radius - 1);
            extent = budget;
        }
        arcAngle = qDegreesToRadians(90 * (1 - xi));
        arc = std::sin(arcAngle / 2) * radius * M_SQRT2;
        const qreal alpha = (M_PI_2 - arcAngle) / 2;
        const qreal p3ToP4 = radius * std::tan(alpha / 2);
        const qreal beta = qDegreesToRadians(45 * xi);
        c = p3ToP4 * std::cos(beta);
        d = c * std::tan(beta);
        b = (extent - arc - c - d) / 3;
        a = 2 * b;
    }

    void append(QPainterPath &path, QPointF corner, QPointF along, QPointF next) const
    {
        // Local (u along the arriving edge from the curve's start, v towards the inside).
        const QPointF start = corner - extent * along;
        const auto at = [&](qreal u, qreal v) { return start + u * along + v * next; };
        if (radius <= 0) {
            path.lineTo(corner);
            return;
        }
        path.lineTo(start);
        path.cubicTo(at(a, 0), at(a + b, 0), at(a + b + c, d));
        if (arc > 0) {
            // The circular part, as one cubic: handles of 4/3·tan(θ/4)·r along the tangents.
            const QPointF centre(extent - radius, radius);
            const QPointF from(a + b + c, d);
            const QPointF to(extent - d, extent - a - b - c);
            const qreal handle = 4.0 / 3.0 * std::tan(arcAngle / 4);
            const QPointF h1 = from + handle * perpendicular(from - centre);
            const QPointF h2 = to - handle * perpendicular(to - centre);
            path.cubicTo(at(h1.x(), h1.y()), at(h2.x(), h2.y()), at(to.x(), to.y()));
        }
        path.cubicTo(at(extent, extent - a - b), at(extent, extent - a), at(extent, extent));
    }
};

} // namespace

QPainterPath path(const QRectF &rect, const Radii &radii)
{
    QPainterPath result;
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return result;
    const qreal budget = std::min(r.width(), r.height()) / 2;
    const Corner tl(radii.topLeft, budget);
    const Corner tr(radii.topRight, budget);
    const Corner br(radii.bottomRight, budget);
    const Corner bl(radii.bottomLeft, budget);

    result.moveTo(r.left() + tl.extent, r.top());
    tr.append(result, r.topRight(), {1, 0}, {0, 1});
    br.append(result, r.bottomRight(), {0, 1}, {-1, 0});
    bl.append(result, r.bottomLeft(), {-1, 0}, {0, -1});
    tl.append(result, r.topLeft(), {0, -1}, {1, 0});
    result.closeSubpath();
    return result;
}

QPainterPath insetPath(const QRectF &rect, const Radii &radii, qreal inset)
{
    const auto shrink = [inset](qreal radius) { return std::max(qreal(0), radius - inset); };
    return path(rect.adjusted(inset, inset, -inset, -inset),
                {shrink(radii.topLeft), shrink(radii.topRight), shrink(radii.bottomRight), shrink(radii.bottomLeft)});
}

} // namespace ContinuousCorners
