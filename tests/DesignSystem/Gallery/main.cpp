// rovudova-gallery --out DIR [--page NAME] [--theme light|dark|both] [--lang vi|en|both]
//
// Renders each page of the component gallery under the offscreen platform with the software
// scene graph, as a user would see it, to DIR/<page>-<theme>-<lang>.png. Each page is loaded
// once and then switched live through the themes and languages, so whatever does not follow a
// switch shows in the pictures. Exits with 1 on any warning (a QML error, a binding that
// fails, an unknown symbol) and with 2 on a usage error.

#include "Core/AppLanguage.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "GalleryVaults.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Support/UserDefaults.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int warningCount = 0;

void recordMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    ++warningCount;
    const QString where = context.category && qstrcmp(context.category, "default") != 0
        ? QString::fromLatin1(context.category) + QStringLiteral(": ")
        : QString();
    std::fprintf(stderr, "rovudova-gallery: %s%s\n", qPrintable(where), qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

const QString pageFolder = QStringLiteral(":/qt/qml/Rovudova/Gallery");

// "ColorsPage.qml" -> "colors", "SheetHeaderPage.qml" -> "sheet-header".
QString pageName(QString file)
{
    file.chop(int(qstrlen("Page.qml")));
    QString name;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file.at(i).isUpper() && i > 0)
            name.append(QLatin1Char('-'));
        name.append(file.at(i).toLower());
    }
    return name;
}

QMap<QString, QString> pages() // name -> file
{
    QMap<QString, QString> found;
    QDirIterator it(pageFolder, {QStringLiteral("*Page.qml")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        found.insert(pageName(it.fileName()), it.fileName());
    }
    return found;
}

QStringList choice(const QString &value, const QStringList &allowed)
{
    if (value == QLatin1String("both"))
        return allowed;
    if (allowed.contains(value))
        return {value};
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qInstallMessageHandler(recordMessages);
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the pages of the component gallery to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Only this page."), QStringLiteral("NAME"));
    const QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("light, dark or both (default)."),
                                         QStringLiteral("THEME"), QStringLiteral("both"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("vi, en or both (default)."),
                                        QStringLiteral("LANG"), QStringLiteral("both"));
    parser.addOptions({outOption, pageOption, themeOption, langOption});
    parser.process(app);

    const QMap<QString, QString> all = pages();
    const QStringList themes = choice(parser.value(themeOption), {QStringLiteral("light"), QStringLiteral("dark")});
    const QStringList languages = choice(parser.value(langOption), {QStringLiteral("vi"), QStringLiteral("en")});
    const QString page = parser.value(pageOption);
    if (!parser.isSet(outOption) || themes.isEmpty() || languages.isEmpty() || (!page.isEmpty() && !all.contains(page))) {
        std::fprintf(stderr, "%s\npages: %s\n", qPrintable(parser.helpText()), qPrintable(all.keys().join(QStringLiteral(", "))));
        return 2;
    }
    const QDir out(parser.value(outOption));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "rovudova-gallery: cannot create %s\n", qPrintable(out.path()));
        return 2;
    }

    // Settings of its own and a light desktop: the theme setting alone decides.
    QTemporaryDir settingsDir;
    UserDefaults defaults(settingsDir.filePath(QStringLiteral("settings.json")));
    FakeColorScheme desktop(ColorScheme::Light);
    Appearance appearance(defaults, desktop);
    // The vault pages' services; they bring an appearance of their own, which the gallery's
    // replaces.
    LanguageSwitcher switcher;
    GalleryVaults vaults(switcher, nullptr);
    Appearance::install(&appearance);
    DesignSystem::installLanguage(&switcher);

    QQmlEngine engine;
    DesignSystem::setUpEngine(engine);

    int written = 0;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!page.isEmpty() && it.key() != page)
            continue;
        // Where it was, should a test's time run out.
        std::fprintf(stderr, "rovudova-gallery: %s\n", qPrintable(it.key()));
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl(QStringLiteral("qrc") + pageFolder + QLatin1Char('/') + it.value()));
        if (view.status() != QQuickView::Ready) {
            for (const QQmlError &error : view.errors())
                recordMessages(QtWarningMsg, {}, error.toString());
            continue;
        }
        view.show();
        // Popups and controls shown open or hovered finish their entry animations first.
        QEventLoop settle;
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
        for (const QString &theme : themes) {
            defaults.setValue(QStringLiteral("theme"), theme);
            for (const QString &language : languages) {
                switcher.activate(language);
                QCoreApplication::processEvents();
                const QString file = out.filePath(it.key() + QLatin1Char('-') + theme + QLatin1Char('-') + language + QStringLiteral(".png"));
                if (!view.grabWindow().save(file)) {
                    recordMessages(QtWarningMsg, {}, QStringLiteral("cannot write ") + file);
                    continue;
                }
                ++written;
            }
        }
    }
    DesignSystem::installLanguage(nullptr);
    Appearance::install(nullptr);
    std::fprintf(stderr, "rovudova-gallery: %d pictures in %s, %d warnings\n", written, qPrintable(out.path()), warningCount);
    return warningCount == 0 ? 0 : 1;
}
