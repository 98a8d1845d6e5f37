/*
 * Turns a symbol name into a tinted image. A text table from the resources is parsed once into a
 * list and a name-to-file hash, and the lookups below go through that shared index. QML gets there
 * in two steps: CYSymbols::source packs a colour and a name into an image URL, and
 * ImageProvider::requestImage takes the id apart again and calls render, so both must keep the
 * same id layout. An unknown name travels through as an empty path and ends as a null image.
 */
#include "DesignSystem/Symbols.h"

#include "Support/Logging.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace Symbols {

namespace {

constexpr const char *tablePath = ":/rovudova/Symbols/symbols.txt";
// Side of the square drawn when the caller gives no usable size.
constexpr int defaultPixels = 48;

struct Index {
    QList<Symbol> symbols;
    QHash<QString, QString> files; // name -> file
};

// Built on first use; C++ guarantees that one thread runs the initialiser while others wait.
// Afterwards the value is only read, so lookups take no lock. If the table cannot be opened, the
// empty index stays for the life of the process and every name counts as unknown.
const Index &index()
{
    static const Index value = [] {
        Index built;
        QFile file(QString::fromLatin1(tablePath));
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(lcUi) << "the symbol table is missing from the resources";
            return built;
        }
        built.symbols = parseTable(QString::fromUtf8(file.readAll()));
        // A name listed twice keeps both entries in the list, but the hash holds the file of the
        // later line.
        for (const Symbol &symbol : std::as_const(built.symbols))
            built.files.insert(symbol.name, symbol.file);
        return built;
    }();
    return value;
}

// Logs an unknown name the first time it is asked for.
void reportUnknown(const QString &name)
{
    // Image providers can be called from Qt Quick's loader threads, so the set of names needs the
    // lock.
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(name))
        return;
    reported.insert(name);
    qCWarning(lcUi).noquote() << "no symbol named" << ('"' + name + '"') << "in the symbol table: nothing is drawn";
}

} // namespace

QList<Symbol> parseTable(const QString &text)
{
    QList<Symbol> symbols;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Cut before the fields are counted: "a b # note" still has two fields, and a line holding
        // only a comment has none and is passed over without a warning.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 2)
            symbols.append({fields.at(0), fields.at(1)});
        else if (!fields.isEmpty())
            qCWarning(lcUi) << "ignoring a malformed line of the symbol table:" << line.simplified();
    }
    return symbols;
}

const QList<Symbol> &table() { return index().symbols; }

bool contains(const QString &name) { return index().files.contains(name); }

QString file(const QString &name) { return index().files.value(name); }

QString svgPath(const QString &name)
{
    const auto it = index().files.constFind(name);
    if (it == index().files.constEnd()) {
        reportUnknown(name);
        return {};
    }
    return QStringLiteral(":/rovudova/Symbols/") + *it + QStringLiteral(".svg");
}

QImage render(const QString &name, const QColor &color, const QSize &size)
{
    const QString path = svgPath(name);
    if (path.isEmpty())
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qCWarning(lcUi) << "the drawing of the symbol" << name << "cannot be read";
        return {};
    }
    // A request without a size arrives as an invalid QSize; one with a zero side, such as 0x24, is
    // replaced too, because an empty image could not be painted on.
    QImage image(size.isValid() && !size.isEmpty() ? size : QSize(defaultPixels, defaultPixels),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    // The drawing only gives the shape: keep its coverage, take the colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the colour by the alpha already there: a half-covered edge pixel becomes the
    // colour at half opacity, an untouched one stays transparent. This must therefore follow the
    // drawing.
    painter.fillRect(image.rect(), color);
    painter.end();
    return image;
}

ImageProvider::ImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "ff3366cc/person.2.fill" gives the colour "#ff3366cc" and the name "person.2.fill". Without
    // a slash the whole id is read as the colour and the name stays empty, which renders nothing.
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QColor color = QColor::fromString(QLatin1Char('#') + id.left(slash));
    const QString name = slash < 0 ? QString() : id.mid(slash + 1);
    QImage image = color.isValid() ? render(name, color, requestedSize) : QImage();
    if (size)
        *size = image.size();
    return image;
}

} // namespace Symbols

QStringList CYSymbols::names() const
{
    QStringList list;
    for (const Symbols::Symbol &symbol : Symbols::table())
        list.append(symbol.name);
    return list;
}

bool CYSymbols::has(const QString &name) const
{
    // No name means no symbol, which is not a mistake worth a log line.
    return !name.isEmpty() && !Symbols::svgPath(name).isEmpty();
}

QString CYSymbols::file(const QString &name) const { return Symbols::file(name); }

QString CYSymbols::source(const QString &name, const QColor &color) const
{
    if (!has(name))
        return {};
    // The padding keeps a small alpha readable: 0x0a112233 prints as "a112233", seven digits that
    // QColor would reject, and becomes "0a112233".
    return QStringLiteral("image://") + QLatin1String(Symbols::providerId) + QLatin1Char('/')
        + QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0')) + QLatin1Char('/') + name;
}
