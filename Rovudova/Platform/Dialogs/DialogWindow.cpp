/*
 * Builds a window from a QML file, shows it and lets a coroutine wait for the path chosen in it.
 * The DialogAnswer links the two sides: create hands it to the QML as a property, and answer waits
 * for its finished signal. One engine, made on first use, serves later windows too.
 */
#include "Platform/Dialogs/DialogWindow.h"

#include "Support/Async.h"
#include "Support/Logging.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

void DialogAnswer::finish(const QUrl &chosen)
{
    // An address that isn't a local file ends as an empty path, which answer() reports as a
    // cancel.
    Q_EMIT finished(chosen.isLocalFile() ? chosen.toLocalFile() : QString());
}

DialogWindow::DialogWindow(QUrl qml) : m_qml(std::move(qml)) {}
DialogWindow::~DialogWindow() = default;

QQuickWindow *DialogWindow::create(QVariantMap properties, DialogAnswer &answer)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcUi) << "no graphical session: the dialog cannot be shown";
        return nullptr;
    }
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get(), m_qml);
    properties.insert(QStringLiteral("answer"), QVariant::fromValue<QObject *>(&answer));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        qCWarning(lcUi) << "the dialog could not be made:" << component.errorString();
        return nullptr;
    }
    // Until here a failed cast deletes the object; from now on the caller owns the window, and
    // answer() disposes of it.
    object.release();
    return window;
}

void DialogWindow::present(QQuickWindow *window)
{
    QMetaObject::invokeMethod(window, "present");
}

QCoro::Task<std::optional<QString>> DialogWindow::run(QQuickWindow *window, DialogAnswer *answer)
{
    if (!window)
        co_return std::nullopt;
    present(window);
    co_return co_await DialogWindow::answer(window, answer);
}

QCoro::Task<std::optional<QString>> DialogWindow::answer(QQuickWindow *shown, DialogAnswer *answer)
{
    // The user may close the window before it answers.
    QPointer<QQuickWindow> window = shown;
    const QString path = co_await qCoro(answer, &DialogAnswer::finished);
    // Deletion is left to the event loop because the window's own QML may still be inside its call
    // to finish().
    if (window)
        window->deleteLater();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
