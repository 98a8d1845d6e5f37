#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

// Opens a new message, addressed and filled in, in the program the desktop uses for e-mail or
// for text messages; the user reviews and sends it there. The application's is XdgComposer;
// tests record with FakeComposer.
class Composer {
public:
    enum class Service { mail, message };

    struct Message {
        Service service = Service::mail;
        // One e-mail address or phone number, as the user typed it.
        QString recipient;
        // Mail only; empty: no subject.
        QString subject;
        QString body;
        friend bool operator==(const Message &, const Message &) = default;
    };

    virtual ~Composer() = default;

    // True once the desktop's program for the service has the message; false when the desktop
    // has none or it could not be started, so the caller can hand the text over another way.
    virtual QCoro::Task<bool> compose(Message message) = 0;

    // "mailto" or "sms".
    static QString scheme(Service service);
    // The message as one link: "mailto:" (RFC 6068) with the subject and body, or "sms:"
    // (RFC 5724) with the body. Every part is percent-encoded as UTF-8, so no text in it can add
    // a recipient or a header field; line breaks of a mail body become CRLF, those of a subject
    // a space (a header is one line).
    static QUrl link(const Message &message);
};
