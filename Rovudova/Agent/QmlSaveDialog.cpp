/*
 * Shows a save dialog made in QML and turns its answer into a path for a waiting coroutine.
 * chooseFile() makes the window, hands it the answer object and sleeps until that object signals;
 * no window, a cancel and an address that is not a local file all end as no path.
 */
#include "QmlSaveDialog.h"

#include "Async.h"
#include "Logging.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

void SaveDialogAnswer::finish(const QUrl &file)
{
    Q_EMIT finished(file.isLocalFile() ? file.toLocalFile() : QString());
}

QmlSaveDialog::QmlSaveDialog() = default;
QmlSaveDialog::~QmlSaveDialog() = default;

QQuickWindow *QmlSaveDialog::createWindow(const SaveDialogRequest &request, SaveDialogAnswer &answer)
{
    // The cast also fails when no application object exists yet.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcUi) << "no graphical session: the save dialog cannot be shown";
        return nullptr;
    }
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/rovudova/agent/SaveFileDialog.qml")));
    // Cleaning drops a trailing slash, so "/tmp/" and "a.txt" join as "/tmp/a.txt".
    const QString folder = QDir::cleanPath(request.folder);
    std::unique_ptr<QObject> object(component.createWithInitialProperties({
        {QStringLiteral("dialogTitle"), request.title},
        {QStringLiteral("message"), request.message},
        {QStringLiteral("acceptLabel"), request.acceptLabel},
        {QStringLiteral("folder"), QUrl::fromLocalFile(folder)},
        {QStringLiteral("file"), QUrl::fromLocalFile(folder + QLatin1Char('/') + request.fileName)},
        {QStringLiteral("fileName"), request.fileName},
        {QStringLiteral("answer"), QVariant::fromValue<QObject *>(&answer)},
    }));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        qCWarning(lcUi) << "the save dialog could not be made:" << component.errorString();
        return nullptr;
    }
    // From here the caller owns the window; until now a failed cast would have deleted the object.
    object.release();
    return window;
}

QCoro::Task<std::optional<QString>> QmlSaveDialog::chooseFile(SaveDialogRequest request)
{
    // Lives in the coroutine's frame, so the pointer QML holds stays valid during the wait.
    SaveDialogAnswer answer;
    QPointer<QQuickWindow> window = createWindow(request, answer);
    if (!window)
        co_return std::nullopt;
    QMetaObject::invokeMethod(window, "present");
    const QString path = co_await qCoro(&answer, &SaveDialogAnswer::finished);
    // The window may be gone by now, which clears the pointer. Deletion is deferred because its
    // own QML may still be running the call that resumed this coroutine.
    if (window)
        window->deleteLater();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
