// Installing the cy tool: into the user's binary folder without a dialog, what counts as
// installed, the copy with its toasts and failures, the terminal command, and the QML save
// dialog itself.

#include "BridgeFixture.h"
#include "Platform/Dialogs/QmlSaveDialog.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void makeFolder(const QString &path) { QVERIFY(QDir().mkpath(path)); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture's bridge with this command path.
std::unique_ptr<AgentBridge> withPath(BridgeFixture &f, const QStringList &commandPath)
{
    AgentBridge::Places places = f.bridge->places();
    places.commandPath = commandPath;
    return std::make_unique<AgentBridge>(places, f.services());
}

} // namespace

class TestCyInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // No dialog: the tool goes into the user's ~/.local/bin, made when missing, replacing an
    // older copy; the toast names the folder and says whether typing "cy" finds it there.
    void installsIntoTheUserFolder_data()
    {
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("on the path, an older cy there") << true << true;
        QTest::newRow("on the path before it exists") << true << false;
        QTest::newRow("off the path") << false << false;
    }

    void installsIntoTheUserFolder()
    {
        QFETCH(bool, onPath);
        QFETCH(bool, folderThere);
        BridgeFixture f;
        const QString folder = f.bridge->places().realHome + u"/.local/bin"_s;
        const QString cy = folder + u"/cy"_s;
        QStringList commandPath{u"/usr/bin"_s};
        if (onPath)
            commandPath += folder;
        const auto bridge = withPath(f, commandPath);
        QSignalSpy installed(bridge.get(), &AgentBridge::cliInstalled);
        QSignalSpy failed(bridge.get(), &AgentBridge::cliInstallFailed);
        writeFile(bridge->places().cyProgram, "#!/bin/sh\necho cy\n");
        if (folderThere) {
            makeFolder(folder);
            writeFile(cy, "old tool");
            QFile::setPermissions(cy, QFile::ReadOwner | QFile::WriteOwner);
        }

        QVERIFY(QCoro::waitFor(bridge->installCLI()));
        QCOMPARE(readFile(cy), QByteArray("#!/bin/sh\necho cy\n"));
        QVERIFY(QFileInfo(cy).permissions().testFlag(QFile::ExeOther));
        QCOMPARE(f.defaults->stringOrDefault(QStringLiteral("cyInstalledPath")), cy);
        QCOMPARE(f.toaster.current().text,
                 onPath ? QStringLiteral("Đã cài cy vào ~/.local/bin — mở terminal gõ cy ls để thử")
                        : QStringLiteral("Đã cài cy vào ~/.local/bin — thêm thư mục này vào PATH"));
        QCOMPARE(f.toaster.current().icon, QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(installed.takeFirst(), (QVariantList{cy, onPath}));
        QCOMPARE(failed.count(), 0);
        QVERIFY(!QFileInfo::exists(f.bridge->places().systemRoot + u"/usr/local/bin/cy"_s));
    }

    void installedHints()
    {
        {
            BridgeFixture f;
            QVERIFY(!f.bridge->isCLIInstalled());
            makeFolder(f.bridge->places().systemRoot + QStringLiteral("/usr/local/bin"));
            writeFile(f.bridge->places().systemRoot + QStringLiteral("/usr/local/bin/cy"), "#!/bin/sh\n");
            QVERIFY(f.bridge->isCLIInstalled());
        }
        {
            BridgeFixture f;
            makeFolder(f.bridge->places().realHome + QStringLiteral("/.local/bin"));
            writeFile(f.bridge->places().realHome + QStringLiteral("/.local/bin/cy"), "#!/bin/sh\n");
            QVERIFY(f.bridge->isCLIInstalled());
        }
        {
            BridgeFixture f;
            // A stored text counts, another type does not.
            f.defaults->setValue(QStringLiteral("cyInstalledPath"), 3);
            QVERIFY(!f.bridge->isCLIInstalled());
            f.defaults->setValue(QStringLiteral("cyInstalledPath"), QStringLiteral("/gone/cy"));
            QVERIFY(f.bridge->isCLIInstalled());
        }
        {
            BridgeFixture f;
            QCOMPARE(f.command(QStringLiteral("PING")), QStringLiteral("OK cG9uZw=="));
            QVERIFY(f.bridge->isCLIInstalled());
        }
    }

    // A copy elsewhere names the folder and asks to put it on the path.
    void installElsewhereNamesTheFolder()
    {
        BridgeFixture f;
        writeFile(f.bridge->places().cyProgram, "tool");
        QSignalSpy installed(f.bridge.get(), &AgentBridge::cliInstalled);
        // A .local/bin that is not the user's, and not on the path, is no exception.
        const QString otherUsers = f.dir.filePath(u"other/.local/bin"_s);
        QVERIFY(f.bridge->installCLI(otherUsers + QStringLiteral("/cy")));
        QCOMPARE(f.toaster.current().text, QStringLiteral("Đã cài cy vào %1 — thêm thư mục này vào PATH").arg(otherUsers));
        QCOMPARE(installed.takeFirst(), (QVariantList{otherUsers + u"/cy"_s, false}));
    }

    // A failure is told where the user is (the toast and cliInstallFailed, with the folder and
    // the reason) and stores nothing; without a program to copy nothing is tried.
    void failures()
    {
        BridgeFixture f;
        QSignalSpy failed(f.bridge.get(), &AgentBridge::cliInstallFailed);
        QVERIFY(!QCoro::waitFor(f.bridge->installCLI()));
        QVERIFY(!f.toaster.isShowing());
        QCOMPARE(failed.count(), 0);

        writeFile(f.bridge->places().cyProgram, "tool");
        // A file where the folder should be: it can be neither made nor written into.
        const QString folder = f.bridge->places().realHome + u"/.local/bin"_s;
        makeFolder(f.bridge->places().realHome + u"/.local"_s);
        writeFile(folder, "not a folder");
        QVERIFY(!QCoro::waitFor(f.bridge->installCLI()));
        QCOMPARE(f.toaster.current().icon, QStringLiteral("xmark.octagon.fill"));
        QCOMPARE(failed.count(), 1);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("Không cài được cy vào ~/.local/bin: ")), qPrintable(message));
        QCOMPARE(f.toaster.current().text, message);
        QVERIFY(!f.defaults->contains(QStringLiteral("cyInstalledPath")));
        QVERIFY(!f.bridge->isCLIInstalled());
    }

    void terminalCommandIsQuoted()
    {
        BridgeFixture f;
        // A program path with an apostrophe, a blank and a command substitution in it.
        const QString folder = f.dir.filePath(QStringLiteral("it's $(touch pwned) here"));
        makeFolder(folder);
        AgentBridge::Places places = f.bridge->places();
        places.cyProgram = folder + QStringLiteral("/cy");
        writeFile(places.cyProgram, "#!/bin/sh\n");
        AgentBridge bridge(places, f.services());
        const QString command = bridge.terminalInstallCommand();
        QVERIFY(command.startsWith(QStringLiteral("mkdir -p ~/.local/bin && cp '")));

        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = f.dir.filePath(QStringLiteral("terminal-home"));
        makeFolder(home);
        env.insert(QStringLiteral("HOME"), home);
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(f.dir.path());
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
                 QStringLiteral("Đã cài cy — nhớ thêm ~/.local/bin vào PATH nếu chưa có\n"));
        QVERIFY(QFileInfo(home + QStringLiteral("/.local/bin/cy")).isExecutable());
        QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("pwned"))));
    }

    void qmlDialogLoadsAndCancels()
    {
        QmlSaveDialog dialog;
        DialogAnswer answer;
        QSignalSpy finished(&answer, &DialogAnswer::finished);
        std::unique_ptr<QQuickWindow> window(dialog.createWindow(
            SaveDialogRequest{QStringLiteral("Cài lệnh cy"), QStringLiteral("Bấm Lưu"), QStringLiteral("Cài cy"),
                              QDir::tempPath(), QStringLiteral("cy")},
            answer));
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Cài lệnh cy"));
        QVERIFY(QMetaObject::invokeMethod(window.get(), "present"));
        QObject *fileDialog = window->findChild<QObject *>(QStringLiteral("dialog"));
        QVERIFY(fileDialog);
        QVERIFY(QMetaObject::invokeMethod(fileDialog, "reject"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(), QString());
    }
};

int main(int argc, char *argv[])
{
    // The QML dialog needs a graphical application (offscreen under CTest).
    QGuiApplication app(argc, argv);
    TestCyInstall test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cyinstall.moc"
