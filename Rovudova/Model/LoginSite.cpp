/*
 * Parses a stored website text or a page's origin into scheme, host and port, writes it back as
 * text, and decides whether a stored login applies to a page. fromWebsite hands texts with a
 * scheme separator to fromOrigin; website() goes the other way and builds on displayHost. A match
 * needs equal scheme and port before the hosts are looked at.
 */
#include "Model/LoginSite.h"

#include "Support/Text.h"

#include <QUrl>

namespace {

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("http") ? 80 : 443;
}

} // namespace

std::optional<LoginSite> LoginSite::fromOrigin(const QString &origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    if (!url.path().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // QUrl gives the host in lower case and an international name in its ASCII form, as the
    // browser's URL does.
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    return LoginSite{scheme, host, url.port(defaultPort(scheme))};
}

std::optional<LoginSite> LoginSite::fromWebsite(const QString &website)
{
    if (website.contains(QLatin1String("://")))
        return fromOrigin(website);
    if (website.isEmpty())
        return std::nullopt;
    return LoginSite{QStringLiteral("https"), website, 443};
}

QString LoginSite::website() const
{
    if (scheme == QLatin1String("https") && port == 443)
        return host;
    return scheme + QLatin1String("://") + displayHost();
}

QString LoginSite::displayHost() const
{
    // A colon inside the host means an IPv6 address, which needs brackets to keep the port apart:
    // "::1" with http and port 8080 gives "[::1]:8080".
    const QString name = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port == defaultPort(scheme))
        return name;
    return name + QLatin1Char(':') + QString::number(port);
}

bool LoginSite::matches(const LoginSite &page) const
{
    return scheme == page.scheme && port == page.port && hostsMatch(host, page.host);
}

bool LoginSite::hostsMatch(const QString &stored, const QString &host)
{
    const QString site = Text::nfc(Text::lower(stored));
    if (site.isEmpty())
        return false;
    const QString other = Text::nfc(Text::lower(host));
    // The dot before the suffix keeps "notexample.com" from matching "example.com", while
    // "login.example.com" matches it in either direction.
    return other == site || other.endsWith(QLatin1Char('.') + site) || site.endsWith(QLatin1Char('.') + other);
}
