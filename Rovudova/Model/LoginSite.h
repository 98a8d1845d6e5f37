#pragma once

#include <QString>

#include <optional>

// Where a website login belongs: the scheme, host and port of the pages it was saved from. A
// login of https://example.com is never offered to http://example.com nor to another port of
// it: another program, or anyone on the network for plain http, can answer there.
//
// A secret's `website` keeps the form every login had before the scheme and port counted, a
// bare host, for https on port 443, which is where nearly every login lives; a login of any
// other place keeps the page's origin instead ("http://localhost:3000"). A bare host
// therefore stays readable by older versions, and an origin matches nothing there.
struct LoginSite {
    // "https" or "http".
    QString scheme;
    // Lower case, ASCII (an international name in its xn-- form), without brackets.
    QString host;
    int port = 443;

    // A page's origin as browsers write it: scheme, "://", host and a port unless it is the
    // scheme's own ("https://example.com", "http://[::1]:8080"). Nothing else may follow. None
    // for any other scheme, a missing host, a path, user information, a query or a fragment.
    static std::optional<LoginSite> fromOrigin(const QString &origin);
    // What a secret's `website` says: a text with "://" is an origin, anything else a bare
    // host of https on 443 (kept as it stands: it is compared as a host only). None for an
    // empty text or an origin that fromOrigin refuses.
    static std::optional<LoginSite> fromWebsite(const QString &website);

    // The `website` text of a login of this site: the bare host for https on 443, else the
    // origin.
    QString website() const;
    // The host with ":port" when the port is not the scheme's own: what names the site in
    // item names, cards and prompts.
    QString displayHost() const;

    // Same scheme, same port, and the hosts are the same or one is a subdomain of the other
    // (case-insensitive, canonical forms).
    bool matches(const LoginSite &page) const;
    // The host rule on its own (Secret::matchesHost).
    static bool hostsMatch(const QString &stored, const QString &host);

    friend bool operator==(const LoginSite &, const LoginSite &) = default;
};
