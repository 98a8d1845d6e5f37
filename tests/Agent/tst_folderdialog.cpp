// The QML folder dialog: what it shows, how it answers, the hidden folders it lists, and the
// awaited dialog as the services use it.

#include "Platform/Dialogs/QmlFolderDialog.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

FolderDialogRequest requestFor(const QString &folder)
{
    FolderDialogRequest request;
    request.title = QStringLiteral("Thư mục Home");
    request.message = QStringLiteral("Chọn thư mục Home của bạn");
    request.acceptLabel = QStringLiteral("Cho phép quét");
    request.folder = folder;
    return request;
}

QObject *dialogOf(QQuickWindow *window) { return window->findChild<QObject *>(QStringLiteral("dialog")); }

// The names the dialog's own folder list shows.
QStringList listedNames(QQuickWindow *window)
{
    QObject *list = window->findChild<QObject *>(QStringLiteral("folderDialogListView"));
    if (!list)
        return {};
    QObject *model = list->property("model").value<QObject *>();
    if (!model)
        return {};
    QStringList names;
    const int count = model->property("count").toInt();
    for (int row = 0; row < count; ++row) {
        QVariant name;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariant, name), Q_ARG(int, row),
                                  Q_ARG(QString, QStringLiteral("fileName")));
        names.append(name.toString());
    }
    names.sort();
    return names;
}

using Outcome = std::optional<std::optional<QString>>;

QCoro::Task<> chooseInto(QmlFolderDialog *dialog, FolderDialogRequest request, Outcome *outcome)
{
    *outcome = co_await dialog->chooseFolder(request);
}

QQuickWindow *windowTitled(const QString &title)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->title() == title && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

} // namespace

class TestFolderDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheRequest()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("me"));
        QVERIFY(QDir().mkpath(home));
        QmlFolderDialog dialog;
        DialogAnswer answer;
        std::unique_ptr<QQuickWindow> window(dialog.createWindow(requestFor(home), answer));
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Thư mục Home"));
        QObject *folderDialog = dialogOf(window.get());
        QVERIFY(folderDialog);
        QCOMPARE(folderDialog->property("title").toString(), QStringLiteral("Chọn thư mục Home của bạn"));
        QCOMPARE(folderDialog->property("acceptLabel").toString(), QStringLiteral("Cho phép quét"));
        // It opens beside the requested folder with that folder selected.
        QCOMPARE(folderDialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(dir.path()));
        QmlFolderDialog::present(window.get(), requestFor(home));
        QTRY_COMPARE(folderDialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(home));

        // Without a title the message names the window.
        FolderDialogRequest untitled = requestFor(home);
        untitled.title.clear();
        std::unique_ptr<QQuickWindow> second(dialog.createWindow(untitled, answer));
        QVERIFY(second);
        QCOMPARE(second->title(), QStringLiteral("Chọn thư mục Home của bạn"));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("chosen");
        // Accepted at once: the folder it was opened for, though a sibling sorts first.
        QTest::newRow("accepted") << "accept" << "me";
        // Accepted inside a folder without subfolders: that folder.
        QTest::newRow("accepted inside") << "enter" << "me/empty";
        QTest::newRow("rejected") << "reject" << "";
        QTest::newRow("window closed") << "close" << "";
    }

    void answers()
    {
        QFETCH(QString, action);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("me/empty"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("another"))));
        const FolderDialogRequest request = requestFor(dir.filePath(QStringLiteral("me")));
        QmlFolderDialog dialog;
        DialogAnswer answer;
        QSignalSpy finished(&answer, &DialogAnswer::finished);
        std::unique_ptr<QQuickWindow> window(dialog.createWindow(request, answer));
        QVERIFY(window);
        QmlFolderDialog::present(window.get(), request);
        QObject *folderDialog = dialogOf(window.get());
        QTRY_COMPARE(folderDialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(request.folder));
        if (action == QStringLiteral("enter")) {
            // Where the user went, in the dialog's own list.
            QObject *shown = nullptr;
            for (QObject *child : window->children()) {
                if (child->inherits("QQuickFolderDialogImpl"))
                    shown = child;
            }
            QVERIFY(shown);
            shown->setProperty("currentFolder", QUrl::fromLocalFile(dir.filePath(QStringLiteral("me/empty"))));
            action = QStringLiteral("accept");
        }
        if (action == QStringLiteral("close"))
            QVERIFY(window->close());
        else
            QVERIFY(QMetaObject::invokeMethod(folderDialog, action.toLatin1().constData()));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(), chosen.isEmpty() ? QString() : dir.filePath(chosen));
        // One answer only, even when the window closes after it.
        window->close();
        QCOMPARE(finished.count(), 1);
    }

    void listsHiddenFolders_data()
    {
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("shown") << true << QStringList{QStringLiteral(".config"), QStringLiteral("me")};
        QTest::newRow("left out") << false << QStringList{QStringLiteral("me")};
    }

    void listsHiddenFolders()
    {
        QFETCH(bool, showHidden);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral(".config"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("me"))));
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));

        FolderDialogRequest request = requestFor(dir.filePath(QStringLiteral("me")));
        request.showHidden = showHidden;
        QmlFolderDialog dialog;
        DialogAnswer answer;
        std::unique_ptr<QQuickWindow> window(dialog.createWindow(request, answer));
        QVERIFY(window);
        QmlFolderDialog::present(window.get(), request);
        QTRY_COMPARE(listedNames(window.get()), names);
        // The requested folder stays selected however the list was read.
        QTRY_COMPARE(dialogOf(window.get())->property("selectedFolder").toUrl(), QUrl::fromLocalFile(request.folder));
    }

    // The service's way: the dialog is awaited while the event loop goes on, so the test
    // answers it from outside the task.
    void chooseFolderAwaitsTheAnswer()
    {
        QTemporaryDir dir;
        QmlFolderDialog dialog;
        Outcome result;
        QCoro::Task<> task = chooseInto(&dialog, requestFor(dir.path()), &result);
        QVERIFY(!result);
        QQuickWindow *window = nullptr;
        QTRY_VERIFY((window = windowTitled(QStringLiteral("Thư mục Home"))));
        QPointer<QQuickWindow> watched = window;
        QTRY_COMPARE(dialogOf(window)->property("selectedFolder").toUrl(), QUrl::fromLocalFile(dir.path()));
        QVERIFY(QMetaObject::invokeMethod(dialogOf(window), "accept"));
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::optional<QString>(dir.path()));
        QTRY_VERIFY(!watched);

        result.reset();
        QCoro::Task<> cancelled = chooseInto(&dialog, requestFor(dir.path()), &result);
        QTRY_VERIFY((window = windowTitled(QStringLiteral("Thư mục Home"))));
        window->close();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::optional<QString>());
    }
};

int main(int argc, char *argv[])
{
    // The QML dialog needs a graphical application (offscreen under CTest).
    QGuiApplication app(argc, argv);
    TestFolderDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_folderdialog.moc"
