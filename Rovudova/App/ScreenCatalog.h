#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Finds a screen by its type name among the screen modules the program was built with
// (Rovudova.Screens.*), so the window can show the screens of areas that exist and leave an
// empty page, or no sheet, for those that do not exist yet.
//   Loader { source: ScreenCatalog.url("SafetyView") }
class ScreenCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The screen's file, or an empty URL when no module holds a screen of that name.
    Q_INVOKABLE static QUrl url(const QString &name);
    Q_INVOKABLE static bool contains(const QString &name) { return !url(name).isEmpty(); }
};
