#pragma once

#include <QFont>
#include <QString>

class QRawFont;

// The two typefaces: Be Vietnam Pro for text, Unbounded for titles and large numbers. A face
// is chosen by family and weight; sizes are device-independent pixels (QFont::pixelSize).
namespace AppFonts {

inline constexpr const char *textFamily = "Be Vietnam Pro";
inline constexpr const char *displayFamily = "Unbounded";
// Where the application's font files are: TrueType files here and in its "Fonts" folder.
inline constexpr const char *resourceFolder = ":/rovudova";

// The text font. Bold and heavier give the Bold face, semibold the SemiBold face, medium the
// Medium face, every lighter weight the Regular face.
QFont appText(int pixelSize, int weight = QFont::Normal);
// The display font: the SemiBold face for semibold, the Bold face for every other weight.
QFont display(int pixelSize, int weight = QFont::Bold);
// The system's monospaced font at that size and weight.
QFont mono(int pixelSize, int weight = QFont::Normal);

// The named tokens.
QFont displayLarge();    // Unbounded Bold 28
QFont displayTitle();    // Unbounded Bold 24
QFont displayHeadline(); // Unbounded SemiBold 15
QFont appCaptionBold();  // text Bold 12
QFont appBody();         // text Medium 15
QFont appCaption();      // text Medium 12

// Registers the application's fonts, once per process: the files with the extension "ttf" in
// resourceFolder, then those in its "Fonts" folder. Returns how many files this call added
// (0 on every later call). Failures leave fewer faces; the font database falls back.
int registerAppFonts();
// Registers the "ttf" files of `folder` and then of `folder`/Fonts, every time it is called.
int registerFontFolder(const QString &folder);

// The PostScript name of a resolved face ("BeVietnamPro-Medium"); empty when unknown.
QString postScriptName(const QRawFont &font);

} // namespace AppFonts
