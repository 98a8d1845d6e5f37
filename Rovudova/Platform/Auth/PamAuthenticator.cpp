/*
 * Proves who the user is by running PAM for the account of the real user id. canAuthenticate()
 * opens and closes a transaction without asking anything, while authenticate() gives a new
 * conversation's prompt to the presenter, starts the transaction and suspends until finished()
 * brings the result. An unknown account or a prompt that cannot be shown ends in false before PAM
 * starts.
 */
#include "Platform/Auth/PamAuthenticator.h"

#include "Platform/Auth/PamConversation.h"
#include "Platform/Auth/PasswordPrompt.h"
#include "Platform/Auth/PromptPresenter.h"

#include <QCoroSignal>

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <vector>

PamAuthenticator::PamAuthenticator(PromptPresenter &presenter, QString service, PamConversation::AccountStatus accountStatus)
    : m_presenter(presenter)
    , m_service(service.toUtf8())
    , m_accountStatus(std::move(accountStatus))
{
}

QString PamAuthenticator::currentUserName()
{
    // The account of the real user id, never $USER: the password asked for is that user's.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when the system names no limit, and 16384 bytes serve then. The strings
    // of `entry` point into this buffer, so it must outlive the copy of pw_name.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

bool PamAuthenticator::canAuthenticate() const
{
    const QByteArray user = currentUserName().toLocal8Bit();
    if (user.isEmpty())
        return false;
    // Nobody answers: starting a transaction only reads the stack, it asks nothing.
    const pam_conv silent{[](int, const pam_message **, pam_response **, void *) { return int(PAM_CONV_ERR); },
                          nullptr};
    pam_handle_t *handle = nullptr;
    const int status = pam_start(m_service.constData(), user.constData(), &silent, &handle);
    if (status != PAM_SUCCESS)
        qCWarning(lcAuth) << "PAM is not usable here:" << pam_strerror(handle, status);
    if (handle)
        pam_end(handle, status);
    return status == PAM_SUCCESS;
}

QCoro::Task<bool> PamAuthenticator::authenticate(AuthRequest request)
{
    const QString userName = currentUserName();
    if (userName.isEmpty())
        co_return false;
    // Deleted through the event loop: finished() may be what a prompt's own handler set off.
    auto *conversation = new PamConversation(request, userName);
    if (!m_presenter.present(conversation->prompt())) {
        conversation->deleteLater();
        co_return false;
    }
    conversation->start(m_service, userName.toLocal8Bit(), maxAttempts, m_accountStatus);
    // finished() comes through the event loop, so it cannot fire between start() and this wait,
    // even when no thread could be made.
    const bool approved = co_await qCoro(conversation, &PamConversation::finished);
    // The prompt is a child of the conversation, so the presenter lets go of it before the
    // conversation is deleted.
    m_presenter.dismiss(conversation->prompt());
    conversation->deleteLater();
    co_return approved;
}
