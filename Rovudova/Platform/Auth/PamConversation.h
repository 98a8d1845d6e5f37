#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>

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
    PamConversation(const QString &reason, const QString &userName, QObject *parent = nullptr);
    ~PamConversation() override;

    PasswordPrompt &prompt() { return *m_prompt; }

    // Runs the transaction for `user` on a thread of its own.
    void start(const QByteArray &service, const QByteArray &user, int maxAttempts);

Q_SIGNALS:
    void finished(bool approved);

private:
    friend class PamChannel;
    // Called on the main thread through the channel.
    void ask(const QString &question, bool echo);
    void tell(const QString &text, bool isError);
    void attemptFailed();
    void conclude(bool approved);

    PasswordPrompt *m_prompt;
    std::shared_ptr<PamChannel> m_channel;
    bool m_done = false;
};
