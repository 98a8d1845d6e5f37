#pragma once

#include <QCoroTask>
#include <QString>

// Proves that the person at the computer is its user: before the vault opens, and before a
// value leaves the application for another program. The real implementation asks PAM; tests
// link a fake. Called on the main thread; authenticate() waits without blocking it.
class Authenticator {
public:
    virtual ~Authenticator() = default;

    // Whether the user can be asked at all: false when the computer has no usable
    // authentication set up. Then nothing may be handed out on the strength of a prompt.
    virtual bool canAuthenticate() const = 0;

    // Asks the user, showing `reason`; true only when the user proved who they are. A
    // refusal, a cancel, a failure or anything that keeps the question from the user is false.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};
