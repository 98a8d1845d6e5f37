/*
 * Turns a save request into the properties of a QML window and waits for the user's answer in a
 * coroutine. chooseFile() owns the answer object, createWindow() hands it to the window, and
 * DialogWindow::run() gives back the result.
 */
#include "Platform/Dialogs/QmlSaveDialog.h"

#include <QDir>
#include <QQuickWindow>

QmlSaveDialog::QmlSaveDialog() : m_window(QUrl(QStringLiteral("qrc:/rovudova/dialogs/SaveFileDialog.qml"))) {}

QQuickWindow *QmlSaveDialog::createWindow(const SaveDialogRequest &request, DialogAnswer &answer)
{
    // Cleaning drops a trailing slash, so "/home/a/" and "x.txt" join as "/home/a/x.txt".
    const QString folder = QDir::cleanPath(request.folder);
    return m_window.create(
        {
            {QStringLiteral("dialogTitle"), request.title},
            {QStringLiteral("message"), request.message},
            {QStringLiteral("acceptLabel"), request.acceptLabel},
            {QStringLiteral("folder"), QUrl::fromLocalFile(folder)},
            {QStringLiteral("file"), QUrl::fromLocalFile(folder + QLatin1Char('/') + request.fileName)},
            {QStringLiteral("fileName"), request.fileName},
        },
        answer);
}

QCoro::Task<std::optional<QString>> QmlSaveDialog::chooseFile(SaveDialogRequest request)
{
    // Kept in the coroutine frame, so it outlives the suspension during which the window refers to
    // it.
    DialogAnswer answer;
    co_return co_await DialogWindow::run(createWindow(request, answer), &answer);
}
