#include "DesignSystem/AppFonts.h"

#include "Support/Logging.h"

#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QtEndian>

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

} // namespace

QFont appText(int pixelSize, int weight)
{
    QFont::Weight faceWeight = QFont::Normal;
    if (weight >= QFont::Bold)
        faceWeight = QFont::Bold;
    else if (weight >= QFont::DemiBold)
        faceWeight = QFont::DemiBold;
    else if (weight >= QFont::Medium)
        faceWeight = QFont::Medium;
    return face(textFamily, pixelSize, faceWeight);
}

QFont display(int pixelSize, int weight)
{
    const bool semibold = weight >= QFont::DemiBold && weight < QFont::Bold;
    return face(displayFamily, pixelSize, semibold ? QFont::DemiBold : QFont::Bold);
}

QFont mono(int pixelSize, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont displayLarge() { return display(28, QFont::Bold); }
QFont displayTitle() { return display(24, QFont::Bold); }
QFont displayHeadline() { return display(15, QFont::DemiBold); }
QFont appCaptionBold() { return appText(12, QFont::Bold); }
QFont appBody() { return appText(15, QFont::Medium); }
QFont appCaption() { return appText(12, QFont::Medium); }

int registerFontFolder(const QString &folder)
{
    int added = 0;
    for (const QString &dir : {folder, folder + QStringLiteral("/Fonts")}) {
        const QDir d(dir);
        const QStringList files = d.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            if (QFontDatabase::addApplicationFont(d.filePath(file)) >= 0)
                ++added;
            else
                qCWarning(lcUi) << "could not register the font" << file;
        }
    }
    return added;
}

int registerAppFonts()
{
    // Main thread only, during start-up: a plain flag is enough.
    static bool registered = false;
    if (registered)
        return 0;
    registered = true;
    return registerFontFolder(QString::fromLatin1(resourceFolder));
}

QString postScriptName(const QRawFont &font)
{
    // The OpenType "name" table: a header (format, count, string offset), then records of six
    // big-endian 16-bit numbers (platform, encoding, language, name id, length, offset).
    const QByteArray table = font.fontTable("name");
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
        const qsizetype record = 6 + qsizetype(i) * 12;
        const int platform = u16(record);
        const int nameId = u16(record + 6);
        const int length = u16(record + 8);
        const int offset = u16(record + 10);
        if (nameId != 6 || length < 0 || offset < 0)
            continue;
        const qsizetype start = qsizetype(strings) + offset;
        if (start + length > table.size())
            continue;
        const QByteArray bytes = table.mid(start, length);
        if (platform == 1) // Macintosh: one byte per character
            return QString::fromLatin1(bytes);
        if (platform == 0 || platform == 3) { // Unicode, Windows: UTF-16 big-endian
            QString name;
            for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
                name.append(QChar(qFromBigEndian<quint16>(bytes.constData() + at)));
            return name;
        }
    }
    return {};
}

} // namespace AppFonts
