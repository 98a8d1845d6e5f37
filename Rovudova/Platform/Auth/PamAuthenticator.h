#pragma once

#include "Platform/Auth/Authenticator.h"
#include "Platform/Auth/PamConversation.h"

#include <QString>

class PromptPresenter;

// Authenticates the user who runs the application through PAM, service "rovudova" (PAM uses
// its "other" stack when the system has no file for it). The PAM transaction runs on a worker
// thread; each question it asks is shown in a prompt on the main thread and answered from
// there, so the main thread never waits. A wrong password may be tried again, up to
// `maxAttempts` times in one prompt; an account without a password is told so, and how to set
// one, instead of hearing "wrong password".
class PamAuthenticator final : public Authenticator {
public:
    static constexpr const char *defaultService = "rovudova";
    static constexpr int maxAttempts = 3;

    // `presenter` shows the prompts and must outlive every authentication; `accountStatus`
    // says whether the account has a password at all (tests give their own answer).
    explicit PamAuthenticator(PromptPresenter &presenter, QString service = QString::fromLatin1(defaultService),
                              PamConversation::AccountStatus accountStatus = &AccountPassword::readStatus);

    // The login of the real user id, or empty when the account database does not know it.
    static QString currentUserName();

    // True when PAM can start a transaction for the current user with this service: the user
    // is known and a configuration (the service's or "other") can be read.
    bool canAuthenticate() const override;

    // True only when PAM accepted the user and the user took part: a stack that says yes
    // without ever talking to the user (pam_permit and the like) does not count, nor does a
    // prompt the user cancelled.
    QCoro::Task<bool> authenticate(AuthRequest request) override;

private:
    PromptPresenter &m_presenter;
    QByteArray m_service;
    PamConversation::AccountStatus m_accountStatus;
};
