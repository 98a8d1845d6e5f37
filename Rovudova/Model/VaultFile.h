#pragma once

#include "Model/Secret.h"
#include "Model/Team.h"
#include "Support/Result.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

// A value a key had before it was replaced, kept so that the value is known again wherever it
// turns up (a history, the clipboard): a keyed hash of it, never the value.
struct PastValue {
    // The key that held it.
    QUuid id;
    // HMAC-SHA-256 of the value, trimmed and in canonical form, under a key derived from the
    // vault key (VaultStore::pastValueHash): 64 lower-case hexadecimal digits.
    QString hash;
    // The key's fingerprint while it held the value: what its exposures of the value carry.
    QString fingerprint;
    QDateTime replacedAt = VaultJson::epoch();

    QJsonObject toJson() const;
    static Result<PastValue> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});
    friend bool operator==(const PastValue &, const PastValue &) = default;
};

// What a key was when this computer last had the cloud store's copy of it, kept from its first
// local change until that change reached the store: a keyed hash of each of its fields, never a
// value. It tells which side changed a field when another computer's change of the key came
// first (VaultStore::mergeRemote).
struct SyncBase {
    QUuid id;
    // Field (the key's JSON name) → HMAC-SHA-256 of its compact JSON, in hexadecimal; a field
    // the key did not have is not listed.
    QHash<QString, QString> fields;

    QJsonObject toJson() const;
    static Result<SyncBase> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});
    friend bool operator==(const SyncBase &, const SyncBase &) = default;
};

// The decrypted vault document. The default value is the empty document the store starts
// from and returns to when the application locks.
struct VaultFile {
    // Carried as read and written back unchanged; 1 for every document made here.
    qint64 version = 1;
    // Every secret, personal and team; the store sorts them after reading.
    QList<Secret> items;
    // Deleted secrets with the time of their deletion, so a stale synced copy is refused.
    QHash<QUuid, QDateTime> tombstones;
    // Identities of suggestions the user dismissed.
    QSet<QString> dismissedSuggestions;
    // Absent in documents that predate teams; the store always writes a list.
    std::optional<QList<Team>> teams;
    // The values keys had before they were replaced, oldest first. Written only when there are
    // some, like the two below.
    QList<PastValue> pastValues;
    // The keys changed here since this computer last had the cloud store's copy of them.
    QList<SyncBase> syncBases;
    // The detected keys offered for saving that outlive a restart, in the form the vault store
    // writes them (SecretSuggestion::toJson).
    QJsonArray suggestions;

    QJsonObject toJson() const;
    static Result<VaultFile> fromJson(const QJsonValue &json);

    friend bool operator==(const VaultFile &a, const VaultFile &b) = default;
};
