#pragma once

#include <QFont>
#include <QString>

#include <span>
#include <string_view>

class QRawFont;

// The three typefaces: Be Vietnam Pro for text, Unbounded for titles and large numbers,
// JetBrains Mono for code-like text (names of variables, masked values, recovery codes). A face
// is chosen by family and weight; sizes are device-independent pixels (QFont::pixelSize).
namespace AppFonts {

inline constexpr const char *textFamily = "Be Vietnam Pro";
inline constexpr const char *displayFamily = "Unbounded";
inline constexpr const char *monoFamily = "JetBrains Mono";
// Where the application's font files are: TrueType files here and in its "Fonts" folder.
inline constexpr const char *resourceFolder = ":/rovudova";
// Where Debian's fonts-jetbrains-mono puts its faces. The package is a dependency rather than a
// copy inside the program: the system keeps one copy of a font and updates it.
inline constexpr const char *monoFolder = "/usr/share/fonts/truetype/jetbrains-mono";

// The text font. Bold and heavier give the Bold face, semibold the SemiBold face, medium the
// Medium face, every lighter weight the Regular face.
QFont appText(int pixelSize, int weight = QFont::Normal);
// The display font: the SemiBold face for semibold, the Bold face for every other weight.
QFont display(int pixelSize, int weight = QFont::Bold);
// The fixed-width font: JetBrains Mono's Bold face for bold and heavier, SemiBold for semibold,
// Medium for medium, Regular for every lighter weight. Where its faces are not installed, the
// system's fixed-width font at that size and weight.
QFont mono(int pixelSize, int weight = QFont::Normal);

// The type scale: every text style the screens name, each a face, a pixel size and a weight.
// Line height is the face's own in every style (no screen sets one), so it is not part of a style.
// The text styles are named by size, the weight a suffix where it is not medium:
//   appMicro 10 · appSmall 11 · appCaption 12 · appFootnote 13 · appCallout 14 · appBody 15
// the fixed-width styles by the text size they sit beside (medium unless named), the display
// styles by role.
enum class Face { Text, Display, Mono };
struct TypeStyle {
    const char *name; // CYFont's property in QML
    Face face;
    int pixelSize;
    QFont::Weight weight;
};
std::span<const TypeStyle> typeScale();
QFont font(const TypeStyle &style);
// The style of the scale named `name`; the text face at 12 for an unknown name.
QFont named(std::string_view name);

// Registers the application's fonts, once per process: the files with the extension "ttf" in
// resourceFolder, then those in its "Fonts" folder, then the upright fixed-width faces in
// monoFolder. Returns how many files this call added (0 on every later call). Failures leave
// fewer faces; the font database falls back.
int registerAppFonts();
// Registers the "ttf" files of `folder` and then of `folder`/Fonts, every time it is called.
int registerFontFolder(const QString &folder);
// Registers the four upright JetBrains Mono faces mono() uses (Regular, Medium, SemiBold, Bold)
// found in `folder`, every time it is called; returns how many it added.
int registerMonoFaces(const QString &folder);

// The PostScript name of a resolved face ("BeVietnamPro-Medium"); empty when unknown.
QString postScriptName(const QRawFont &font);

} // namespace AppFonts
