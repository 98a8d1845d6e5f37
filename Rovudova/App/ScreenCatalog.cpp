#include "App/ScreenCatalog.h"

#include <QDirIterator>
#include <QHash>

namespace {

// Every screen module compiles its files into the resources under this folder.
const QString screensFolder = QStringLiteral(":/qt/qml/Rovudova/Screens");

QHash<QString, QUrl> findScreens()
{
    QHash<QString, QUrl> screens;
    QDirIterator it(screensFolder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString name = it.fileName();
        name.chop(4);
        // "qrc:/qt/qml/…": the same address the module's own imports use, so the file is
        // loaded as part of its module.
        screens.insert(name, QUrl(QStringLiteral("qrc") + path));
    }
    return screens;
}

} // namespace

QUrl ScreenCatalog::url(const QString &name)
{
    // The resources are fixed when the program starts.
    static const QHash<QString, QUrl> screens = findScreens();
    return screens.value(name);
}
