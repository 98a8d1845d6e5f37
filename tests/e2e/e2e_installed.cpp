// Rovudova as `make install` puts it in place, staged under DESTDIR: the installed files and
// nothing of the build tree in them, the desktop entry, the installed launcher started on a
// private X server with a throwaway home until its window draws, the installed cy and browser
// relay against it, and `make uninstall` leaving nothing of it behind.
// The first frame's picture lands in build/tests/uishots/ for a person to look at.

#include "../SeededVault.h"
#include "../XvfbServer.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

XvfbServer *display = nullptr;

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// `make TARGET` in the sources with the test's build folder; the build itself is not run again.
Outcome make(const QString &target, const QStringList &variables)
{
    return run(u"make"_s,
               QStringList{u"-s"_s, u"-C"_s, QStringLiteral(ROVUDOVA_SOURCE_DIR), u"-o"_s, u"build"_s, target,
                           QStringLiteral("BUILD=" ROVUDOVA_BINARY_DIR)} + variables,
               QProcessEnvironment::systemEnvironment());
}

QString failure(const Outcome &outcome)
{
    return QString::fromLocal8Bit(outcome.out + outcome.err).right(3000);
}

// Every file and folder below `root`, relative to it.
QStringList entriesBelow(const QString &root, QDir::Filters filters)
{
    QStringList entries;
    QDirIterator it(root, filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries += QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

QStringList installedFiles(const QString &root) { return entriesBelow(root, QDir::Files); }

// What `make uninstall` may leave: the folders that other programs install into too.
QStringList sharedFolders(const QString &prefix)
{
    QStringList folders{u"etc"_s, u"etc/pam.d"_s};
    QString path;
    for (const QString &part : prefix.split(u'/', Qt::SkipEmptyParts)) {
        path += (path.isEmpty() ? u""_s : u"/"_s) + part;
        folders += path;
    }
    for (const char *shared : {"bin", "libexec", "share", "share/applications", "share/icons"})
        folders += path + u'/' + QLatin1String(shared);
    folders.sort();
    return folders;
}

} // namespace

class TestInstalled : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed system-wide: the programs, the desktop files, the PAM service and the list that
    // uninstall reads; the application runs from there and finds its helpers there.
    void installedApplication()
    {
        QTemporaryDir stage;
        QVERIFY(stage.isValid());
        const QString prefix = u"/usr/local"_s;
        const QString root = stage.path() + prefix;
        const Outcome installed = make(u"install"_s, {u"PREFIX="_s + prefix, u"DESTDIR="_s + stage.path()});
        QVERIFY2(installed.status == 0, qPrintable(failure(installed)));

        const QStringList files = installedFiles(stage.path());
        for (const char *expected :
             {"usr/local/bin/rovudova", "usr/local/bin/rovudova-cloud", "usr/local/libexec/rovudova/rovudova-app",
              "usr/local/libexec/rovudova/cy", "usr/local/libexec/rovudova/cy-mcp",
              "usr/local/libexec/rovudova/rovudova-browser-relay",
              "usr/local/share/applications/com.zureriziv.rovudova.desktop",
              "usr/local/share/icons/hicolor/48x48/apps/com.zureriziv.rovudova.png",
              "usr/local/share/rovudova/browser-extension/manifest.json", "usr/local/share/doc/rovudova/copyright",
              "etc/pam.d/rovudova", "usr/local/share/rovudova/install_manifest.txt"})
            QVERIFY2(files.contains(QLatin1String(expected)), expected);

        // The list names every installed file where it is on the user's machine.
        QFile manifest(root + u"/share/rovudova/install_manifest.txt"_s);
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        QStringList listed = QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
        listed.sort();
        QStringList expectedList;
        for (const QString &file : files)
            expectedList += u'/' + file;
        QCOMPARE(listed, expectedList);

        // The PAM service authenticates as the system's own logins do.
        QFile pam(stage.path() + u"/etc/pam.d/rovudova"_s);
        QVERIFY(pam.open(QIODevice::ReadOnly));
        const QByteArray pamText = pam.readAll();
        QVERIFY(pamText.contains("\n@include common-auth\n"));
        QVERIFY(pamText.contains("\n@include common-account\n"));

        // Nothing installed names the build or the sources: everything is found from where it
        // is installed.
        for (const QString &file : files) {
            QFile installedFile(stage.path() + u'/' + file);
            QVERIFY(installedFile.open(QIODevice::ReadOnly));
            const QByteArray bytes = installedFile.readAll();
            for (const char *tree : {ROVUDOVA_BINARY_DIR, ROVUDOVA_SOURCE_DIR})
                QVERIFY2(!bytes.contains(tree), qPrintable(file + u" names "_s + QLatin1String(tree)));
        }

        // The entry is valid and starts the installed launcher.
        const QString entry = root + u"/share/applications/com.zureriziv.rovudova.desktop"_s;
        const Outcome validated = run(u"desktop-file-validate"_s, {entry}, QProcessEnvironment::systemEnvironment());
        QVERIFY2(validated.status == 0 && validated.out.trimmed().isEmpty(), qPrintable(failure(validated)));
        QFile entryFile(entry);
        QVERIFY(entryFile.open(QIODevice::ReadOnly));
        QVERIFY(entryFile.readAll().contains("\nExec=/usr/local/bin/rovudova %u\n"));

        runInstalled(root);

        const Outcome removed = make(u"uninstall"_s, {u"PREFIX="_s + prefix, u"DESTDIR="_s + stage.path()});
        QVERIFY2(removed.status == 0, qPrintable(failure(removed)));
        QCOMPARE(installedFiles(stage.path()), QStringList());
        QCOMPARE(entriesBelow(stage.path(), QDir::Dirs), sharedFolders(prefix));
    }

    // Installed into the user's home: no PAM service (only the system can add one), and
    // uninstall takes back all the rest.
    void userInstall()
    {
        QTemporaryDir stage;
        QVERIFY(stage.isValid());
        const QString prefix = QDir::homePath() + u"/.local"_s;
        const Outcome installed = make(u"install"_s, {u"PREFIX="_s + prefix, u"DESTDIR="_s + stage.path()});
        QVERIFY2(installed.status == 0, qPrintable(failure(installed)));
        const QStringList files = installedFiles(stage.path());
        QVERIFY(files.contains(prefix.mid(1) + u"/bin/rovudova"_s));
        QVERIFY(!files.contains(u"etc/pam.d/rovudova"_s));

        const Outcome removed = make(u"uninstall"_s, {u"PREFIX="_s + prefix, u"DESTDIR="_s + stage.path()});
        QVERIFY2(removed.status == 0, qPrintable(failure(removed)));
        QCOMPARE(installedFiles(stage.path()), QStringList());
        QStringList left = sharedFolders(prefix);
        left.removeAll(u"etc"_s);
        left.removeAll(u"etc/pam.d"_s);
        QCOMPARE(entriesBelow(stage.path(), QDir::Dirs), left);

        // Nothing installed there any more: a second uninstall says so.
        const Outcome again = make(u"uninstall"_s, {u"PREFIX="_s + prefix, u"DESTDIR="_s + stage.path()});
        QVERIFY(again.status != 0);
        QVERIFY(QString::fromLocal8Bit(again.err).simplified().contains(u"install_manifest.txt does not exist"_s));
    }

private:
    // The installed launcher in a fresh home whose vault holds one key, until its window
    // shows; the installed cy lists the key, the application names its installed helpers, and the
    // host manifest it writes for Chromium starts the installed browser relay, which reaches it.
    static void runInstalled(const QString &root)
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = u"OpenAI production"_s;
        secret.envName = u"OPENAI_API_KEY"_s;
        // A made-up value of the right shape (fake key).
        secret.value = u"sk-proj-FAKEfakeFAKEfakeFAKEfakeFAKEfake0000"_s;
        secret.createdAt = secret.updatedAt = secret.rotatedAt = QDateTime::currentDateTimeUtc().addDays(-3);
        // A user with Chromium: the application gives it the browser relay's host manifest.
        QVERIFY(QDir().mkpath(home.path() + u"/.config/chromium"_s));
        QVERIFY(seedVault(home.path() + u"/.config/Rovudova"_s, home.path() + u"/.local/share/Rovudova"_s,
                          {{u"requireUnlock"_s, false}, {u"quickGuideSeen"_s, true}}, {secret}));

        // A user's session: their home and the desktop's display, nothing of the test's own
        // folders.
        QProcessEnvironment environment = display->environment();
        environment.insert(u"HOME"_s, home.path());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ROVUDOVA_TEST_RUNNER", "CY_SOCK"})
            environment.remove(QLatin1String(name));
        environment.insert(u"QT_LOGGING_RULES"_s, u"com.zureriziv.rovudova.ui.info=true"_s);

        QProcess application;
        application.setProcessEnvironment(environment);
        application.start(root + u"/bin/rovudova"_s, {});
        QVERIFY(application.waitForStarted());
        const auto stop = qScopeGuard([&application] {
            if (application.state() != QProcess::NotRunning) {
                application.kill();
                application.waitForFinished();
            }
        });
        QByteArray log;
        QVERIFY2(QTest::qWaitFor([&] {
            log += application.readAllStandardError();
            return log.contains("the window shows its first frame") || application.state() == QProcess::NotRunning;
        }, 60000), log.constData());
        QVERIFY2(log.contains("the window shows its first frame"), log.constData());
        QDir().mkpath(QStringLiteral(UISHOTS_DIR));
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QStringLiteral(UISHOTS_DIR "/installed-first-frame.png"));

        const QString socketPath = home.path() + u"/.local/share/Rovudova/cy.sock"_s;
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(socketPath); }, 30000));
        const Outcome listed = run(root + u"/libexec/rovudova/cy"_s, {u"ls"_s}, environment);
        QCOMPARE(listed.status, 0);
        // Compared without printing: the listing must hold names only.
        QVERIFY(listed.out == "OPENAI_API_KEY\tOpenAI production\n");

        // The folder the application tells agents its helpers are in: the installed one.
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        QVERIFY(socket.waitForConnected(10000));
        socket.write("APP\n");
        QByteArray reply;
        while (!reply.endsWith('\n') && socket.waitForReadyRead(10000))
            reply += socket.readAll();
        QVERIFY2(reply.startsWith("OK "), reply.constData());
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(reply.mid(3).trimmed())), root + u"/libexec/rovudova"_s);

        // The browser's host manifest names the installed relay, which reaches the application
        // as the browser would start it: it answers, and asks for a pairing first.
        const QString hostManifest = home.path() + u"/.config/chromium/NativeMessagingHosts/com.zureriziv.rovudova.json"_s;
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(hostManifest); }, 30000));
        QFile hostManifestFile(hostManifest);
        QVERIFY(hostManifestFile.open(QIODevice::ReadOnly));
        const QJsonObject host = QJsonDocument::fromJson(hostManifestFile.readAll()).object();
        QCOMPARE(host.value(u"path"_s).toString(), root + u"/libexec/rovudova/rovudova-browser-relay"_s);
        const QJsonArray origins = host.value(u"allowed_origins"_s).toArray();
        QCOMPARE(origins.size(), 1);
        QProcess relay;
        relay.setProcessEnvironment(environment);
        relay.start(host.value(u"path"_s).toString(), {origins.first().toString()});
        QVERIFY(relay.waitForStarted());
        const QByteArray message = R"({"path":"/status"})";
        const auto length = quint32(message.size());
        relay.write(QByteArray(reinterpret_cast<const char *>(&length), sizeof length) + message);
        QVERIFY(relay.waitForFinished(30000));
        QCOMPARE(relay.exitCode(), 0);
        const QByteArray relayed = relay.readAllStandardOutput();
        QVERIFY2(relayed.mid(sizeof length).contains(R"("status":401)"), relayed.constData());

        application.terminate();
        QVERIFY(application.waitForFinished(30000));
        QCOMPARE(application.exitStatus(), QProcess::NormalExit);
        QCOMPARE(application.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "e2e_installed: no X server: %s\n", qPrintable(server.error()));
        return 1;
    }
    display = &server;
    server.useInThisProcess();
    QGuiApplication app(argc, argv);
    TestInstalled test;
    return QTest::qExec(&test, argc, argv);
}
#include "e2e_installed.moc"
