/*
 * Keeps the state that one password window shows and turns the user's actions into signals. A
 * question opens the prompt for a single answer, submitting closes it until the next question, and
 * cancelling closes it for good. The setters stay silent when the value is unchanged.
 */
#include "Platform/Auth/PasswordPrompt.h"

#include "Platform/Auth/SecretText.h"

#include <QVariant>

PasswordPrompt::PasswordPrompt(QObject *parent)
    : QObject(parent)
{
}

void PasswordPrompt::setReason(const QString &reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    Q_EMIT reasonChanged();
}

QVariantList PasswordPrompt::details() const
{
    QVariantList out;
    for (const AuthRequest::Detail &detail : m_details)
        out.append(QVariantMap{{QStringLiteral("label"), detail.label},
                               {QStringLiteral("text"), detail.text},
                               {QStringLiteral("code"), detail.code},
                               {QStringLiteral("note"), detail.note}});
    return out;
}

void PasswordPrompt::setDetails(const QList<AuthRequest::Detail> &details)
{
    if (m_details == details)
        return;
    m_details = details;
    Q_EMIT detailsChanged();
}

void PasswordPrompt::setUserName(const QString &userName)
{
    if (m_userName == userName)
        return;
    m_userName = userName;
    Q_EMIT userNameChanged();
}

void PasswordPrompt::ask(const QString &question, bool echo)
{
    if (m_cancelled)
        return;
    // One signal covers both values, so both are set before it goes out and no handler sees a new
    // question with the old echo.
    if (m_question != question || m_echo != echo) {
        m_question = question;
        m_echo = echo;
        Q_EMIT questionChanged();
    }
    // Outside the test above, because a second try may repeat the same question and must still
    // open the prompt again.
    setAnswering(true);
}

void PasswordPrompt::showNotice(const QString &text)
{
    if (m_notice == text)
        return;
    m_notice = text;
    Q_EMIT noticeChanged();
}

void PasswordPrompt::showError(const QString &text)
{
    if (m_error == text)
        return;
    m_error = text;
    Q_EMIT errorChanged();
}

void PasswordPrompt::submit(const QString &answer)
{
    if (!m_answering || m_cancelled)
        return;
    // Closed before submitted() goes out: a second submit for the same question finds nothing
    // waiting and is dropped.
    setAnswering(false);
    // Emptying the error also lets the same message count as a change, and be signalled, when the
    // next try fails too.
    showError({});
    Q_EMIT submitted(answer);
}

namespace {

// The field's text, the field left empty. Setting the text, unlike clear(), also drops the
// undo and redo history, which would otherwise still hold every typed character.
QString takeText(QObject *field)
{
    if (!field)
        return {};
    QString text = field->property("text").toString();
    field->setProperty("text", QString());
    return text;
}

} // namespace

void PasswordPrompt::submitFrom(QObject *field)
{
    // The field is emptied even when submit() then ignores the text because no question waits.
    QString answer = takeText(field);
    submit(answer);
    SecretText::wipe(answer);
}

void PasswordPrompt::clearField(QObject *field)
{
    QString text = takeText(field);
    SecretText::wipe(text);
}

void PasswordPrompt::cancel()
{
    if (m_cancelled)
        return;
    // Set before either signal, so their handlers already see a cancelled prompt and a nested
    // cancel() returns at once.
    m_cancelled = true;
    setAnswering(false);
    Q_EMIT cancelledChanged();
}

void PasswordPrompt::setAnswering(bool answering)
{
    if (m_answering == answering)
        return;
    m_answering = answering;
    Q_EMIT answeringChanged();
}
