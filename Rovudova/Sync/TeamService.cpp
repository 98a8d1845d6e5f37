#include "TeamService.h"

#include "CloudTypes.h"

bool TeamService::isShareURL(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    const QLatin1StringView shareHost{ck::kShareHost};
    if (host != shareHost && host != QLatin1String("www.") + shareHost)
        return false;
    return url.path(QUrl::FullyEncoded).startsWith(QLatin1String("/share/"));
}
