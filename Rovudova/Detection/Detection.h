#pragma once

#include "Detection/KeyHeuristics.h"
#include "Detection/ServiceProvider.h"
#include "Model/SecretField.h"
#include "Model/SecretKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IcuRegex;

// What the system made of a text: the cleaned value, its provider and kind, the environment
// name to store it under, how sure it is that the value is a secret, and localized notes on
// what was cleaned or guessed. Every operation is pure and may be called from any thread.
struct Detection {
    QString value;
    std::optional<ServiceProvider> provider;
    SecretKind kind = SecretKind::password;
    std::optional<QString> envName;
    QStringList notes; // in the order the steps happened
    double confidence = 0.0;
    QList<SecretField> fields; // further parts of the same credential (credential files)
    std::optional<QString> name; // display name proposed for the secret (credential files)

    // One value: trims, splits off "NAME=" / "NAME: ", removes quotes, joins a key broken
    // over lines, and recognises the provider.
    static Detection detect(const QString &text);
    // detect(text)'s confidence alone: the name and the notes, which can repeat a megabyte
    // of the text, are not made.
    static double confidenceOf(const QString &text);
    // How sure the system is that a cleaned value is a secret, 0 to 1.
    static double score(const QString &value, const std::optional<ServiceProvider> &provider, bool isPEM);
    // Completes a detection without provider from the web host the text was copied from.
    static Detection applyHostHint(Detection detection, const std::optional<QString> &host);

    // The keys in a longer text (prose, commands, configuration), highest confidence first.
    static QList<Detection> extract(const QString &text, const std::optional<QString> &host = std::nullopt);
    // The same, with the literal prefilter switched off: for comparisons and benchmarks.
    static QList<Detection> extractUnfiltered(const QString &text, const std::optional<QString> &host = std::nullopt);
    // One best answer for whatever the user pasted into the editor.
    static Detection analyze(const QString &text, const std::optional<QString> &host = std::nullopt);

    struct Pair {
        QString name;
        QString value;
        friend bool operator==(const Pair &, const Pair &) = default;
    };
    // A leading "NAME=" or "NAME: " of one line (never of a private key or a URL): the name
    // upper-cased and the rest as written after the sign and the spaces around it.
    static std::optional<Pair> splitLeadingName(const QString &text);
    // The note that says a name was split off.
    static QString splitNote(const QString &name);
    // NAME=value lines and JSON string members, names normalised, in the order found.
    static QList<Pair> parsePairs(const QString &text);
    // The first web host in the text that belongs to a known provider.
    static std::optional<QString> hostFromText(const QString &text);

    // Commands and configuration snippets that carry a value.
    enum class CommandTag { header, env, field, basic, url };
    struct CommandPattern {
        std::shared_ptr<const IcuRegex> regex;
        CommandTag tag;
    };
    static const QList<CommandPattern> &commandPatterns();
    // "http(s)://host": the host is group 1.
    static const IcuRegex &urlHostPattern();

    // Values, provider identities, environment names, notes and fields; kind, confidence and
    // name do not count. Suggestions rely on this.
    friend bool operator==(const Detection &a, const Detection &b);
};
