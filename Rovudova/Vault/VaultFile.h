#pragma once

#include "Result.h"
#include "Secret.h"
#include "Team.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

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

    QJsonObject toJson() const;
    static Result<VaultFile> fromJson(const QJsonValue &json);

    friend bool operator==(const VaultFile &a, const VaultFile &b) = default;
};
