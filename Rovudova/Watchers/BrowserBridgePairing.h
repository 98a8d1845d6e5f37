#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One paired browser extension. The token it was given is never kept: only its digest, which
// is also the pairing's identity.
struct BrowserBridgePairing {
    // tokenDigest of the token issued at pairing (64 lower-case hexadecimal digits).
    QString id;
    // The name the extension sent, at most 40 characters.
    QString browser;
    // The Origin of the pairing request exactly as sent; at most one pairing per origin.
    QString origin;
    // When the user allowed it.
    QDateTime date;
    friend bool operator==(const BrowserBridgePairing &, const BrowserBridgePairing &) = default;

    // The stored list under "browserPairings": a JSON array of {"id", "browser", "origin",
    // "date"}, the date in seconds since 2001. All four keys are needed in every entry, others
    // are ignored; data that cannot be read in full gives an empty list.
    static QByteArray encodeList(const QList<BrowserBridgePairing> &pairings);
    static QList<BrowserBridgePairing> decodeList(const std::optional<QByteArray> &data);

    // SHA-256 of the token's UTF-8 bytes, 64 lower-case hexadecimal digits.
    static QString tokenDigest(const QString &token);
};
