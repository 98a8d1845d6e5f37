/*
 * Shows each password prompt in a QML window of its own, all made by one engine that is created at
 * the first prompt and kept. present() files the window under the prompt's address and dismiss()
 * takes it out by the same key, so a prompt must be dismissed while that address is still its own.
 */
#include "Platform/Auth/QmlPromptPresenter.h"

#include "DesignSystem/DesignSystem.h"
#include "Platform/Auth/PasswordPrompt.h"
#include "Support/Logging.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
const QUrl windowUrl(QStringLiteral("qrc:/qt/qml/Rovudova/Auth/PasswordPromptWindow.qml"));
}

QmlPromptPresenter::QmlPromptPresenter() = default;

QmlPromptPresenter::~QmlPromptPresenter()
{
    // A window that is already gone left a null QPointer, and deleting null does nothing.
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows))
        delete window.data();
}

void QmlPromptPresenter::setUpEngine(QQmlEngine &engine)
{
    DesignSystem::setUpEngine(engine);
}

bool QmlPromptPresenter::present(PasswordPrompt &prompt)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcUi) << "no graphical session: the password prompt cannot be shown";
        return false;
    }
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        setUpEngine(*m_engine);
    }
    QQmlComponent component(m_engine.get(), windowUrl);
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("prompt"), QVariant::fromValue(&prompt)}}));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    // Null when the QML failed to load or its root is not a window; `object` still frees such a
    // root on return.
    if (!window) {
        qCWarning(lcUi) << "the password prompt could not be made:" << component.errorString();
        return false;
    }
    // From here the window is freed by dismiss() or the destructor.
    object.release();
    m_windows.insert(&prompt, window);
    window->show();
    window->requestActivate();
    return true;
}

void QmlPromptPresenter::dismiss(PasswordPrompt &prompt)
{
    // Often called from the window's own button handler: hide now, delete once it returns.
    if (QPointer<QQuickWindow> window = m_windows.take(&prompt)) {
        window->hide();
        window->deleteLater();
    }
}
