#pragma once

class PasswordPrompt;

// Puts a password prompt in front of the user and takes it away again. The application shows
// a window; tests answer in code.
class PromptPresenter {
public:
    virtual ~PromptPresenter() = default;
    // False when the prompt cannot be shown: the user is then never asked, and nothing is
    // approved.
    virtual bool present(PasswordPrompt &prompt) = 0;
    // Called once the answer is in; the prompt is deleted later in the same event-loop pass.
    virtual void dismiss(PasswordPrompt &prompt) = 0;
};
