#pragma once

#include "Platform/Auth/PromptPresenter.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

// Shows each prompt in its own small window (PasswordPromptWindow.qml), above other windows,
// since the question often comes while the user works in a terminal or an editor. While it
// waits, a prompt takes the keyboard back from any other window of the application.
class QmlPromptPresenter final : public PromptPresenter {
public:
    QmlPromptPresenter();
    ~QmlPromptPresenter() override;

    bool present(PasswordPrompt &prompt) override;
    void dismiss(PasswordPrompt &prompt) override;

    // Prepares `engine` (the presenter's own and the tests') for Rovudova.Auth, which draws
    // with the design system: see DesignSystem::setUpEngine.
    static void setUpEngine(QQmlEngine &engine);

private:
    bool isPromptWindow(const QWindow *window) const;

    std::unique_ptr<QQmlEngine> m_engine;
    QHash<PasswordPrompt *, QPointer<QQuickWindow>> m_windows;
};
