/*
 * Words an invitation and gets it to the person. `mail` and `textMessage` wrap the same string
 * from `text` for two services; only the mail carries a subject. `send` hands such a message to
 * the composer and, when that reports failure, goes on to `copyInstead`, which the team sheet also
 * calls directly when it has no composer.
 */
#include "Screens/Agent/TeamInvitation.h"

#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Support/Localization.h"

#ifndef ROVUDOVA_WEBSITE
#define ROVUDOVA_WEBSITE ""
#endif

namespace TeamInvitation {

QString website()
{
    return QStringLiteral(ROVUDOVA_WEBSITE);
}

QString text(const QString &teamName, const QUrl &link, const QString &website)
{
    // Fully encoded, so spaces and accented letters become percent escapes and the link stays in
    // one piece when pasted.
    const QString url = link.toString(QUrl::FullyEncoded);
    if (website.isEmpty())
        return Tr::text("Mình mời bạn vào nhóm «%@» trên Rovudova. Copy link này rồi mở Rovudova trên máy tính "
                        "(app sẽ hỏi Vào nhóm):\n%@",
                        teamName, url);
    return Tr::text("Mình mời bạn vào nhóm «%@» trên Rovudova. Copy link này rồi mở Rovudova trên máy tính "
                    "(app sẽ hỏi Vào nhóm):\n%@\n\nChưa có Rovudova? %@",
                    teamName, url, website);
}

QString mailSubject(const QString &teamName)
{
    return Tr::text("Mời vào nhóm %@ trên Rovudova", teamName);
}

Composer::Message mail(const QString &contact, const QString &teamName, const QUrl &link)
{
    return {Composer::Service::mail, contact, mailSubject(teamName), text(teamName, link)};
}

Composer::Message textMessage(const QString &contact, const QString &teamName, const QUrl &link)
{
    return {Composer::Service::message, contact, QString(), text(teamName, link)};
}

QString copiedInsteadText()
{
    return Tr::tr("Không mở được app gửi — đã chép nội dung mời, dán vào kênh bạn muốn");
}

QCoro::Task<> send(Composer &composer, Composer::Message message, Clipboard &clipboard, Toaster &toaster)
{
    // Copied before the move below: `message` no longer holds its text by the time the fallback
    // needs it.
    const QString body = message.body;
    if (co_await composer.compose(std::move(message)))
        co_return;
    copyInstead(body, clipboard, toaster);
}

void copyInstead(const QString &body, Clipboard &clipboard, Toaster &toaster)
{
    clipboard.copyPlain(body);
    toaster.show(copiedInsteadText(), QString(copiedInsteadIcon));
}

} // namespace TeamInvitation
