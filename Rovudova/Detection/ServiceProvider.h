#pragma once

#include "Model/SecretKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class IcuRegex;

// One issuer of keys that the system knows: how its keys look, the environment name agents
// expect them under, and the page where the user creates and revokes them. A plain value.
struct ServiceProvider {
    QString id;      // stable lower-case identity; stored in Secret::service
    QString name;    // shown to the user and in notes
    QString envName; // conventional environment name of the provider's main key
    SecretKind kind = SecretKind::apiKey;
    QStringList prefixes;           // what a value begins with, in the order they are tried
    std::optional<QString> pattern; // one whole key (ICU, unanchored); none: not known by value
    std::optional<QUrl> rotateURL;  // the console page that lists, creates and revokes keys

    struct SearchPattern;

    // The sixteen providers, in the order lookups scan them.
    static const QList<ServiceProvider> &all();
    // (host, provider id): the providers' own web domains, lower case.
    static const QList<std::pair<QString, QString>> &hostTable();

    static std::optional<ServiceProvider> forID(const QString &id);
    // The provider whose domain is the host or a parent of it, case-insensitively.
    static std::optional<ServiceProvider> forHost(const std::optional<QString> &host);
    // The provider a single value belongs to; the longest matching prefix wins. The value is
    // used as given: callers trim it first.
    static std::optional<ServiceProvider> forValue(const QString &value);

    // "^(?:pattern)$" of each provider that has a pattern, by id.
    static const QHash<QString, std::shared_ptr<const IcuRegex>> &anchoredPatterns();
    // Each provider's pattern as it is, to find keys inside longer text, in catalogue order.
    static const QList<SearchPattern> &searchPatterns();
    // Literals that begin every match of the provider's search pattern; they let a text be
    // scanned once for all providers before any expression runs.
    static QStringList searchLiterals(const QString &id);

    friend bool operator==(const ServiceProvider &a, const ServiceProvider &b);
};

struct ServiceProvider::SearchPattern {
    ServiceProvider provider;
    std::shared_ptr<const IcuRegex> regex;
};

size_t qHash(const ServiceProvider &provider, size_t seed = 0);
