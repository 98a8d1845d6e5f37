// rovudova-iconmaker FOLDER: writes the application icon, the sidebar's mark, as hicolor PNGs
// (FOLDER/hicolor/NxN/apps/com.zureriziv.rovudova.png). Run by the build.

#include "App/AppIcon.h"
#include "Support/AppIdentity.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Qt removes the options it recognises from argc and argv, so the arguments are counted only
    // after this.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: rovudova-iconmaker FOLDER\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int side : AppIcon::sizes) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(side);
        const QString file = folder + QLatin1Char('/') + QString(AppIdentity::bundleId) + QStringLiteral(".png");
        // mkpath also creates missing parents and succeeds when the folder exists, so a repeated
        // run works. The first failure ends the run with status 1, leaving the sizes already
        // written in place.
        if (!QDir().mkpath(folder) || !AppIcon::image(side).save(file, "PNG")) {
            std::fprintf(stderr, "rovudova-iconmaker: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
