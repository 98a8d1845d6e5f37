#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <QString>
#include <QStringList>

class SystemSounds;
class UserDefaults;

// What a scan run tells the user outside the windows: stored keys that turned up in an agent
// or shell history for the first time, and keys found there that the vault does not hold.
// Each is one desktop notification, posted at once and never replaced; a click on either
// opens the Safety tab ("open" = "safety", read by the notification handler). Main thread
// only; nothing is reported back and nothing is retried.
namespace ScanNotifications {

inline constexpr const char *soundKey = "suggestSound";
inline constexpr bool soundDefault = true;
// The application's own alarm that goes with an exposure.
inline constexpr const char *exposureSound = "Sosumi";
// How many names an exposure notification lists.
inline constexpr int namesShown = 3;

// A notification as posted, with the identifier that names it in the log ("exposure-" or
// "unknown-" and a new upper-case UUID); the server gives its own id.
struct Notice {
    QString identifier;
    NotificationRequest request;
};

// The notifications, their texts in the language chosen at the time of the call.
Notice exposureNotice(const QStringList &names);
Notice unsavedKeysNotice(qint64 count);

// The collaborators; they must outlive the call.
struct Services {
    NotificationCenter &center;
    SystemSounds &sounds;
    UserDefaults &defaults;
};

// `names`: the stored keys with new exposures, without repeats, in the order the run met
// them. Plays "Sosumi" while "suggestSound" is on, whether or not a server takes the post.
void postExposureNotification(Services services, const QStringList &names);
// `count`: the number of new suggestions (at least 1). Silent.
void postUnsavedKeysNotification(Services services, qint64 count);

} // namespace ScanNotifications
