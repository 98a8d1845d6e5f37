#include "FakeAuthenticator.h"

#include <QCoroSignal>

void FakeAuthenticator::answer(bool approved)
{
    if (!m_waiting.isEmpty())
        Q_EMIT m_waiting.takeFirst()->answered(approved);
}

QCoro::Task<bool> FakeAuthenticator::authenticate(QString reason)
{
    m_reasons.append(reason);
    if (m_answer)
        co_return *m_answer;
    auto *request = new FakeAuthenticationRequest;
    m_waiting.append(request);
    const bool approved = co_await qCoro(request, &FakeAuthenticationRequest::answered);
    // Resumed from inside the request's own signal.
    request->deleteLater();
    co_return approved;
}
