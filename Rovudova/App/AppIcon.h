#pragma once

#include <QIcon>
#include <QImage>

// The application's icon: the sidebar's mark, the happy mascot on its mint tile, drawn at any
// size. The build writes it as the desktop's icon files; the windows show it too.
namespace AppIcon {

// The sizes of the icon files.
inline constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

QImage image(int side);
QIcon icon();

} // namespace AppIcon
