#pragma once

#include "Platform/Auth/Authenticator.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// One request held by FakeAuthenticator until the test answers it.
class FakeAuthenticationRequest final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool approved);
};

// An authenticator for tests only (it is built under tests/ and linked into test programs,
// never into the application). It answers at once with a set answer, or holds each request
// until the test answers it, and records what it was asked with.
class FakeAuthenticator final : public Authenticator {
public:
    void setAvailable(bool available) { m_available = available; }
    // The answer every request gets at once; nothing makes each request wait for answer().
    void setAnswer(std::optional<bool> answer) { m_answer = answer; }
    // Answers the oldest waiting request.
    void answer(bool approved);

    QStringList reasons() const { return m_reasons; }
    // Every request in full, oldest first.
    const QList<AuthRequest> &requests() const { return m_requests; }
    // Told of every request as it comes, before it is answered.
    std::function<void(const AuthRequest &)> onRequest;
    qsizetype waiting() const { return m_waiting.size(); }

    bool canAuthenticate() const override
    {
        ++m_availabilityChecks;
        return m_available;
    }
    // How often canAuthenticate() was asked (the real one starts PAM each time).
    int availabilityChecks() const { return m_availabilityChecks; }
    QCoro::Task<bool> authenticate(AuthRequest request) override;

private:
    bool m_available = true;
    mutable int m_availabilityChecks = 0;
    std::optional<bool> m_answer = true;
    QStringList m_reasons;
    QList<AuthRequest> m_requests;
    QList<FakeAuthenticationRequest *> m_waiting;
};
