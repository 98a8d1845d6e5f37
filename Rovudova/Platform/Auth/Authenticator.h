#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

// What the user is asked to prove who they are for: the reason in one sentence, and the lines
// under it that say what will be allowed (the command that will run, in which folder, where a
// request goes, where the values end up).
struct AuthRequest {
    struct Detail {
        // What the line is ("Lệnh", "Thư mục"); empty for a line that stands alone.
        QString label;
        QString text;
        // Shown in the fixed-width face: a command, a path, a request.
        bool code = false;
        // A remark under the text (that a long command was cut), or empty.
        QString note;
        friend bool operator==(const Detail &, const Detail &) = default;
    };

    QString reason;
    QList<Detail> details;

    friend bool operator==(const AuthRequest &, const AuthRequest &) = default;
};

// Proves that the person at the computer is its user: before the vault opens, and before a
// value leaves the application for another program. The real implementation asks PAM; tests
// link a fake. Called on the main thread; authenticate() waits without blocking it.
class Authenticator {
public:
    virtual ~Authenticator() = default;

    // Whether the user can be asked at all: false when the computer has no usable
    // authentication set up. Then nothing may be handed out on the strength of a prompt.
    virtual bool canAuthenticate() const = 0;

    // Asks the user, showing the request; true only when the user proved who they are. A
    // refusal, a cancel, a failure or anything that keeps the question from the user is false.
    virtual QCoro::Task<bool> authenticate(AuthRequest request) = 0;
};
