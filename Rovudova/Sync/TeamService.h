#pragma once

#include <QUrl>

// The service that shares team vaults through the cloud layer's zone shares. So far only its
// pure part: recognising a team's share link, which the clipboard watcher needs to offer a
// copied invitation.
class TeamService final {
public:
    // A share link of a team: the cloud layer's share host (or its www subdomain, in any case) and a path
    // that begins with "/share/" exactly. Scheme, query and fragment do not count.
    static bool isShareURL(const QUrl &url);
};
