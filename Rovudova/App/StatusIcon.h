#pragma once

#include "App/TrayMenu.h"

#include <QColor>
#include <QIcon>
#include <QImage>

class QPainter;
class QRectF;

// The tray's picture: a small padlock with a face and a coloured status dot, in its own colours
// on light and dark panels alike. The drawing is 22 × 18 units; it is scaled to any square and
// centred in it.
namespace StatusIcon {

using Level = StatusLevel;

// The square sizes tray hosts ask for, and their doubles for high-density panels.
inline constexpr int traySizes[] = {22, 24, 32, 48, 44, 64, 96};

QColor dotColor(Level level);
// Draws the picture centred in `square`, on what is already there.
void draw(QPainter &painter, const QRectF &square, Level level);
// The picture on a transparent square image of `side` device-independent pixels.
QImage image(Level level, int side, qreal devicePixelRatio = 1);
// The picture at every tray size, drawn on first use of the level and kept for the process.
// Main thread only.
QIcon icon(Level level);

} // namespace StatusIcon
