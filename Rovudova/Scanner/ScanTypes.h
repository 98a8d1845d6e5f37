#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <mutex>
#include <optional>

// The record of one scan in the scan history ("scan-history.json").
struct ScanRecord {
    // How one source came out of the run.
    struct SourceResult {
        QString id;
        QString name;
        // "clean", "found", "missing", "skipped" or "pending".
        QString state;
        // Files read for "clean", things found for "found", else 0.
        qint64 count = 0;
        bool operator==(const SourceResult &) const = default;
    };

    // One thing found in the run. Never the value itself: only its masked preview.
    struct Finding {
        enum class Kind { exposed, unsaved };
        QUuid id = QUuid::createUuid();
        Kind kind = Kind::exposed;
        QString title;
        QString masked;
        QString source;
        QString location;
        bool operator==(const Finding &) const = default;
    };

    QUuid id = QUuid::createUuid();
    // When the run started.
    QDateTime date;
    // Seconds the run took.
    double duration = 0;
    // Started by the user (or by the Home folder grant), not by the timer.
    bool manual = false;
    qint64 files = 0;
    qint64 bytes = 0;
    // New exposures plus new suggestions.
    qint64 newFindings = 0;
    // Stopped, or at least one source skipped.
    bool stopped = false;
    // One per source, in table order.
    QList<SourceResult> sources;
    // Exposures first.
    QList<Finding> findings;

    bool operator==(const ScanRecord &) const = default;
};

// The scanner's values, named as the scanner knows them (LeakScanner::SourceState, ...).
namespace LeakScan {

// The live state of one source in the scanner; never written to a file.
struct SourceState {
    enum class Kind { clean, found, pending, scanning, missing, skipped };
    Kind kind = Kind::missing;
    // Files read for clean, things found for found; 0 for the others.
    qint64 count = 0;

    static SourceState clean(qint64 files) { return {Kind::clean, files}; }
    static SourceState found(qint64 count) { return {Kind::found, count}; }
    static SourceState pending() { return {Kind::pending, 0}; }
    static SourceState scanning() { return {Kind::scanning, 0}; }
    static SourceState missing() { return {Kind::missing, 0}; }
    static SourceState skipped() { return {Kind::skipped, 0}; }

    // "clean", "found", "pending", "scanning", "missing", "skipped".
    QString name() const;
    // The state of that name with `count`; none for any other text.
    static std::optional<SourceState> fromName(const QString &name, qint64 count = 0);
    bool operator==(const SourceState &) const = default;
};

// The counts of the last finished run.
struct Result {
    qint64 filesScanned = 0;
    qint64 bytesScanned = 0;
    qint64 newExposures = 0;
    qint64 newSuggestions = 0;
    bool operator==(const Result &) const = default;
};

// How far one history file was read.
struct FileCursor {
    // The file's size when it was read to its end.
    qint64 size = 0;
    // Its content modification time then, in seconds since 1970; 0 when none was given.
    double mtime = 0;
    bool operator==(const FileCursor &) const = default;
};

using Cursors = QHash<QString, FileCursor>;

// The cursor file ("scan-cursors.json"): read positions by absolute path, valid for the set
// of needles whose hash they carry.
struct SavedCursors {
    Cursors cursors;
    QString secretsHash;
    bool operator==(const SavedCursors &) const = default;
};

// One value to look for: the secret it belongs to, its fingerprint and the trimmed value.
struct Needle {
    QUuid id;
    QString fingerprint;
    QString value;
    bool operator==(const Needle &) const = default;
};

// A needle seen in a file.
struct Hit {
    QUuid id;
    QString fingerprint;
    QString source;
    QString location;
    bool operator==(const Hit &) const = default;
};

// An unknown key seen in a file.
struct Unknown {
    QString value;
    QString source;
    QString location;
    bool operator==(const Unknown &) const = default;
};

// What searching the sources gave.
struct ScanOutput {
    QList<Hit> hits;
    QList<Unknown> unknown;
    Cursors cursors;
    qint64 files = 0;
    qint64 bytes = 0;
    // Ids of the searched sources that exist.
    QSet<QString> foundSources;
    bool operator==(const ScanOutput &) const = default;
};

// The one object the scanner shares with a search running on another thread: a flag read
// and written under its own lock.
class StopFlag {
public:
    bool value() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }
    void set(bool value)
    {
        std::lock_guard guard(m_lock);
        m_value = value;
    }

private:
    mutable std::mutex m_lock;
    bool m_value = false;
};

// The text that names a file to the user: its path with every occurrence of the home
// folder's path written "~". Cursors keep the path itself.
QString location(const QString &path, const QString &home);

} // namespace LeakScan

// The two scan files, in their JSON forms: compact, dates as seconds since 1970 with
// fraction, UUIDs in upper case (read in either case). Reading is strict: every key is
// required with its type, else the whole file is refused (none); unknown keys are ignored.
namespace ScanCodec {

// One record's JSON form, as it stands in the history file.
QJsonObject recordToJson(const ScanRecord &record);

QByteArray encodeHistory(const QList<ScanRecord> &history);
std::optional<QList<ScanRecord>> decodeHistory(const QByteArray &json);

QByteArray encodeCursors(const LeakScan::SavedCursors &cursors);
std::optional<LeakScan::SavedCursors> decodeCursors(const QByteArray &json);

} // namespace ScanCodec
