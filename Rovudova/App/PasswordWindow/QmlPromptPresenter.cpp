#include "App/PasswordWindow/QmlPromptPresenter.h"

#include "DesignSystem/DesignSystem.h"
#include "Platform/Auth/PasswordPrompt.h"
#include "Support/Logging.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>

namespace {
const QUrl windowUrl(QStringLiteral("qrc:/qt/qml/Rovudova/PasswordWindow/PasswordPromptWindow.qml"));
}

QmlPromptPresenter::QmlPromptPresenter() = default;

QmlPromptPresenter::~QmlPromptPresenter()
{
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
    if (!window) {
        qCWarning(lcUi) << "the password prompt could not be made:" << component.errorString();
        return false;
    }
    object.release();
    m_windows.insert(&prompt, window);
    // The keyboard stays with the question while it waits. At a start the main window comes
    // up beside the prompt and the desktop may activate it after the prompt asked, so typing
    // went to the lock screen: another window of the application taking the keyboard gives it
    // back. A window of another program (the terminal the user went to) is left alone, and so
    // is another prompt, which waits as well.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window, [this, window](QWindow *focused) {
        if (focused && focused != window && window->isVisible() && !isPromptWindow(focused))
            window->requestActivate();
    });
    window->show();
    window->requestActivate();
    return true;
}

bool QmlPromptPresenter::isPromptWindow(const QWindow *window) const
{
    return std::any_of(m_windows.cbegin(), m_windows.cend(),
                       [window](const QPointer<QQuickWindow> &shown) { return shown == window; });
}

void QmlPromptPresenter::dismiss(PasswordPrompt &prompt)
{
    // Often called from the window's own button handler: hide now, delete once it returns.
    if (QPointer<QQuickWindow> window = m_windows.take(&prompt)) {
        window->hide();
        window->deleteLater();
    }
}
