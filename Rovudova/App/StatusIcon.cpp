/*
 * Paints the tray picture from vector shapes and turns it into images and icons. icon() asks
 * image() for each tray size, and image() paints through draw(), which takes the dot's colour from
 * dotColor(). All coordinates in draw() are picture units, so one change there shows at every
 * size.
 */
#include "App/StatusIcon.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace StatusIcon {

namespace {

constexpr qreal pictureWidth = 22;
constexpr qreal pictureHeight = 18;

// Fixed colours: the picture keeps them on every panel, whatever the theme.
const QColor body(14, 42, 43);
const QColor shackleHighlight(79, 209, 165);

} // namespace

QColor dotColor(Level level)
{
    switch (level) {
    case Level::alert:
        return {255, 77, 79};
    case Level::warn:
        return {255, 194, 75};
    case Level::ok:
        break;
    }
    return {47, 191, 138};
}

void draw(QPainter &painter, const QRectF &square, Level level)
{
    // The smaller ratio fits both ways: a 44 × 44 square gives min(2, 2.44) = 2, a picture of 44 ×
    // 36 with 4 free above and below.
    const qreal scale = std::min(square.width() / pictureWidth, square.height() / pictureHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.center());
    painter.scale(scale, scale);
    // Points pass through these calls last to first: the picture's centre (11, 9) goes to the
    // origin, is scaled, then lands on the square's centre.
    painter.translate(-pictureWidth / 2, -pictureHeight / 2);

    // The shackle: its right leg stops above the body, so the padlock stands open.
    QPainterPath shackle;
    shackle.moveTo(5.64, 8.5);
    shackle.lineTo(5.64, 5.2);
    // Starts at the left end (5.64, 5.2) and turns clockwise over the top to (12.36, 5.2).
    shackle.arcTo(QRectF(9 - 3.36, 5.2 - 3.36, 2 * 3.36, 2 * 3.36), 180, -180);
    shackle.lineTo(12.36, 6.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(body, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shackle);
    // The same path at half the width leaves a dark edge of 0.8 on each side.
    painter.setPen(QPen(shackleHighlight, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shackle);

    painter.setPen(QPen(body, 1.5));
    painter.setBrush(Qt::white);
    // Painted after the shackle, so it covers the left leg's end at 8.5, below the body's top at
    // 7.5.
    painter.drawRoundedRect(QRectF(1.75, 7.5, 14.5, 9.75), 3.4, 3.4);

    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawEllipse(QRectF(5.5, 10.2, 2.2, 2.6));
    painter.drawEllipse(QRectF(10.3, 10.2, 2.2, 2.6));

    QPainterPath mouth;
    mouth.moveTo(7.72, 13.9);
    mouth.cubicTo(8.36, 15.3, 9.64, 15.3, 10.28, 13.9);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(body, 1.1, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(mouth);

    // The white ring keeps the dot apart from the body it overlaps.
    const QRectF dot(14.5, 10.5, 6.5, 6.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(dot.adjusted(-1, -1, 1, 1));
    painter.setBrush(dotColor(level));
    painter.drawEllipse(dot);
    painter.restore();
}

QImage image(Level level, int side, qreal devicePixelRatio)
{
    // Side 22 at ratio 2 makes 44 × 44 pixels, still painted in coordinates up to 22.
    QImage picture(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, and draw() paints over what is there.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    draw(painter, QRectF(0, 0, side, side), level);
    return picture;
}

QIcon icon(Level level)
{
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(int(level));
    if (found != cache.constEnd())
        return *found;
    QIcon icon;
    for (const int side : traySizes)
        icon.addPixmap(QPixmap::fromImage(image(level, side)));
    cache.insert(int(level), icon);
    return icon;
}

} // namespace StatusIcon
