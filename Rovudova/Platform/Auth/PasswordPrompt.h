#pragma once

#include "Platform/Auth/Authenticator.h"

#include <QObject>
#include <QVariantList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the password window shows and what the user does in it, for one authentication. The
// system's conversation fills it (a question, a notice, an error); the window answers with
// submit() or cancel(). Lives on the main thread.
class PasswordPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Why the application asks ("Mở kho khoá Rovudova", or the agent's request).
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    // What will be allowed, line by line under the reason: {label, text, code, note} each
    // (AuthRequest::Detail).
    Q_PROPERTY(QVariantList details READ details NOTIFY detailsChanged)
    // The login whose password is asked for.
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    // The system's question ("Password: "), empty until one comes.
    Q_PROPERTY(QString question READ question NOTIFY questionChanged)
    // Whether the answer may be shown as it is typed (the system asked for something that is
    // not a secret, such as a login name).
    Q_PROPERTY(bool echo READ echo NOTIFY questionChanged)
    // True while a question waits for the user; false while the system works on an answer.
    Q_PROPERTY(bool answering READ isAnswering NOTIFY answeringChanged)
    // A message of the system for the user ("Place your finger on the reader").
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // Why the last try failed; cleared by the next answer.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Set once the user cancelled; nothing is accepted afterwards.
    Q_PROPERTY(bool cancelled READ isCancelled NOTIFY cancelledChanged)
public:
    explicit PasswordPrompt(QObject *parent = nullptr);

    QString reason() const { return m_reason; }
    void setReason(const QString &reason);
    QVariantList details() const;
    void setDetails(const QList<AuthRequest::Detail> &details);
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);
    QString question() const { return m_question; }
    bool echo() const { return m_echo; }
    bool isAnswering() const { return m_answering; }
    QString notice() const { return m_notice; }
    QString error() const { return m_error; }
    bool isCancelled() const { return m_cancelled; }

    // The conversation asks the user something; the window enables its field.
    Q_INVOKABLE void ask(const QString &question, bool echo);
    Q_INVOKABLE void showNotice(const QString &text);
    Q_INVOKABLE void showError(const QString &text);

    // The user's answer to the pending question. Ignored when no question waits.
    Q_INVOKABLE void submit(const QString &answer);
    // Takes the answer out of `field` (a TextInput or a TextField) and submits it: the field
    // is emptied, its undo history with it, and the text overwritten once the conversation
    // has its own copy, so that no script and no field keeps the password.
    Q_INVOKABLE void submitFrom(QObject *field);
    // Empties `field` the same way, submitting nothing.
    Q_INVOKABLE void clearField(QObject *field);
    // The user gave up (cancel button, Escape, closing the window). Final.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void reasonChanged();
    void detailsChanged();
    void userNameChanged();
    void questionChanged();
    void answeringChanged();
    void noticeChanged();
    void errorChanged();
    void cancelledChanged();
    // The answer goes to the conversation only; it is never stored here. Receivers take a
    // copy they wipe themselves: the text may be overwritten once the signal returns.
    void submitted(const QString &answer);

private:
    void setAnswering(bool answering);

    QString m_reason;
    QList<AuthRequest::Detail> m_details;
    QString m_userName;
    QString m_question;
    bool m_echo = false;
    bool m_answering = false;
    QString m_notice;
    QString m_error;
    bool m_cancelled = false;
};
