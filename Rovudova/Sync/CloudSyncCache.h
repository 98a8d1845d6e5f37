#pragma once

#include "Cloud/SyncEngine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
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

// A file written whole now and then, with the changes made to it since appended meanwhile to
// a journal beside it ("<file>.journal"), a line each: the cost of a change follows its size,
// not the file's. The journal's first line names the file it belongs to (a hash of its bytes),
// so a journal left by a crash after the file was written whole, and before the journal went,
// is never applied twice; a step cut short by a crash is not taken, nor anything after it.
class JournaledFile {
public:
    explicit JournaledFile(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    QString journalPath() const { return m_path + QStringLiteral(".journal"); }

    struct Contents {
        // None when the file is missing or unreadable.
        std::optional<QByteArray> file;
        // The complete steps of its journal, in order.
        QList<QByteArray> steps;
        // A journal was there (of this file or not): write the file whole before appending.
        bool hadJournal = false;
    };
    Contents read();
    // Replaces the file with `bytes` and drops its journal.
    bool write(const QByteArray &bytes);
    // Appends a step: one line, no line break inside. False when it could not be, or when the
    // journal is not as this object left it (write the file whole then).
    bool append(const QByteArray &step);
    // Steps were appended since the file was written or read.
    bool hasJournal() const { return m_journalSize > 0; }
    // The journal has grown larger than the file (and than a floor): time to write it whole,
    // which keeps the cost of every step in proportion.
    bool outgrown() const;
    // Both gone.
    void remove();

private:
    QByteArray header() const;

    QString m_path;
    QByteArray m_fileHash;
    qint64 m_fileSize = 0;
    // What this object appended since the file was written or read; -1: unknown (neither
    // yet), so the first change is written whole.
    qint64 m_journalSize = -1;
};

// Record name → bytes as a file of its own, the names changed since the last save appended
// to its journal. Main thread only.
class JournaledByteMap {
public:
    explicit JournaledByteMap(QString path) : m_file(std::move(path)) {}

    const QHash<QString, QByteArray> &map() const { return m_map; }
    // The file with its journal applied; a journal found is folded into the file at once.
    void load();
    void insert(const QString &name, const QByteArray &bytes);
    void remove(const QString &name);
    void clear();
    // The names changed since the last save, appended; the whole map when the journal has
    // outgrown the file, after a clear, or when appending failed.
    void save();
    // The whole map written and the journal dropped, when there is one or a change unsaved.
    void fold();

private:
    void writeWhole();

    JournaledFile m_file;
    QHash<QString, QByteArray> m_map;
    QSet<QString> m_changed;
    bool m_whole = false;
};

// An engine's state as a journaled file: each update's steps appended, the whole state at
// the end of a send, at a stop, and whenever the journal has outgrown it. Main thread only.
class JournaledState {
public:
    explicit JournaledState(QString path) : m_file(std::move(path)) {}

    QString path() const { return m_file.path(); }
    QString journalPath() const { return m_file.journalPath(); }
    // The state stored, its journal applied; none when there is neither file nor journal. A
    // journal found is folded into the file at once.
    std::optional<ck::SyncEngineState::Serialization> load();
    // An engine's update, which follows the state it was made from or its update before.
    void update(const ck::SyncEngineEvent::StateUpdate &update);
    // The whole state now.
    void write(const ck::SyncEngineState::Serialization &state);
    // The last update written whole, when a journal is there.
    void fold();
    // File and journal gone; the next update is written whole.
    void remove();

private:
    JournaledFile m_file;
    std::optional<ck::SyncEngineState::Serialization> m_last;
    // The journal follows the engine's updates step by step.
    bool m_inStep = false;
};

} // namespace CloudSyncCache
