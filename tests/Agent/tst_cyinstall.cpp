// Installing the cy tool: the dialog's starting folder, what counts as installed, the copy
// with its toasts, the terminal command, and the QML save dialog itself.

#include "BridgeFixture.h"
#include "QmlSaveDialog.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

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

} // namespace

class TestCyInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultFolderOrder()
    {
        BridgeFixture f;
        const AgentBridge::Places &places = f.bridge->places();
        QCOMPARE(f.bridge->defaultInstallFolder(), places.realHome);
        makeFolder(places.systemRoot + QStringLiteral("/usr/local/bin"));
        QCOMPARE(f.bridge->defaultInstallFolder(), places.systemRoot + QStringLiteral("/usr/local/bin"));
        makeFolder(places.realHome + QStringLiteral("/.local/bin"));
        QCOMPARE(f.bridge->defaultInstallFolder(), places.realHome + QStringLiteral("/.local/bin"));
        makeFolder(places.systemRoot + QStringLiteral("/home/linuxbrew/.linuxbrew/bin"));
        QCOMPARE(f.bridge->defaultInstallFolder(), places.systemRoot + QStringLiteral("/home/linuxbrew/.linuxbrew/bin"));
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
        writeFile(f.bridge->places().cyProgram, "#!/bin/sh\necho cy\n");
        const QString folder = f.bridge->places().realHome + QStringLiteral("/.local/bin");
        makeFolder(folder);
        writeFile(folder + QStringLiteral("/cy"), "old tool");
        QFile::setPermissions(folder + QStringLiteral("/cy"), QFile::ReadOwner | QFile::WriteOwner);

        f.saveDialog.answer = folder + QStringLiteral("/cy");
        QVERIFY(QCoro::waitFor(f.bridge->installCLI()));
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

        // Elsewhere: the toast names the folder.
        const QString other = f.dir.filePath(QStringLiteral("tools"));
        makeFolder(other);
        QVERIFY(f.bridge->installCLI(other + QStringLiteral("/cy")));
        QCOMPARE(f.toaster.current().text,
                 QStringLiteral("Đã cài cy vào %1 — thêm thư mục này vào PATH").arg(other));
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
        AgentBridge bridge(places, {*f.defaults, f.clock, f.lock, *f.store, ProcFsProcessTable::shared(), f.toaster,
                                    f.saveDialog});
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
