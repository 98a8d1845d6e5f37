#include "Platform/Dialogs/QmlFolderDialog.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>

// QtQuick.Dialogs offers no switch for hidden entries and always selects the first folder of
// the list it opens in, so a user who accepts at once would grant whichever subfolder sorts
// first. Its own dialog (the one drawn where the desktop lends none) is reached through its
// folder list and the list's model, made when the dialog opens; a desktop's dialog keeps its
// own ways (Ctrl+H shows hidden folders there).
namespace {

QAbstractItemModel *folderModel(QObject *list)
{
    return list ? qobject_cast<QAbstractItemModel *>(list->property("model").value<QObject *>()) : nullptr;
}

void listHiddenFolders(QAbstractItemModel *model)
{
    if (model && model->metaObject()->indexOfProperty("showHidden") >= 0)
        model->setProperty("showHidden", true);
}

// Selects `folder` in the list whenever the list holds it. The list is filled in several
// passes as the dialog reads the folder (each empties it, fills it again and selects its
// first row), and again when the folder changes on disk.
void keepSelected(QObject *list, QAbstractItemModel *model, const QString &folder)
{
    auto select = [list, model, url = QUrl::fromLocalFile(folder)]() {
        int row = -1;
        QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QUrl, url));
        if (row < 0)
            return;
        // The list applies the model's changes when it lays out, and selects its first row
        // then: apply them first.
        QMetaObject::invokeMethod(list, "forceLayout");
        list->setProperty("currentIndex", row);
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, select);
    QObject::connect(model, &QAbstractItemModel::modelReset, list, select);
    select();
}

// The dialog opens in the folder that holds the requested one, with the requested one
// selected: accepting at once chooses it, as a folder dialog opened "in" a folder does.
QString parentOf(const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    return parent == folder ? folder : parent;
}

} // namespace

QmlFolderDialog::QmlFolderDialog() : m_window(QUrl(QStringLiteral("qrc:/rovudova/dialogs/ChooseFolderDialog.qml"))) {}

QQuickWindow *QmlFolderDialog::createWindow(const FolderDialogRequest &request, DialogAnswer &answer)
{
    const QString title = request.title.isEmpty() ? request.message : request.title;
    return m_window.create(
        {
            {QStringLiteral("dialogTitle"), title},
            {QStringLiteral("message"), request.message.isEmpty() ? title : request.message},
            {QStringLiteral("acceptLabel"), request.acceptLabel},
            {QStringLiteral("folder"), QUrl::fromLocalFile(parentOf(QDir::cleanPath(request.folder)))},
        },
        answer);
}

void QmlFolderDialog::present(QQuickWindow *window, const FolderDialogRequest &request)
{
    DialogWindow::present(window);
    QObject *list = window->findChild<QObject *>(QStringLiteral("folderDialogListView"));
    QAbstractItemModel *model = folderModel(list);
    if (!model)
        return;
    if (request.showHidden)
        listHiddenFolders(model);
    const QString folder = QDir::cleanPath(request.folder);
    if (parentOf(folder) != folder)
        keepSelected(list, model, folder);
}

QCoro::Task<std::optional<QString>> QmlFolderDialog::chooseFolder(FolderDialogRequest request)
{
    DialogAnswer answer;
    QQuickWindow *window = createWindow(request, answer);
    if (!window)
        co_return std::nullopt;
    present(window, request);
    co_return co_await DialogWindow::answer(window, &answer);
}
