#include "FakeAuthenticator.h"

#include <QCoroSignal>

void FakeAuthenticator::answer(bool approved)
{
    if (!m_waiting.isEmpty())
        Q_EMIT m_waiting.takeFirst()->answered(approved);
}

QCoro::Task<bool> FakeAuthenticator::authenticate(AuthRequest request)
{
    m_reasons.append(request.reason);
    if (onRequest)
        onRequest(request);
    m_requests.append(std::move(request));
    if (m_answer)
        co_return *m_answer;
    auto *waiting = new FakeAuthenticationRequest;
    m_waiting.append(waiting);
    const bool approved = co_await qCoro(waiting, &FakeAuthenticationRequest::answered);
    // Resumed from inside the request's own signal.
    waiting->deleteLater();
    co_return approved;
}
