// Installing the cy tool: the dialog's starting folder, what counts as installed, the copy
// with its toasts, the terminal command, and the QML save dialog itself.

#include "../AnotherUser.h"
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

// The folders of the table's rows.
QString toolFolder(const AgentBridge &bridge, const QString &tag)
{
    const AgentBridge::Places &places = bridge.places();
    if (tag == u"home")
        return places.realHome + u"/.local/bin"_s;
    return places.systemRoot + (tag == u"brew" ? u"/home/linuxbrew/.linuxbrew/bin"_s : u"/usr/local/bin"_s);
}

} // namespace

class TestCyInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The dialog opens where the user can write and typing "cy" finds the tool.
    void defaultFolder_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing: the user's binary folder") << QStringList() << QStringList() << u"home"_s;
        QTest::newRow("a writable /usr/local/bin") << QStringList{u"local"_s} << QStringList() << u"local"_s;
        QTest::newRow("the user's folder on the path first")
            << QStringList{u"local"_s, u"brew"_s, u"home"_s} << QStringList{u"local"_s, u"home"_s} << u"home"_s;
        QTest::newRow("on the path before it exists") << QStringList{u"local"_s} << QStringList{u"home"_s} << u"home"_s;
        QTest::newRow("the user's folder off the path") << QStringList{u"local"_s, u"home"_s} << QStringList() << u"local"_s;
        QTest::newRow("Linuxbrew before /usr/local/bin") << QStringList{u"local"_s, u"brew"_s} << QStringList() << u"brew"_s;
    }

    void defaultFolder()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, onPath);
        QFETCH(QString, expected);
        BridgeFixture f;
        const auto folderOf = [&f](const QString &tag) { return toolFolder(*f.bridge, tag); };
        for (const QString &tag : made)
            makeFolder(folderOf(tag));
        QStringList commandPath{u"/usr/bin"_s};
        for (const QString &tag : onPath)
            commandPath += folderOf(tag);
        QCOMPARE(withPath(f, commandPath)->defaultInstallFolder(), folderOf(expected));
    }

    // A /usr/local/bin the user may not write to is not offered: the user's folder is.
    void unwritableSystemFolder()
    {
        switch (delegateToAnotherUser("unwritableSystemFolder")) {
        case Delegation::Impossible:
            QSKIP("no user but root can run this test here");
        case Delegation::Done:
            return;
        case Delegation::No:
            break;
        }
        BridgeFixture f;
        const QString local = toolFolder(*f.bridge, u"local"_s);
        makeFolder(local);
        QVERIFY(QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QCOMPARE(f.bridge->defaultInstallFolder(), toolFolder(*f.bridge, u"home"_s));
        QVERIFY(QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(f.bridge->defaultInstallFolder(), local);
    }

    // The dialog opens in the user's binary folder, made for it when it is missing.
    void installMakesTheUserFolder()
    {
        BridgeFixture f;
        writeFile(f.bridge->places().cyProgram, "#!/bin/sh\n");
        const QString folder = f.bridge->places().realHome + u"/.local/bin"_s;
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QCoro::waitFor(f.bridge->installCLI()));
        QCOMPARE(f.saveDialog.requests.first().folder, folder);
        QVERIFY(QFileInfo(folder).isDir());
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

    void installsThroughTheDialog()
    {
        BridgeFixture f;
        const QString folder = f.bridge->places().realHome + u"/.local/bin"_s;
        const auto bridge = withPath(f, {u"/usr/bin"_s, folder});
        QSignalSpy installed(bridge.get(), &AgentBridge::cliInstalled);
        writeFile(bridge->places().cyProgram, "#!/bin/sh\necho cy\n");
        makeFolder(folder);
        writeFile(folder + QStringLiteral("/cy"), "old tool");
        QFile::setPermissions(folder + QStringLiteral("/cy"), QFile::ReadOwner | QFile::WriteOwner);

        f.saveDialog.answer = folder + QStringLiteral("/cy");
        QVERIFY(QCoro::waitFor(bridge->installCLI()));
        const SaveDialogRequest request = f.saveDialog.requests.first();
        QCOMPARE(request.title, QStringLiteral("Cài lệnh cy"));
        QCOMPARE(request.acceptLabel, QStringLiteral("Cài cy"));
        QCOMPARE(request.folder, folder);
        QCOMPARE(request.fileName, QStringLiteral("cy"));
        // Replaced, and executable by everyone.
        QCOMPARE(readFile(folder + QStringLiteral("/cy")), QByteArray("#!/bin/sh\necho cy\n"));
        QVERIFY(QFileInfo(folder + QStringLiteral("/cy")).permissions().testFlag(QFile::ExeOther));
        QCOMPARE(f.defaults->stringOrDefault(QStringLiteral("cyInstalledPath")), folder + QStringLiteral("/cy"));
        QCOMPARE(f.toaster.current().text, QStringLiteral("Đã cài cy — mở terminal gõ cy ls để thử"));
        QCOMPARE(f.toaster.current().icon, QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(installed.takeFirst(), (QVariantList{folder + u"/cy"_s, true}));

        // Elsewhere, or in a .local/bin that is not on the path: the toast names the folder.
        const QString other = f.dir.filePath(QStringLiteral("tools"));
        const QString otherUsers = f.dir.filePath(u"other/.local/bin"_s);
        for (const QString &place : {other, otherUsers}) {
            makeFolder(place);
            QVERIFY(bridge->installCLI(place + QStringLiteral("/cy")));
            QCOMPARE(f.toaster.current().text, QStringLiteral("Đã cài cy vào %1 — thêm thư mục này vào PATH").arg(place));
            QCOMPARE(installed.takeFirst(), (QVariantList{place + u"/cy"_s, false}));
        }
    }

    void failuresAndCancels()
    {
        BridgeFixture f;
        // No program to copy: false, without a dialog or a toast.
        f.saveDialog.answer = f.dir.filePath(QStringLiteral("cy-copy"));
        QVERIFY(!QCoro::waitFor(f.bridge->installCLI()));
        QVERIFY(f.saveDialog.requests.isEmpty());
        QVERIFY(!f.toaster.isShowing());

        writeFile(f.bridge->places().cyProgram, "tool");
        f.saveDialog.answer.reset();
        QVERIFY(!QCoro::waitFor(f.bridge->installCLI()));
        QVERIFY(!f.toaster.isShowing());

        // A folder that does not exist: the error is shown, nothing is stored.
        QVERIFY(!f.bridge->installCLI(f.dir.filePath(QStringLiteral("nowhere/cy"))));
        QCOMPARE(f.toaster.current().icon, QStringLiteral("xmark.octagon.fill"));
        QVERIFY(!f.toaster.current().text.isEmpty());
        QVERIFY(!f.defaults->contains(QStringLiteral("cyInstalledPath")));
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
