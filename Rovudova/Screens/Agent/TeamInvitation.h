#pragma once

#include "Platform/Composer/Composer.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

class Clipboard;
class Toaster;

// What the owner sends a person invited by contact: the cloud sends nothing itself, so the
// team sheet offers a prepared text with the share link, opened in the desktop's mail or
// message program, else copied for the owner to paste anywhere.
namespace TeamInvitation {

// The product's web address named at the end of the text: the build setting
// ROVUDOVA_WEBSITE, empty when it is not set.
QString website();

// In the chosen language: the team's name and the link, then, when `website` is not empty,
// where to get the application.
QString text(const QString &teamName, const QUrl &link, const QString &website = TeamInvitation::website());
QString mailSubject(const QString &teamName);

// The e-mail and the text message of an invitation to `contact`.
Composer::Message mail(const QString &contact, const QString &teamName, const QUrl &link);
Composer::Message textMessage(const QString &contact, const QString &teamName, const QUrl &link);

// The toast shown when no program took the message.
QString copiedInsteadText();
inline constexpr QLatin1StringView copiedInsteadIcon{"doc.on.doc"};

// Opens the message in the desktop's program for it. When there is none, or it does not
// start, the message's text goes on the clipboard as plain text (no markers, never cleared) and
// the toast says so. The collaborators must outlive the task.
QCoro::Task<> send(Composer &composer, Composer::Message message, Clipboard &clipboard, Toaster &toaster);
// What `send` does when no program took the message: the text on the clipboard and the toast.
void copyInstead(const QString &body, Clipboard &clipboard, Toaster &toaster);

} // namespace TeamInvitation
