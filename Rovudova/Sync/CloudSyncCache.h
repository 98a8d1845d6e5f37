#pragma once

#include "Cloud/SyncEngine.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The files cloud sync keeps beside the vault: each engine's state, and maps of record name to
// bytes (the records' system fields, the personal payloads held until they open), as JSON
// objects of base64 texts written atomically. Any thread.
namespace CloudSyncCache {

// The file's bytes; none when it is missing, not a regular file or larger than any real cache.
std::optional<QByteArray> readFile(const QString &path);
// Record name → bytes. Anything unreadable is an empty map.
QHash<QString, QByteArray> readByteMap(const QString &path);
// Replaces the file with `map`; a failure is logged.
void writeByteMap(const QString &path, const QHash<QString, QByteArray> &map);
// An engine's saved state; none when the file is missing or unreadable.
std::optional<ck::SyncEngineState::Serialization> readState(const QString &path);

} // namespace CloudSyncCache
