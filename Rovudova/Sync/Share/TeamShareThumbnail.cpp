/*
 * Paints the mascot on a coloured square in memory and encodes it as PNG, giving none if a step
 * fails.
 */
#include "Sync/Share/TeamShareThumbnail.h"

#include "DesignSystem/BeChot.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

std::optional<QByteArray> teamShareThumbnail()
{
    constexpr int side = 160;
    constexpr int padding = 32;
    constexpr qreal scale = 2;
    // (160 + 2 × 32) × 2 = 448.
    constexpr int pixels = int((side + 2 * padding) * scale);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // Set before painting starts, so the painter works in 224 × 224 logical units and the offsets
    // below need no scaling.
    image.setDevicePixelRatio(scale);
    image.fill(QColor(79, 209, 165));
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(padding, padding);
        BeChot::draw(painter, QSizeF(side, side), BeChot::Look{BeChot::Mood::Happy});
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}
