#include "Platform/Composer/Composer.h"

namespace {

// RFC 3986's unreserved characters stay, and those in `keep`; everything else, as UTF-8, is
// percent-encoded: the delimiters that would start a header field (?, &, =), another recipient
// (,, ;) or a fragment (#) included.
QByteArray encoded(const QString &text, const QByteArray &keep = {})
{
    return text.toUtf8().toPercentEncoding(keep);
}

QString withLineBreaks(QString text, QStringView lineBreak)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (lineBreak != u"\n")
        text.replace(QStringLiteral("\n"), lineBreak.toString());
    return text;
}

} // namespace

QString Composer::scheme(Service service)
{
    return service == Service::mail ? QStringLiteral("mailto") : QStringLiteral("sms");
}

QUrl Composer::link(const Message &message)
{
    // "@" separates an address's parts and "+" starts an international number: both mean what
    // they say in a recipient and need no encoding there (RFC 6068 section 2, RFC 5724 section 2).
    const QByteArray recipientKeeps("@+");
    QByteArray text = scheme(message.service).toLatin1() + ':';
    QList<QByteArray> fields;
    if (message.service == Service::mail) {
        text += encoded(message.recipient, recipientKeeps);
        if (!message.subject.isEmpty())
            fields.append("subject=" + encoded(withLineBreaks(message.subject, u"\n").replace(u'\n', u' ')));
        if (!message.body.isEmpty())
            fields.append("body=" + encoded(withLineBreaks(message.body, u"\r\n")));
    } else {
        // A phone number's spaces are no part of it and no sms: link may hold one (RFC 3966).
        QString recipient = message.recipient;
        recipient.remove(u' ');
        text += encoded(recipient, recipientKeeps);
        if (!message.body.isEmpty())
            fields.append("body=" + encoded(withLineBreaks(message.body, u"\n")));
    }
    if (!fields.isEmpty())
        text += '?' + fields.join('&');
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}
