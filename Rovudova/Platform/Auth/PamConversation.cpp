#include "Platform/Auth/PamConversation.h"

#include "Platform/Auth/PasswordPrompt.h"
#include "Platform/Auth/SecretText.h"
#include "Platform/Auth/WipedStack.h"
#include "Support/Localization.h"
#include "Support/Moments.h"

#include <QMetaObject>

#include <security/pam_appl.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

Q_LOGGING_CATEGORY(lcAuth, "com.zureriziv.rovudova.auth")

namespace {

using SecretText::wipe;

void freeResponses(pam_response *responses, int count)
{
    if (!responses)
        return;
    for (int i = 0; i < count; ++i) {
        if (char *answer = responses[i].resp) {
            explicit_bzero(answer, std::strlen(answer));
            std::free(answer);
        }
    }
    std::free(responses);
}

} // namespace

// What the worker thread and the main thread share for one transaction. The worker blocks in
// ask() until the user answers or cancels; the main thread never waits on the worker. Calls
// to the main thread are posted to the conversation object while it exists; once it is gone
// (the caller stopped waiting), the worker finishes alone and its result is dropped.
class PamChannel final {
public:
    explicit PamChannel(PamConversation *receiver) : m_receiver(receiver) {}

    // Worker side.
    std::optional<QByteArray> ask(const QString &question, bool echo)
    {
        std::unique_lock lock(m_mutex);
        if (m_cancelled)
            return std::nullopt;
        m_answer.reset();
        postLocked([question, echo](PamConversation &c) { c.ask(question, echo); });
        m_changed.wait(lock, [this] { return m_cancelled || m_answer.has_value(); });
        if (m_cancelled)
            return std::nullopt;
        m_answered = true;
        return std::exchange(m_answer, std::nullopt);
    }

    void tell(const QString &text, bool isError)
    {
        std::lock_guard lock(m_mutex);
        postLocked([text, isError](PamConversation &c) { c.tell(text, isError); });
    }

    void attemptFailed()
    {
        std::lock_guard lock(m_mutex);
        postLocked([](PamConversation &c) { c.attemptFailed(); });
    }

    void accountHasNoPassword()
    {
        std::lock_guard lock(m_mutex);
        postLocked([](PamConversation &c) { c.accountHasNoPassword(); });
    }

    void finish(bool approved)
    {
        std::lock_guard lock(m_mutex);
        postLocked([approved](PamConversation &c) { c.conclude(approved); });
    }

    bool isCancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    // Whether the stack received an answer the user gave to one of its questions.
    bool wasAnswered() const
    {
        std::lock_guard lock(m_mutex);
        return m_answered;
    }

    // Main side.
    void answer(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        if (m_answer)
            wipe(*m_answer);
        m_answer = text.toUtf8();
        m_changed.notify_all();
    }

    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        if (m_answer)
            wipe(*m_answer);
        m_changed.notify_all();
    }

    // The conversation object is going away: stop posting to it and stop the worker.
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
        m_cancelled = true;
        if (m_answer)
            wipe(*m_answer);
        m_changed.notify_all();
    }

private:
    template <typename F>
    void postLocked(F call)
    {
        // Holding the mutex keeps the receiver alive while the call is posted; a call posted
        // to a receiver deleted before it runs is dropped by Qt.
        if (!m_receiver)
            return;
        PamConversation *receiver = m_receiver;
        QMetaObject::invokeMethod(receiver, [receiver, call = std::move(call)] { call(*receiver); },
                                  Qt::QueuedConnection);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    PamConversation *m_receiver;
    std::optional<QByteArray> m_answer;
    bool m_cancelled = false;
    bool m_answered = false;
};

namespace {

int converse(int count, const pam_message **messages, pam_response **responses, void *data)
{
    auto *channel = static_cast<PamChannel *>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG || !responses)
        return PAM_CONV_ERR;
    auto *replies = static_cast<pam_response *>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const pam_message *message = messages[i];
        const QString text = QString::fromUtf8(message->msg ? message->msg : "");
        switch (message->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
        case PAM_PROMPT_ECHO_ON: {
            std::optional<QByteArray> answer = channel->ask(text, message->msg_style == PAM_PROMPT_ECHO_ON);
            if (!answer) {
                freeResponses(replies, count);
                return PAM_CONV_ERR;
            }
            // PAM owns this copy from here and frees it.
            replies[i].resp = strndup(answer->constData(), size_t(answer->size()));
            wipe(*answer);
            if (!replies[i].resp) {
                freeResponses(replies, count);
                return PAM_BUF_ERR;
            }
            break;
        }
        case PAM_ERROR_MSG:
            channel->tell(text, true);
            break;
        case PAM_TEXT_INFO:
            channel->tell(text, false);
            break;
        default:
            freeResponses(replies, count);
            return PAM_CONV_ERR;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

bool transact(PamChannel *channel, const QByteArray &service, const QByteArray &user, int maxAttempts)
{
    const pam_conv conversation{&converse, channel};
    pam_handle_t *handle = nullptr;
    int status = pam_start(service.constData(), user.constData(), &conversation, &handle);
    bool approved = false;
    if (status != PAM_SUCCESS) {
        qCWarning(lcAuth) << "PAM could not start:" << pam_strerror(handle, status);
    } else {
        // An empty password never proves anything, whatever the stack allows for logins.
        const int flags = PAM_DISALLOW_NULL_AUTHTOK;
        for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
            status = pam_authenticate(handle, flags);
            if (status == PAM_SUCCESS) {
                status = pam_acct_mgmt(handle, flags);
                // An expired password is for the login screen to change; its owner still
                // proved who they are.
                approved = status == PAM_SUCCESS || status == PAM_NEW_AUTHTOK_REQD;
                if (!approved)
                    qCInfo(lcAuth) << "PAM refused the account:" << pam_strerror(handle, status);
                break;
            }
            if (channel->isCancelled())
                break;
            qCInfo(lcAuth) << "PAM authentication failed:" << pam_strerror(handle, status);
            // Only a wrong answer is worth another try; anything else is final.
            if (status != PAM_AUTH_ERR || attempt == maxAttempts)
                break;
            channel->attemptFailed();
        }
        pam_end(handle, status);
    }
    return approved;
}

} // namespace

PamConversation::PamConversation(const AuthRequest &request, const QString &userName, QObject *parent)
    : QObject(parent)
    , m_prompt(new PasswordPrompt(this))
    , m_channel(std::make_shared<PamChannel>(this))
{
    m_prompt->setReason(request.reason);
    m_prompt->setDetails(request.details);
    m_prompt->setUserName(userName);
    connect(m_prompt, &PasswordPrompt::submitted, this, [this](const QString &answer) {
        Moments::mark("auth.answered");
        m_channel->answer(answer);
    });
    connect(m_prompt, &PasswordPrompt::cancelledChanged, this, [this] {
        m_channel->cancel();
        conclude(false);
    });
}

PamConversation::~PamConversation()
{
    m_channel->detach();
}

void PamConversation::start(const QByteArray &service, const QByteArray &user, int maxAttempts, AccountStatus accountStatus)
{
    // PAM modules leave what they handled, the answer and lines of their own files, on the
    // stack and in the thread-local storage of the thread they run on. The transaction runs
    // on a thread whose memory is wiped when it ends, and the answer is only reported after
    // that: whoever learns the result finds no copy left behind. This outer thread merely
    // waits; it never sees the password.
    try {
        std::thread([channel = m_channel, service, user, maxAttempts, accountStatus = std::move(accountStatus)] {
            // Said before the first try; PAM still runs, for a stack that checks something else.
            using AccountPassword::Status;
            const Status status = accountStatus ? accountStatus(QString::fromLocal8Bit(user)) : Status::unknown;
            if (status == Status::none || status == Status::locked)
                channel->accountHasNoPassword();
            bool approved = false;
            if (!WipedStack::run([&] {
                    approved = transact(channel.get(), service, user, maxAttempts);
                    Moments::mark("auth.checked");
                }))
                qCWarning(lcAuth) << "No thread for the PAM transaction";
            channel->finish(approved);
        }).detach();
    } catch (const std::system_error &error) {
        qCWarning(lcAuth) << "No thread for the PAM transaction:" << error.what();
        m_channel->finish(false);
    }
}

void PamConversation::ask(const QString &question, bool echo)
{
    m_prompt->ask(question, echo);
}

void PamConversation::tell(const QString &text, bool isError)
{
    if (isError)
        m_prompt->showError(text);
    else
        m_prompt->showNotice(text);
}

void PamConversation::attemptFailed()
{
    m_prompt->showError(m_noPassword ? noPasswordMessage(m_prompt->userName()) : Tr::tr("Mật khẩu không đúng, hãy thử lại."));
}

void PamConversation::accountHasNoPassword()
{
    m_noPassword = true;
    m_prompt->showError(noPasswordMessage(m_prompt->userName()));
}

QString PamConversation::noPasswordMessage(const QString &login)
{
    return Tr::text("Tài khoản “%@” chưa có mật khẩu dùng được, nên Rovudova không xác nhận được bạn. Đặt mật khẩu bằng "
                    "lệnh passwd trong terminal (nếu không được: sudo passwd %@), rồi thử lại.",
                    login, login);
}

void PamConversation::conclude(bool approved)
{
    if (m_done)
        return;
    m_done = true;
    // Only an answer the user typed to a question of the stack shows that somebody is there:
    // a stack that merely tells something (pam_echo) and says yes proves nothing. The
    // worker hands the answer to PAM before it can conclude, so the flag is final here.
    const bool userAnswered = m_channel->wasAnswered();
    if (approved && !userAnswered)
        qCWarning(lcAuth) << "PAM approved without an answer from the user: refused";
    const bool result = approved && userAnswered && !m_prompt->isCancelled();
    Moments::mark("auth.concluded");
    QMetaObject::invokeMethod(this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
