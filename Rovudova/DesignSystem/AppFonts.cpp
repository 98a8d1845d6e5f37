/*
 * Builds fonts of three families from a pixel size and a weight, keeps the named type scale, and
 * registers the font files. named() looks a style up in the scale and font() passes it to
 * appText(), display() or mono(), which choose the family and, for the application's own families,
 * snap the weight to one of a few steps. mono() depends on whether its family is installed, an
 * answer cached until the font database changes. postScriptName() stands apart and reads a font's
 * raw name table.
 */
#include "DesignSystem/AppFonts.h"

#include "Support/Logging.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QRawFont>
#include <QtEndian>

#include <optional>

namespace AppFonts {

namespace {

QFont face(const char *family, int pixelSize, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

// The four weights the text and fixed-width families come in.
QFont::Weight fourFaceWeight(int weight)
{
    // Rounds down to the nearest step: 650 gives DemiBold (600) and 450 gives Normal (400).
    // Lighter weights such as 300 go up to Normal, and 800 comes down to Bold.
    if (weight >= QFont::Bold)
        return QFont::Bold;
    if (weight >= QFont::DemiBold)
        return QFont::DemiBold;
    if (weight >= QFont::Medium)
        return QFont::Medium;
    return QFont::Normal;
}

// Whether the fixed-width family is installed. Asking the font database costs about as much
// as laying out a line (it resolves the name through fontconfig), and every code-like text of
// a page asks: the answer is kept until the fonts change (an application font added or
// removed), and asked again of a new application.
bool hasMonoFamily()
{
    // A QPointer becomes null when the application is destroyed, so a new application at the same
    // address is still recognised as new.
    static QPointer<QGuiApplication> followed;
    static std::optional<bool> known;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a QGuiApplication there is no signal to drop a kept answer, so nothing is cached.
    if (!app)
        return QFontDatabase::hasFamily(QString::fromLatin1(monoFamily));
    if (followed != app) {
        followed = app;
        known.reset();
        // With the application as context the connection ends with it; the lambda captures nothing
        // because the answer is static.
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { known.reset(); });
    }
    if (!known)
        known = QFontDatabase::hasFamily(QString::fromLatin1(monoFamily));
    return *known;
}

// The file names of those four faces of the fixed-width family.
constexpr const char *monoFaceFiles[] = {"JetBrainsMono-Regular.ttf", "JetBrainsMono-Medium.ttf",
                                         "JetBrainsMono-SemiBold.ttf", "JetBrainsMono-Bold.ttf"};

} // namespace

QFont appText(int pixelSize, int weight) { return face(textFamily, pixelSize, fourFaceWeight(weight)); }

QFont display(int pixelSize, int weight)
{
    // Only weights from 600 up to 699 give DemiBold; all others, even 400, become Bold.
    const bool semibold = weight >= QFont::DemiBold && weight < QFont::Bold;
    return face(displayFamily, pixelSize, semibold ? QFont::DemiBold : QFont::Bold);
}

QFont mono(int pixelSize, int weight)
{
    if (hasMonoFamily()) {
        QFont font = face(monoFamily, pixelSize, fourFaceWeight(weight));
        font.setFixedPitch(true);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    // The system's font gets the weight as asked, not snapped: 650 stays 650 here.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

namespace {

// The names are the keys of named(). The weights are already steps that the family functions keep,
// so snapping changes none of these rows.
constexpr TypeStyle scale[] = {
    {"appMicroBold", Face::Text, 10, QFont::Bold},
    {"appSmallSemibold", Face::Text, 11, QFont::DemiBold},
    {"appSmallBold", Face::Text, 11, QFont::Bold},
    {"appCaptionRegular", Face::Text, 12, QFont::Normal},
    {"appCaption", Face::Text, 12, QFont::Medium},
    {"appCaptionSemibold", Face::Text, 12, QFont::DemiBold},
    {"appCaptionBold", Face::Text, 12, QFont::Bold},
    {"appFootnoteRegular", Face::Text, 13, QFont::Normal},
    {"appFootnote", Face::Text, 13, QFont::Medium},
    {"appFootnoteSemibold", Face::Text, 13, QFont::DemiBold},
    {"appFootnoteBold", Face::Text, 13, QFont::Bold},
    {"appCallout", Face::Text, 14, QFont::Medium},
    {"appCalloutSemibold", Face::Text, 14, QFont::DemiBold},
    {"appCalloutBold", Face::Text, 14, QFont::Bold},
    {"appBodyRegular", Face::Text, 15, QFont::Normal},
    {"appBody", Face::Text, 15, QFont::Medium},
    {"appBodySemibold", Face::Text, 15, QFont::DemiBold},
    {"appBodyBold", Face::Text, 15, QFont::Bold},
    {"displayLarge", Face::Display, 28, QFont::Bold},
    {"displayTitle", Face::Display, 24, QFont::Bold},
    {"displayTitle2", Face::Display, 20, QFont::Bold},
    {"displayTitle3", Face::Display, 16, QFont::Bold},
    {"displayHeadline", Face::Display, 15, QFont::DemiBold},
    {"monoMicro", Face::Mono, 10, QFont::Medium},
    {"monoSmall", Face::Mono, 11, QFont::Medium},
    {"monoCaption", Face::Mono, 12, QFont::Medium},
    {"monoFootnote", Face::Mono, 13, QFont::Medium},
    {"monoFootnoteSemibold", Face::Mono, 13, QFont::DemiBold},
    {"monoCallout", Face::Mono, 14, QFont::Medium},
    {"monoCalloutSemibold", Face::Mono, 14, QFont::DemiBold},
    {"monoBody", Face::Mono, 15, QFont::Medium},
};

} // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const TypeStyle> typeScale() { return scale; }

QFont font(const TypeStyle &style)
{
    switch (style.face) {
    case Face::Display: return display(style.pixelSize, style.weight);
    case Face::Mono: return mono(style.pixelSize, style.weight);
    case Face::Text: break;
    }
    return appText(style.pixelSize, style.weight);
}

QFont named(std::string_view name)
{
    for (const TypeStyle &style : scale) {
        if (name == style.name)
            return font(style);
    }
    // An unknown name still gives a usable text font, at 12 pixels.
    return appText(12);
}

int registerFontFolder(const QString &folder)
{
    int added = 0;
    // Fonts may lie in the folder itself or in its "Fonts" subfolder; a folder that does not exist
    // lists no files and adds nothing.
    for (const QString &dir : {folder, folder + QStringLiteral("/Fonts")}) {
        const QDir d(dir);
        const QStringList files = d.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            // addApplicationFont returns an id from 0 upwards, or -1 on failure, so 0 counts as
            // success.
            if (QFontDatabase::addApplicationFont(d.filePath(file)) >= 0)
                ++added;
            else
                qCWarning(lcUi) << "could not register the font" << file;
        }
    }
    return added;
}

int registerMonoFaces(const QString &folder)
{
    int added = 0;
    const QDir d(folder);
    for (const char *file : monoFaceFiles) {
        const QString path = d.filePath(QString::fromLatin1(file));
        // An absent face is passed over quietly; only a file that is there and fails to register
        // gets a warning.
        if (!QFile::exists(path))
            continue;
        if (QFontDatabase::addApplicationFont(path) >= 0)
            ++added;
        else
            qCWarning(lcUi) << "could not register the font" << path;
    }
    if (added == 0)
        qCInfo(lcUi) << "no fixed-width faces in" << folder << "- code-like text uses the system's fixed-width font";
    return added;
}

int registerAppFonts()
{
    // Main thread only, during start-up: a plain flag is enough.
    static bool registered = false;
    if (registered)
        return 0;
    // Set before the work, so a failed registration is not tried again. Later calls return 0,
    // which then does not mean that no fonts are registered.
    registered = true;
    return registerFontFolder(QString::fromLatin1(resourceFolder)) + registerMonoFaces(QString::fromLatin1(monoFolder));
}

QString postScriptName(const QRawFont &font)
{
    // The OpenType "name" table: a header (format, count, string offset), then records of six
    // big-endian 16-bit numbers (platform, encoding, language, name id, length, offset).
    const QByteArray table = font.fontTable("name");
    // Reads one number, or gives -1 when it would run past the table. No 16-bit value is negative,
    // so -1 cannot be mistaken for data; a font without the table fails at the count and yields an
    // empty name.
    const auto u16 = [&table](qsizetype at) -> int {
        if (at < 0 || at + 2 > table.size())
            return -1;
        return qFromBigEndian<quint16>(table.constData() + at);
    };
    const int count = u16(2);
    const int strings = u16(4);
    if (count < 0 || strings < 0)
        return {};
    for (int i = 0; i < count; ++i) {
        // Six header bytes, then twelve for each record: record 2 starts at byte 30, with its name
        // id at 36, length at 38 and offset at 40.
        const qsizetype record = 6 + qsizetype(i) * 12;
        const int platform = u16(record);
        const int nameId = u16(record + 6);
        const int length = u16(record + 8);
        const int offset = u16(record + 10);
        // Name id 6 is the PostScript name.
        if (nameId != 6 || length < 0 || offset < 0)
            continue;
        // A record's offset counts from the start of the string storage, not of the table.
        const qsizetype start = qsizetype(strings) + offset;
        // A string reaching past the end of the table is skipped, so a later record can still
        // supply the name.
        if (start + length > table.size())
            continue;
        const QByteArray bytes = table.mid(start, length);
        if (platform == 1) // Macintosh: one byte per character
            return QString::fromLatin1(bytes);
        if (platform == 0 || platform == 3) { // Unicode, Windows: UTF-16 big-endian
            QString name;
            // Takes two bytes at a time; an odd last byte is left out.
            for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
                name.append(QChar(qFromBigEndian<quint16>(bytes.constData() + at)));
            return name;
        }
    }
    return {};
}

} // namespace AppFonts
