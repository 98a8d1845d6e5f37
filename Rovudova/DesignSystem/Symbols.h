#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The symbols of the interface. The code keeps the SF Symbol names ("person.2.fill"); one
// table (Resources/Symbols/symbols.txt) maps each to the Material Symbols drawing that stands
// for it. A name the table lacks draws nothing and is logged once.
namespace Symbols {

struct Symbol {
    QString name; // "person.2.fill"
    QString file; // "group-fill"
    friend bool operator==(const Symbol &, const Symbol &) = default;
};

// The table, in its order; read once from the resources.
const QList<Symbol> &table();
// Parses the table's text: one "name file" pair per line, "#" starts a comment.
QList<Symbol> parseTable(const QString &text);

bool contains(const QString &name);
// The Material Symbols file standing for `name`; empty when the table lacks it.
QString file(const QString &name);
// The resource path of the drawing for `name`; empty, and logged once per name, when the
// table lacks it.
QString svgPath(const QString &name);
// The symbol drawn in `color`, filling a `size` square; a null image for an unknown name.
QImage render(const QString &name, const QColor &color, const QSize &size);

// The image provider "cyicon" behind CYIcon: image://cyicon/<AARRGGBB>/<name>.
inline constexpr const char *providerId = "cyicon";

class ImageProvider final : public QQuickImageProvider {
public:
    ImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace Symbols

// What CYIcon asks about the table in QML.
class CYSymbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    using QObject::QObject;

    QStringList names() const;
    // Known names only; an unknown name is logged once.
    Q_INVOKABLE bool has(const QString &name) const;
    Q_INVOKABLE QString file(const QString &name) const;
    // The image URL of `name` drawn in `color`; empty for an unknown name (logged once).
    Q_INVOKABLE QString source(const QString &name, const QColor &color) const;
};
