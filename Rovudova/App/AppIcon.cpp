/*
 * Paints the application icon with vector drawing at whatever pixel size is asked, then gathers
 * one pixmap per listed size into a QIcon.
 */
#include "App/AppIcon.h"

#include "DesignSystem/BeChot.h"
#include "DesignSystem/CYColor.h"

#include <QPainter>

namespace AppIcon {

QImage image(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sidebar's 42-unit tile with one unit of room around it, so its border is not cut.
    const qreal unit = side / 44.0;
    // Scales with the tile but never drops below one pixel: side 16 gives 0.55 and is raised to 1,
    // side 44 gives 1.5.
    const qreal border = std::max<qreal>(1.5 * unit, 1);
    painter.setPen(QPen(CYColor::value(CYColor::Token::Ink, false), border));
    painter.setBrush(CYColor::value(CYColor::Token::Mint, false));
    painter.drawRoundedRect(QRectF(unit, unit, 42 * unit, 42 * unit), 11 * unit, 11 * unit);
    const qreal mascot = 36 * unit;
    // Centred, then one unit lower: 5 units above the mascot, 3 below.
    painter.translate((side - mascot) / 2, (side - mascot) / 2 + unit);
    BeChot::draw(painter, QSizeF(mascot, mascot), BeChot::Look{BeChot::Mood::Happy, std::nullopt, QColor()});
    return picture;
}

QIcon icon()
{
    QIcon icon;
    for (const int side : sizes)
        icon.addPixmap(QPixmap::fromImage(image(side)));
    return icon;
}

} // namespace AppIcon
