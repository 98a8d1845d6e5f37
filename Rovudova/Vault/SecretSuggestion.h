#pragma once

#include "Detection/Detection.h"

#include <QJsonObject>
#include <QString>

#include <optional>

#include <variant>

// A detected key offered for saving, with the place it was found. Kept in the vault store's
// list; one that did not come from the clipboard is also kept sealed in the vault file, so the
// offer outlives a restart. Of a dismissed one only its identity is stored.
struct SecretSuggestion {
    // Found by the leak scanner in an agent or shell history.
    struct AgentHistory {
        QString source;
        QString location;
        friend bool operator==(const AgentHistory &a, const AgentHistory &b);
    };
    // Found in a downloaded credential file.
    struct DownloadedFile {
        QString path;
        friend bool operator==(const DownloadedFile &a, const DownloadedFile &b);
    };
    // Proposed by an AI agent through save_key: the calling process's name.
    struct Agent {
        QString name;
        friend bool operator==(const Agent &a, const Agent &b);
    };
    // Copied to the clipboard.
    struct Clipboard {
        friend bool operator==(const Clipboard &, const Clipboard &) = default;
    };
    // The same case with equal texts.
    using Origin = std::variant<AgentHistory, DownloadedFile, Agent, Clipboard>;

    Detection detection;
    Origin origin;

    // shortFingerprint of the detected value: suggestions of one value share it, whatever
    // their origin, and it is what the vault file keeps of a dismissed one.
    QString id() const;
    bool isFromClipboard() const { return std::holds_alternative<Clipboard>(origin); }

    // The form the vault file keeps (the value with it: the file is sealed). None for an
    // object of another form.
    QJsonObject toJson() const;
    static std::optional<SecretSuggestion> fromJson(const QJsonValue &json);

    // Detections by Detection's own rule (kind, confidence and name do not count), and origins.
    friend bool operator==(const SecretSuggestion &a, const SecretSuggestion &b);
};
