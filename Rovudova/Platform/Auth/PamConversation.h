#pragma once

#include "Platform/Auth/AccountPassword.h"
#include "Platform/Auth/Authenticator.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

class PamChannel;
class PasswordPrompt;

// The main thread's half of one PAM transaction: it owns the prompt, starts the worker thread
// and carries questions and answers between the two. finished() is always emitted from the
// event loop, once, never from inside a caller's handler.
class PamConversation final : public QObject {
    Q_OBJECT
public:
    PamConversation(const AuthRequest &request, const QString &userName, QObject *parent = nullptr);
    ~PamConversation() override;

    PasswordPrompt &prompt() { return *m_prompt; }

    // How an account's password is looked up (AccountPassword::readStatus); run off the main
    // thread.
    using AccountStatus = std::function<AccountPassword::Status(const QString &login)>;

    // Runs the transaction for `user` on a thread of its own, after `accountStatus` said
    // whether the account has a password at all.
    void start(const QByteArray &service, const QByteArray &user, int maxAttempts, AccountStatus accountStatus = {});

    // What the prompt says to an account without a usable password, instead of "wrong".
    static QString noPasswordMessage(const QString &login);

Q_SIGNALS:
    void finished(bool approved);

private:
    friend class PamChannel;
    // Called on the main thread through the channel.
    void ask(const QString &question, bool echo);
    void tell(const QString &text, bool isError);
    void attemptFailed();
    void accountHasNoPassword();
    void conclude(bool approved);

    PasswordPrompt *m_prompt;
    std::shared_ptr<PamChannel> m_channel;
    bool m_done = false;
    // The account has no password PAM could check: every try fails, and the prompt says why.
    bool m_noPassword = false;
};
