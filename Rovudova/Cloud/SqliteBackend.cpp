// The embedded store. Longer than a file here usually is: it keeps the rules of the server's
// functions (sql/server.sql) call for call, and every call shares the transactions, the
// stored-row forms, the zone access checks and the size limits. One file per store keeps
// each rule easy to read beside its twin in the other; the conformance tests run every case
// on both.

#include "Cloud/SqliteBackend.h"

#include "Cloud/StoreFormat.h"
#include "Support/Logging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <openssl/rand.h>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {

namespace {

// Both change feeds ask for one row more than this, so a single read also tells whether anything
// follows. With 201 rows read, 200 are handed out and moreComing is set; with exactly 200 the
// listing ends.
constexpr int kPageSize = 200;
// How long a statement waits for another connection's lock before it fails with ZoneBusy.
constexpr int kBusyTimeoutMs = 5000;
// The row half of a position that ends a listing. The position (57, this value) compares greater
// than each real (57, row), so rows numbered 57 are not listed a second time, while the first row
// numbered 58 is.
constexpr qint64 kAfterEveryRow = std::numeric_limits<qint64>::max();

// Schema 3: a zone key per version (removing a member makes a new one), a zone's size and the
// store's limits.
const char kZoneKeysTable[] = "CREATE TABLE zone_keys (zone_row INTEGER NOT NULL REFERENCES zones,"
                              " user_name TEXT NOT NULL REFERENCES users, version INTEGER NOT NULL DEFAULT 1,"
                              " wrapped_key BLOB NOT NULL, PRIMARY KEY (zone_row, user_name, version))";
// Values are kept as text and parsed by setting(), which falls back to the built-in limit when a
// row is absent or unusable. A new store therefore needs no rows here.
const char kSettingsTable[] = "CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)";
// What a record's fields take as stored JSON, in SQL.
const char kStoredBytes[] = "(COALESCE(length(CAST(plain_fields AS BLOB)), 0) + COALESCE(length(CAST(encrypted_fields AS BLOB)), 0))";

// The version becomes part of the primary key of zone_keys, which SQLite cannot alter in place. So
// the table is renamed, made anew, filled with the old wraps as version 1 and the old one dropped.
// The rename has to come first because both tables have the same name. The bytes column is filled
// from the live records, since later saves only add differences to it.
const char *const kUpgradeTo3[] = {
    "ALTER TABLE zones ADD COLUMN bytes INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE zones ADD COLUMN key_version INTEGER NOT NULL DEFAULT 1",
    "UPDATE zones SET bytes = (SELECT COALESCE(SUM(COALESCE(length(CAST(plain_fields AS BLOB)), 0)"
    " + COALESCE(length(CAST(encrypted_fields AS BLOB)), 0)), 0) FROM records r WHERE r.zone_row = zones.zone_row"
    " AND r.deleted = 0)",
    "ALTER TABLE zone_keys RENAME TO zone_keys_2",
    kZoneKeysTable,
    "INSERT INTO zone_keys (zone_row, user_name, version, wrapped_key) SELECT zone_row, user_name, 1, wrapped_key"
    " FROM zone_keys_2",
    "DROP TABLE zone_keys_2",
    kSettingsTable,
};

// Schema 4: the key version a record's values were sealed with, so the owner finds what to seal
// again after a member's removal.
const char *const kUpgradeTo4[] = {
    "ALTER TABLE records ADD COLUMN key_version INTEGER NOT NULL DEFAULT 1",
};
// Schema 5: a zone someone stopped reading (left, or its sharing stopped) since its newest key
// was made, so its owner makes a new one.
const char *const kUpgradeTo5[] = {
    "ALTER TABLE zones ADD COLUMN rekey INTEGER NOT NULL DEFAULT 0",
};
// Records still sealed with an earlier key than their zone's newest (`?`).
const char kStaleRecord[] = "deleted = 0 AND key_version < ? AND encrypted_fields IS NOT NULL AND encrypted_fields <> '{}'";

// A new store is made from this list alone and runs no upgrade step, so a column that a step adds
// has to appear here too. The index zones_live covers live zones only: deleted zones of the same
// name can stay beside one live zone, which the feed needs to report them. A record name, in
// contrast, has one row per zone, live or deleted.
const char *const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "CREATE TABLE users (user_name TEXT PRIMARY KEY, given_name TEXT NOT NULL DEFAULT '',"
    " family_name TEXT NOT NULL DEFAULT '', email TEXT UNIQUE COLLATE NOCASE, phone TEXT UNIQUE,"
    " account_public_key BLOB, escrow BLOB, escrow_key_id TEXT)",
    "CREATE TABLE devices (device_id TEXT PRIMARY KEY, user_name TEXT REFERENCES users,"
    " label TEXT NOT NULL DEFAULT '', seq INTEGER NOT NULL)",
    "CREATE TABLE zones (zone_row INTEGER PRIMARY KEY, owner TEXT NOT NULL REFERENCES users,"
    " zone_name TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL, device_id TEXT NOT NULL,"
    " bytes INTEGER NOT NULL DEFAULT 0, key_version INTEGER NOT NULL DEFAULT 1, rekey INTEGER NOT NULL DEFAULT 0)",
    "CREATE UNIQUE INDEX zones_live ON zones (owner, zone_name) WHERE deleted = 0",
    "CREATE INDEX zones_feed ON zones (owner, seq)",
    "CREATE TABLE records (record_row INTEGER PRIMARY KEY, zone_row INTEGER NOT NULL REFERENCES zones,"
    " record_name TEXT NOT NULL, record_type TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0,"
    " plain_fields TEXT, encrypted_fields TEXT, modified_by TEXT NOT NULL, device_id TEXT NOT NULL,"
    " seq INTEGER NOT NULL, key_version INTEGER NOT NULL DEFAULT 1, UNIQUE (zone_row, record_name))",
    "CREATE INDEX records_feed ON records (zone_row, seq, record_row)",
    "CREATE TABLE shares (zone_row INTEGER PRIMARY KEY REFERENCES zones, url_token TEXT NOT NULL UNIQUE)",
    "CREATE TABLE participants (zone_row INTEGER NOT NULL REFERENCES zones, user_name TEXT NOT NULL REFERENCES users,"
    " role INTEGER NOT NULL, permission INTEGER NOT NULL, acceptance INTEGER NOT NULL, lookup_email TEXT,"
    " lookup_phone TEXT, removed INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL, device_id TEXT NOT NULL,"
    " PRIMARY KEY (zone_row, user_name))",
    "CREATE INDEX participants_feed ON participants (user_name, seq)",
    kZoneKeysTable,
    kSettingsTable,
};



// SQLite's primary result codes (the low byte of an extended one).
enum SqliteCode { Perm = 3, Busy = 5, Locked = 6, ReadOnly = 8, IoErr = 10, Full = 13, CantOpen = 14 };

// Turns a driver error into the error code the callers act on. The failed SQL goes into the text
// as `what`; bound values do not, because rows() and changes() pass the statement with its
// question marks.
CloudError errorFrom(const QSqlError &error, const QString &what)
{
    bool ok = false;
    // Extended result codes carry the primary code in their low byte: 517 (a busy snapshot) is 2 *
    // 256 + 5, so the mask leaves 5, which is Busy. If the driver gives no number, `ok` is false
    // and the value is not used.
    const int native = error.nativeErrorCode().toInt(&ok) & 0xff;
    const QString detail = what + QStringLiteral(": ") + error.text();
    if (!ok)
        return CloudError(ErrorCode::InternalError, detail);
    // A lock held by another connection is worth another try and gives ZoneBusy. Trouble with the
    // file or the disk gives ServiceUnavailable. Everything else, such as a violated constraint,
    // is InternalError, which is why callers check for duplicates before they insert.
    switch (native) {
    case Busy:
    case Locked:
        return CloudError(ErrorCode::ZoneBusy, detail);
    case CantOpen:
    case IoErr:
    case Full:
    case ReadOnly:
    case Perm:
        return CloudError(ErrorCode::ServiceUnavailable, detail);
    default:
        return CloudError(ErrorCode::InternalError, detail);
    }
}

// The compact form matters for more than space: its UTF-8 length is what kStoredBytes measures in
// SQL, and an object without entries is the exact text {} that kStaleRecord compares with.
QString encodeFields(const Fields &fields)
{
    return QString::fromUtf8(QJsonDocument(store::fieldsToJson(fields)).toJson(QJsonDocument::Compact));
}

// Measures fields before they are written, in the same unit as kStoredBytes. That lets callers
// subtract a stored record's bytes from it: replacing a record of 120 bytes with one of 150 makes
// the zone grow by 30.
qint64 storedBytes(const Fields &plain, const Fields &encrypted)
{
    return encodeFields(plain).toUtf8().size() + encodeFields(encrypted).toUtf8().size();
}

// A tombstone's columns are NULL, which becomes an empty string, then an empty document and an
// empty object. Text that is not valid JSON takes the same way and raises no error here.
Fields decodeFields(const QVariant &stored)
{
    return store::fieldsFromJson(QJsonDocument::fromJson(stored.toString().toUtf8()).object());
}

// Gives an underscore and 32 hexadecimal digits. When the generator fails this throws, as the
// array would otherwise be used uninitialised. Callers still look the name up and draw again if it
// is taken.
QString randomUserName()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw CloudError(ErrorCode::InternalError, QStringLiteral("no random bytes"));
    return QLatin1Char('_') + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

using store::normalizedEmail;
using store::normalizedPhone;

// The email and phone columns are UNIQUE. SQLite accepts many NULLs in such a column but only one
// empty string, so a second user without a phone number would be refused if '' were stored.
QVariant orNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }
// A null QString binds as SQL NULL; these columns hold '' instead.
QString notNull(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// A position in a feed: everything after (seq, row). A listing from an empty token shows live
// rows only until it reaches the end.
struct FeedPosition {
    qint64 zoneRow = 0; // zone feeds: the zone the token belongs to
    // Stays set through all pages of a first listing and is cleared by endOfPage() on the last
    // one. From then on tombstones are listed too, because the client may hold what they delete.
    bool liveOnly = false;
    // The counter value of the last row handed out. All rows written by one transaction share a
    // value, so `row` is needed to continue correctly when a page ends in the middle of them.
    qint64 seq = 0;
    qint64 row = 0;
};

QString encodeDatabaseToken(const FeedPosition &p)
{
    return QStringLiteral("d1.%1.%2.%3").arg(p.liveOnly ? 1 : 0).arg(p.seq).arg(p.row);
}

// Carries the zone's row besides the position. A zone deleted and made again under its old name
// has another row, and recordZoneChanges() notices by this number that the token belongs to the
// earlier one.
QString encodeZoneToken(const FeedPosition &p)
{
    return QStringLiteral("z1.%1.%2.%3.%4").arg(p.zoneRow).arg(p.liveOnly ? 1 : 0).arg(p.seq).arg(p.row);
}

std::optional<QList<qint64>> tokenNumbers(const QString &token, const QString &prefix, int count)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != count + 1 || parts.first() != prefix)
        return std::nullopt;
    QList<qint64> numbers;
    for (int i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const qint64 n = parts[i].toLongLong(&ok);
        // An empty part fails the conversion. Negative numbers are refused as well, since neither
        // flags, counters nor rows are ever written as such by the encoders.
        if (!ok || n < 0)
            return std::nullopt;
        numbers.append(n);
    }
    return numbers;
}

// Cuts `found` (read with one row too many) to a page of at most `pageSize` rows and gives where
// the next read starts. The last page ends at the snapshot's counter: everything up to it,
// tombstones included, was seen.
FeedPosition endOfPage(const FeedPosition &from, QList<QVariantList> &found, int seqColumn, int rowColumn,
                       bool &moreComing, const std::function<qint64()> &snapshotSeq, qsizetype pageSize = kPageSize)
{
    // `found` may hold many more rows than `pageSize`, not just one, because the zone feed also
    // cuts pages by bytes. More rows than fit means that another page follows.
    moreComing = found.size() > pageSize;
    if (moreComing)
        found.resize(pageSize);
    // In the middle of a listing the zone and the live-only flag have to carry over unchanged, so
    // the next position starts as a copy of the last one.
    FeedPosition next = from;
    if (moreComing) {
        // Read after the cut, so this is the last row the caller really gets and the first row cut
        // off opens the next page. It needs at least one row to be left, so `pageSize` must not be
        // 0 while rows were found.
        next.seq = found.last().at(seqColumn).toLongLong();
        next.row = found.last().at(rowColumn).toLongLong();
    } else {
        next.liveOnly = false;
        // The counter, not the last row's number, ends the listing. If the last live row has 57
        // and the counter stands at 60, tombstones up to 60 were passed over in a first listing
        // and need not be told later, as the client never saw those records. This holds only if
        // the counter is read in the same transaction as the rows.
        next.seq = snapshotSeq();
        next.row = kAfterEveryRow;
    }
    return next;
}

// Both the name and the type have to match. modifyRecords() hands a record with either one to
// saveShare(), which uses this test to refuse a half match, so no ordinary record can take the
// share's name.
bool isShareRecord(const RecordID &id, const QString &type)
{
    return id.recordName == QLatin1String(kZoneWideShareRecordName) && type == QLatin1String(kShareRecordType);
}

// 128 random bits in lower-case base32, for share links.
QString randomToken()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw CloudError(ErrorCode::InternalError, QStringLiteral("no random bytes"));
    QString out;
    int buffer = 0;
    int bits = 0;
    for (const unsigned char byte : bytes) {
        buffer = ((buffer << 8) | byte) & 0x1fff; // never more than 12 bits are waiting
        bits += 8;
        // Bits left from one byte join the next. The first byte gives one character and leaves 3
        // bits, the second makes 11 bits, gives two characters and leaves 1, and after five bytes
        // eight characters are out with nothing left.
        while (bits >= 5) {
            out.append(QLatin1Char(kAlphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    // 128 bits make 25 groups of five and leave 3 bits. These are shifted up by 2 to fill a last
    // group, so a token has 26 characters.
    if (bits > 0)
        out.append(QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 31]));
    return out;
}

// What a write stores as a record's key version: the one its sent values were sealed with, the
// oldest of both when a ChangedKeys save keeps stored values beside them, and the zone's newest
// when nothing is sealed at all.
int writtenKeyVersion(const Record &record, const Fields &encrypted, bool merged, const Fields &storedEncrypted,
                      int storedVersion, int zoneVersion)
{
    // With nothing sealed, no key is needed to read the record, so it counts as up to date and
    // does not hold up the owner's resealing.
    if (encrypted.isEmpty())
        return zoneVersion;
    const QSet<QString> &changed = record.changedEncryptedKeys();
    // The names of the values already stored. If each of them is also among the changed ones, no
    // old value survives the merge and the sent version describes the whole record.
    const QList<QString> kept = storedEncrypted.keys();
    if (!merged || std::all_of(kept.cbegin(), kept.cend(), [&](const QString &key) { return changed.contains(key); }))
        return record.keyVersion();
    // A record has one version for all its values, so a mix takes the lower one. If version 1 is
    // stored and one of two values arrives sealed with version 2, the record is written as version
    // 1 and staleRecords() still finds it. If no sealed value was changed, the stored version
    // stays true.
    return changed.isEmpty() ? storedVersion : std::min(storedVersion, record.keyVersion());
}

// Values sealed with another key than the zone's newest are refused: a removed member held the
// older one. The writer fetches the newest key and tries again.
std::optional<CloudError> staleKey(const Record &record, int zoneVersion)
{
    // A record without sealed values passes whatever version it names, so a writer who only sets
    // plain fields need not fetch a new key first.
    if (record.encryptedFields().isEmpty() || record.keyVersion() == zoneVersion)
        return std::nullopt;
    return CloudError(ErrorCode::ZoneBusy, QStringLiteral("the zone has a newer key"));
}

CloudError badToken() { return CloudError(ErrorCode::InvalidArguments, QStringLiteral("unreadable change token")); }

} // namespace

// One row of the records table in memory, live or tombstone. storedFromRow() fills all but the
// last two members; storedRecord() adds those. Records read through a feed keep their defaults
// there, so neither may be relied on outside storedRecord().
struct SqliteBackend::StoredRecord {
    qint64 row = 0;
    QString type;
    bool deleted = false;
    // Doubles as the record's change tag: written as decimal text it is what a client sends back
    // and what a save compares.
    qint64 seq = 0;
    Fields plain;
    Fields encrypted;
    QString modifiedBy;
    qint64 bytes = 0; // the fields as stored JSON
    int keyVersion = 1;
};

// What visibleZone() found for one caller. That it exists at all means the caller may read the
// zone; the two flags say what else is allowed.
struct SqliteBackend::ZoneAccess {
    qint64 zoneRow = 0;
    QString owner; // the real name
    bool isOwner = false;
    // Covers ordinary records only. A participant with write access still cannot save or delete
    // the share, which asks for `isOwner`.
    bool canWrite = false;
};

// The zone behind a share link together with its live share record, as sharedZoneForToken() gives
// it. The owner is the stored name, not yet turned into the caller's view.
struct SqliteBackend::SharedZone {
    qint64 zoneRow = 0;
    QString owner;
    QString zoneName;
    StoredRecord share;
};

// The column order is a contract with three queries: storedRecord(), staleRecords() and
// recordZoneChanges() all select row, type, deleted, seq, plain fields, encrypted fields and
// modifier first. They add columns of their own from index 7 on. A changed order would compile and
// read the wrong values.
SqliteBackend::StoredRecord SqliteBackend::storedFromRow(const QVariantList &r)
{
    StoredRecord s;
    s.row = r.at(0).toLongLong();
    s.type = r.at(1).toString();
    s.deleted = r.at(2).toInt() != 0;
    s.seq = r.at(3).toLongLong();
    s.plain = decodeFields(r.at(4));
    s.encrypted = decodeFields(r.at(5));
    s.modifiedBy = r.at(6).toString();
    return s;
}

// Starts from the stored values and lays only the changed ones over them. With a = 1 and b = 2
// stored and a sender who changed b to 3, the result is a = 1 and b = 3, even if the sender's copy
// of a is out of date. Two devices that edit different fields thus keep both edits.
void SqliteBackend::mergeChangedKeys(const Record &record, const StoredRecord &stored, Fields &plain, Fields &encrypted)
{
    plain = stored.plain;
    encrypted = stored.encrypted;
    for (const QString &key : record.changedPlainKeys())
        if (const std::optional<FieldValue> value = record.value(key))
            plain.insert(key, *value);
    for (const QString &key : record.changedEncryptedKeys())
        if (const std::optional<FieldValue> value = record.encryptedValue(key))
            encrypted.insert(key, *value);
}

// The base class's destructor has its body here, so a program that uses another backend has to
// link this source as well.
CloudBackend::~CloudBackend() = default;

// Only remembers the path; the file is touched by the first call that goes through ensureOpen().
// Qt keeps connections in one process-wide table by name, so each backend takes a random name.
// With a shared name, a second backend would replace the first one's connection.
SqliteBackend::SqliteBackend(QString path)
    : m_path(std::move(path)), m_connectionName(QStringLiteral("ck-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

SqliteBackend::~SqliteBackend() { close(); }

void SqliteBackend::close()
{
    // The timer goes first, because a later tick would call ensureOpen() and open the store again.
    m_pollTimer.reset();
    m_changed = {};
    // The cached queries belong to the connection. They have to be gone before it is removed,
    // since Qt warns of a connection still in use and leaves such queries unusable.
    m_statements.clear();
    // Makes a second close(), or one before anything was opened, do nothing here. The `false`
    // below keeps database() from opening the connection just to close it, and its temporary
    // handle ends with that statement, before the removal.
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
}

// The entry to every transaction. The flag is set only after the schema is ready, so a store whose
// upgrade failed does not count as open.
void SqliteBackend::ensureOpen()
{
    if (m_open)
        return;
    try {
        openConnection();
        prepareSchema();
        m_open = true;
    } catch (...) {
        // Drops the half-made connection, so the next call starts again from openConnection()
        // instead of adding a second connection under the same name.
        close();
        throw;
    }
}

// Prepares the folder and the file with tight modes before SQLite sees them. SQLite gives its side
// files the mode of the main file, so the mode has to be right before the first write.
void SqliteBackend::openConnection()
{
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Only a folder we make is ours to restrict; an existing one (perhaps /tmp) keeps its mode.
        if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
            throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("cannot create the store's folder"));
    }
    // SQLite would make a missing file with the process's default mode. Opening it here first
    // creates it as 0600, and an empty file is a valid empty database. O_NOFOLLOW makes the open
    // fail when the last part of the path is a symbolic link.
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("cannot open the store file"));
    // Looks at the opened descriptor rather than the path, so the file checked is the file opened.
    // Devices and pipes are turned away below; the throw waits until the descriptor is closed, so
    // that it does not leak.
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && (st.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
    if (!regular)
        throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("the store is not a regular file"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid())
        throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("the SQLite driver is missing"));
    db.setDatabaseName(info.absoluteFilePath());
    // Connection options count only if they are set before open(). The time-out lets a statement
    // wait for another process's lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        throw errorFrom(db.lastError(), QStringLiteral("open"));
    switchToWal();
    // In WAL mode FULL syncs the log at each commit, so a change reported as saved survives a
    // power loss. NORMAL could lose the last commits.
    plain(QStringLiteral("PRAGMA synchronous=FULL"));
    plain(QStringLiteral("PRAGMA foreign_keys=ON"));
}

void SqliteBackend::switchToWal()
{
    // The first connections to a new file make it WAL together (the application and the tool,
    // two devices). Each reads the file, then asks for its write lock; the one that loses gets
    // SQLITE_BUSY at once, without the busy handler, because it holds a read lock while it asks
    // (waiting there could deadlock). The statement's end lets that read lock go, so it is asked
    // again, within the same busy time, until the other one has made the file WAL. A file that
    // is WAL already changes nothing and takes no write lock.
    const QString sql = QStringLiteral("PRAGMA journal_mode=WAL");
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    // The pauses grow as 1, 2, 4, 8, 16 and 32 ms and then stay at 50 ms, so a short conflict
    // costs little and a long one does not spin. The query is made anew in each round, which ends
    // the failed statement and its read lock.
    for (unsigned long pauseMs = 1;; pauseMs = std::min<unsigned long>(pauseMs * 2, 50)) {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        if (q.exec(sql)) {
            q.finish();
            return;
        }
        const QSqlError error = q.lastError();
        bool ok = false;
        // `ok` is part of the test because an error without a number must not be taken for a lock;
        // it is thrown at once.
        const bool busy = (error.nativeErrorCode().toInt(&ok) & 0xff) == Busy && ok;
        if (!busy || deadline.hasExpired())
            throw errorFrom(error, sql);
        QThread::msleep(pauseMs); // as the busy handler would: the caller's thread waits for the store
    }
}

void SqliteBackend::plain(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.exec(sql))
        throw errorFrom(q.lastError(), sql);
    q.finish();
}

// Brings the file to kSchemaVersion: a new file gets the whole schema, an older store the missing
// steps, a newer one is refused. It is called before the store counts as open, so it begins its
// own transaction instead of using writeTransaction(), which would also need the counter row that
// is made here.
void SqliteBackend::prepareSchema()
{
    // Tells three cases apart: nothing when there is no meta table (a new file), 0 when the table
    // exists without a schema row, and the version otherwise. The table is looked up first because
    // selecting from a missing one is an error.
    const auto version = [this]() -> std::optional<qint64> {
        if (!row(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'")))
            return std::nullopt;
        const auto r = row(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'"));
        return r ? std::optional<qint64>(r->at(0).toLongLong()) : std::optional<qint64>(0);
    };
    std::optional<qint64> found = version();
    // The usual case ends here after two reads, without asking for the write lock, so opening a
    // current store does not wait for a writer.
    if (found && *found == kSchemaVersion)
        return;
    if (found && *found > kSchemaVersion)
        throw CloudError(ErrorCode::BadContainer, QStringLiteral("the store was made by a newer version"));

    // Takes the write lock before the version is read again. Of two processes that both find a new
    // file, the second waits here and then finds the finished schema, so it goes through none of
    // the branches below.
    plain(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        found = version(); // another process may have made it while we waited for the lock
        if (!found) {
            for (const char *statement : kSchema)
                run(QString::fromLatin1(statement));
            // Both rows come from one statement. The counter starts at 0, so the first write
            // transaction gets 1, and a position with seq 0 lies before every row.
            run(QStringLiteral("INSERT INTO meta (key, value) VALUES ('schema', ?), ('seq', 0)"), {kSchemaVersion});
        } else if (*found > kSchemaVersion) {
            throw CloudError(ErrorCode::BadContainer, QStringLiteral("the store was made by a newer version"));
        } else if (*found < 1) {
            // A meta table without a version is not something the steps below could build on, so
            // it is refused rather than guessed at.
            throw CloudError(ErrorCode::InternalError, QStringLiteral("unknown schema version"));
        } else if (*found != kSchemaVersion) {
            // One step after the other; the data stays.
            if (*found < 2) {
                // Each test looks at the version found at the start, so the steps run in order
                // from there: a store of version 2 skips this one and takes those to 3, 4 and 5.
                run(QStringLiteral("ALTER TABLE users ADD COLUMN escrow BLOB"));
                run(QStringLiteral("ALTER TABLE users ADD COLUMN escrow_key_id TEXT"));
            }
            if (*found < 3)
                for (const char *statement : kUpgradeTo3)
                    run(QString::fromLatin1(statement));
            if (*found < 4)
                for (const char *statement : kUpgradeTo4)
                    run(QString::fromLatin1(statement));
            if (*found < 5)
                for (const char *statement : kUpgradeTo5)
                    run(QString::fromLatin1(statement));
            // The number changes in the same transaction as the tables. An upgrade that is cut
            // short leaves the old tables with the old number, and the next opening starts it
            // over.
            run(QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema'"), {kSchemaVersion});
        }
        m_statements.clear(); // statements prepared before the schema changed
        plain(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

// Keeps one prepared query per SQL text, so values belong in the binds: text with values in it
// would add an entry for each value. The reference is meant for immediate use; rows() and
// changes() finish with it before they ask for another.
QSqlQuery &SqliteBackend::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        // Rows are read once from front to back, so Qt need not keep copies of those already
        // passed.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw errorFrom(q.lastError(), sql);
        it = m_statements.insert(sql, q);
    }
    return it.value();
}

// Copies the whole result and finishes the query before returning. A query left open would hold
// its read lock, and a caller that runs other statements while looping over the rows, as dump()
// does, works on the copy undisturbed.
QList<QVariantList> SqliteBackend::rows(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        // The error is taken before finish(), which resets the query and clears its last error.
        const QSqlError error = q.lastError();
        q.finish();
        throw errorFrom(error, sql);
    }
    QList<QVariantList> out;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.append(q.value(c));
        out.append(std::move(values));
    }
    // next() gives false at the end and on failure alike. Only the error tells them apart; without
    // this check a read that broke off would look like a short but complete result.
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        throw errorFrom(error, sql);
    // Counts statements of write transactions only: writeTransaction() sets the flag and restarts
    // the count, while reads and the schema work run without it.
    if (m_inTransaction)
        statementDone();
    return out;
}

// Reads the full result and keeps its first row, so a check that may match many rows is cheaper
// with LIMIT 1, as in poll().
std::optional<QVariantList> SqliteBackend::row(const QString &sql, const QVariantList &binds)
{
    QList<QVariantList> all = rows(sql, binds);
    if (all.isEmpty())
        return std::nullopt;
    return std::move(all.first());
}

void SqliteBackend::run(const QString &sql, const QVariantList &binds) { rows(sql, binds); }

// For updates whose WHERE clause decides whether anything happens, such as signOut() and
// publishAccountKey(). The number has to be read before finish() lets the result go.
int SqliteBackend::changes(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        throw errorFrom(error, sql);
    }
    const int affected = q.numRowsAffected();
    q.finish();
    if (m_inTransaction)
        statementDone();
    return affected;
}

// The result of ROLLBACK is ignored on purpose: after some failures, a full disk for instance,
// SQLite may have rolled back already, and the error that led here is the one the caller should
// see.
void SqliteBackend::rollbackQuietly()
{
    m_inTransaction = false;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

// Runs `body` on one snapshot: in WAL mode all its queries see the store as of its first read, and
// writers are not held up. Transactions do not nest in SQLite, so the helpers that bodies call,
// such as requireUser() and visibleZone(), begin none themselves.
template <typename Body>
auto SqliteBackend::readTransaction(Body &&body)
{
    ensureOpen();
    plain(QStringLiteral("BEGIN"));
    try {
        auto result = body();
        plain(QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

// Runs `body` with the write lock held and a fresh counter value for the rows it writes. `body`
// gives its result and whether to commit, so a call can report failures and still undo its writes.
// An exception undoes them too.
template <typename Body>
auto SqliteBackend::writeTransaction(Body &&body)
{
    ensureOpen();
    // A deferred BEGIN that later writes can fail with SQLITE_BUSY at once instead of waiting
    // for the lock: writes take it up front.
    plain(QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
    resetStatementCount();
    try {
        // The lock is already held, so numbers become visible in rising order: a client that has
        // read up to 57 will not find a new 56 later. A rollback takes the step back as well, so a
        // number is used again only if nothing was stored under it.
        const auto counter = row(QStringLiteral("UPDATE meta SET value = value + 1 WHERE key = 'seq' RETURNING value"));
        if (!counter)
            throw CloudError(ErrorCode::InternalError, QStringLiteral("the counter row is missing"));
        // `commit` is false when a batch failed as a whole or when nothing changed. The result
        // reaches the caller in both cases.
        auto [result, commit] = body(counter->at(0).toLongLong());
        m_inTransaction = false;
        if (commit)
            plain(QStringLiteral("COMMIT"));
        else
            rollbackQuietly();
        return result;
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

// An unknown device and a signed-out one, whose user_name is NULL, both give an empty string. The
// difference matters only to bindUnseenDevice(), which asks for the row itself.
QString SqliteBackend::boundUser(const QString &device)
{
    const auto r = row(QStringLiteral("SELECT user_name FROM devices WHERE device_id = ?"), {device});
    return r ? r->at(0).toString() : QString();
}

// Called inside the same transaction as the work it guards, so the device cannot be signed out
// between the check and the reads or writes that follow.
QString SqliteBackend::requireUser(const QString &device)
{
    QString user = boundUser(device);
    if (user.isEmpty())
        throw CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the device is not signed in"));
    return user;
}

// The index zones_live allows one live zone per owner and name, so there is at most one row.
// Deleted zones of the same name are left out.
std::optional<qint64> SqliteBackend::liveZoneRow(const QString &owner, const QString &zoneName)
{
    const auto r = row(QStringLiteral("SELECT zone_row FROM zones WHERE owner = ? AND zone_name = ? AND deleted = 0"),
                       {owner, zoneName});
    return r ? std::optional<qint64>(r->at(0).toLongLong()) : std::nullopt;
}

// Decides what the caller may reach. A zone that does not exist and one the caller may not see
// both give nothing, and callers answer ZoneNotFound for either, so the answer does not reveal
// other people's zones.
std::optional<SqliteBackend::ZoneAccess> SqliteBackend::visibleZone(const ZoneID &zone, const QString &user,
                                                                     DatabaseScope scope)
{
    const bool mine = zone.ownerName == QLatin1String(kCurrentUserDefaultName) || zone.ownerName == user;
    if (scope == DatabaseScope::Private) {
        const std::optional<qint64> zoneRow = mine ? liveZoneRow(user, zone.zoneName) : std::nullopt;
        if (!zoneRow)
            return std::nullopt;
        return ZoneAccess{*zoneRow, user, true, true};
    }
    // The shared database holds other owners' zones that the caller accepted and was not removed from.
    if (mine)
        return std::nullopt;
    const auto r = row(QStringLiteral("SELECT z.zone_row, p.permission FROM zones z JOIN participants p"
                                      " ON p.zone_row = z.zone_row AND p.user_name = ? WHERE z.owner = ? AND z.zone_name = ?"
                                      " AND z.deleted = 0 AND p.acceptance = ? AND p.removed = 0"),
                       {user, zone.ownerName, zone.zoneName, int(ParticipantAcceptanceStatus::Accepted)});
    if (!r)
        return std::nullopt;
    return ZoneAccess{r->at(0).toLongLong(), zone.ownerName, false,
                      r->at(1).toInt() == int(ParticipantPermission::ReadWrite)};
}

// Collects the caller's wraps of a zone key. The rows come newest first, so the first one fills
// the main wrap and the rest go to `earlier`: versions 3, 2 and 1 give version 3 with 2 and 1
// beside it. The older ones open records that are not sealed again yet. A caller without any wrap
// gets an empty one, not an error.
ZoneKeyWrap SqliteBackend::keyWrap(const ZoneAccess &access, const QString &user)
{
    ZoneKeyWrap key{access.owner, user, {}};
    for (const QVariantList &r : rows(QStringLiteral("SELECT version, wrapped_key FROM zone_keys WHERE zone_row = ?"
                                                     " AND user_name = ? ORDER BY version DESC"),
                                      {access.zoneRow, user})) {
        if (key.wrap.isEmpty()) {
            key.version = r[0].toInt();
            key.wrap = r[1].toByteArray();
        } else {
            key.earlier.insert(r[0].toInt(), r[1].toByteArray());
        }
    }
    return key;
}

QString SqliteBackend::callerOwnerName(const QString &owner, const QString &user) const
{
    return owner == user ? QString::fromLatin1(kCurrentUserDefaultName) : owner;
}

// Gives tombstones too, so callers test `deleted` themselves. They need the row even then: the
// name is unique in its zone, and writing the record again has to reuse it.
std::optional<SqliteBackend::StoredRecord> SqliteBackend::storedRecord(qint64 zoneRow, const QString &recordName)
{
    const auto r = row(QStringLiteral("SELECT record_row, record_type, deleted, seq, plain_fields, encrypted_fields,"
                                      " modified_by, %1, key_version FROM records WHERE zone_row = ? AND record_name = ?")
                           .arg(QLatin1String(kStoredBytes)),
                       {zoneRow, recordName});
    if (!r)
        return std::nullopt;
    StoredRecord stored = storedFromRow(*r);
    stored.bytes = r->at(7).toLongLong();
    stored.keyVersion = r->at(8).toInt();
    return stored;
}

// A missing row, text that is no number, zero and negative values all give the fallback, so a bad
// entry cannot switch a limit off or shut the store.
qint64 SqliteBackend::setting(const char *name, qint64 fallback)
{
    const auto r = row(QStringLiteral("SELECT value FROM settings WHERE name = ?"), {QString::fromLatin1(name)});
    bool ok = false;
    const qint64 value = r ? r->at(0).toString().toLongLong(&ok) : 0;
    return ok && value > 0 ? value : fallback;
}

// Checks one record of `bytes` that makes its zone grow by `grows`, and adds the growth to the
// running size only if it is accepted. A refused item therefore leaves the total right for the
// rest of the batch.
std::optional<CloudError> SqliteBackend::overLimits(qint64 bytes, ZoneSize &zone, qint64 grows)
{
    if (bytes > setting("record_bytes", limits::kRecordBytes))
        return CloudError(ErrorCode::LimitExceeded, QStringLiteral("the record is larger than the store accepts"));
    // Only growth is tested. With a limit of 1000 and 990 in use, a save that adds 20 is refused,
    // but one that takes 5 away goes through, even in a zone that is already over a lowered limit.
    if (grows > 0 && zone.bytes + grows > setting("zone_bytes", limits::kZoneBytes))
        return CloudError(ErrorCode::QuotaExceeded, QStringLiteral("the zone is full"));
    zone.bytes += grows;
    return std::nullopt;
}

// Puts the stored size in twice: one copy runs along with the writes, the other stays as read, so
// storeZoneSize() can tell what changed.
SqliteBackend::ZoneSize SqliteBackend::zoneSize(qint64 zoneRow)
{
    const auto r = row(QStringLiteral("SELECT bytes, key_version FROM zones WHERE zone_row = ?"), {zoneRow});
    const qint64 bytes = r ? r->at(0).toLongLong() : 0;
    return ZoneSize{zoneRow, bytes, bytes, r ? r->at(1).toInt() : 1};
}

// Writes the difference once at the end instead of after each record. A zone read at 500 bytes and
// now at 530 gets bytes = bytes + 30; one that ended where it began is not written at all.
void SqliteBackend::storeZoneSize(const ZoneSize &zone)
{
    if (zone.bytes != zone.stored)
        run(QStringLiteral("UPDATE zones SET bytes = bytes + ? WHERE zone_row = ?"), {zone.bytes - zone.stored, zone.zoneRow});
}

// A share goes to shareFrom(), because its participants and link live in other tables. For all
// others the row is enough. The stored number becomes the change tag that the client sends with
// its next save.
RecordPtr SqliteBackend::recordFrom(const StoredRecord &stored, const RecordID &id, const QString &user, qint64 zoneRow)
{
    if (isShareRecord(id, stored.type))
        return shareFrom(stored, id, user, zoneRow);
    auto record = std::make_shared<Record>(stored.type, id);
    record->setFieldsFromServer(stored.plain, stored.encrypted);
    record->setSystemFields(QString::number(stored.seq), userRecordIDFor(callerOwnerName(stored.modifiedBy, user)));
    return record;
}

// Puts a share together from three tables: its fields from the record, its members from
// participants and users, its link from shares. Member changes do not touch the record's own
// fields, so whoever makes one has to renumber the record as well.
SharePtr SqliteBackend::shareFrom(const StoredRecord &stored, const RecordID &id, const QString &user, qint64 zoneRow)
{
    auto share = std::make_shared<Share>(id.zoneID);
    share->setFieldsFromServer(stored.plain, stored.encrypted);
    share->setSystemFields(QString::number(stored.seq), userRecordIDFor(callerOwnerName(stored.modifiedBy, user)));
    // The sort key `role <> owner` is 0 for the owner and 1 for the others. Among those the rowid
    // decides, and INSERT OR REPLACE gives a returning member a new one.
    QList<ParticipantPtr> participants;
    // The owner first, then the others in order of addition (a re-added one counts as new).
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT p.user_name, p.role, p.permission, p.acceptance, p.lookup_email, p.lookup_phone,"
                             " u.given_name, u.family_name, u.account_public_key FROM participants p JOIN users u"
                             " ON u.user_name = p.user_name"
                             " WHERE p.zone_row = ? AND p.removed = 0 ORDER BY p.role <> ?, p.rowid"),
              {zoneRow, int(ParticipantRole::Owner)})) {
        UserIdentity identity;
        identity.userRecordID = userRecordIDFor(callerOwnerName(r[0].toString(), user));
        identity.givenName = r[6].toString();
        identity.familyName = r[7].toString();
        // These are the contacts the member was invited by, not those in the user's own row. A
        // member found by e-mail shows no phone number.
        if (!r[4].isNull())
            identity.emailAddress = r[4].toString();
        if (!r[5].isNull())
            identity.phoneNumber = r[5].toString();
        auto participant = std::make_shared<Participant>(std::move(identity), ParticipantRole(r[1].toInt()),
                                                         ParticipantPermission(r[2].toInt()),
                                                         ParticipantAcceptanceStatus(r[3].toInt()));
        // The owner wraps a new zone key to everyone who stays when removing someone.
        participant->setAccountPublicKey(r[8].toByteArray());
        participants.append(std::move(participant));
    }
    std::optional<QUrl> url;
    if (const auto r = row(QStringLiteral("SELECT url_token FROM shares WHERE zone_row = ?"), {zoneRow}))
        url = QUrl(QStringLiteral("https://%1/share/%2").arg(shareHost(), r->at(0).toString()));
    share->setFromServer(std::move(participants), std::move(url));
    return share;
}

// A row that exists is updated even when it is a tombstone, since a second row of that name would
// break the unique index. The type is written too: it is fixed only while a record lives, so one
// made again after its deletion may have another.
void SqliteBackend::writeRecordRow(const std::optional<StoredRecord> &stored, qint64 zoneRow, const Record &record,
                                   const Fields &plainFields, const Fields &encryptedFields, const QString &user,
                                   const QString &device, qint64 seq, int keyVersion)
{
    const QString plainText = encodeFields(plainFields);
    const QString encryptedText = encodeFields(encryptedFields);
    if (stored) {
        run(QStringLiteral("UPDATE records SET record_type = ?, deleted = 0, plain_fields = ?, encrypted_fields = ?,"
                           " modified_by = ?, device_id = ?, seq = ?, key_version = ? WHERE record_row = ?"),
            {record.recordType(), plainText, encryptedText, user, device, seq, keyVersion, stored->row});
    } else {
        run(QStringLiteral("INSERT INTO records (zone_row, record_name, record_type, plain_fields, encrypted_fields,"
                           " modified_by, device_id, seq, key_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {zoneRow, record.recordID().recordName, record.recordType(), plainText, encryptedText, user, device, seq,
             keyVersion});
    }
}

// Gives the share record a new number without changing its fields, so the zone's feed delivers it
// again after a member joined or left. Its change tag changes with it: an owner who saves an
// earlier copy under IfServerRecordUnchanged gets ServerRecordChanged and the new member list.
void SqliteBackend::touchShare(qint64 zoneRow, qint64 seq, const QString &device)
{
    run(QStringLiteral("UPDATE records SET seq = ?, device_id = ? WHERE zone_row = ? AND record_name = ? AND deleted = 0"),
        {seq, device, zoneRow, QString::fromLatin1(kZoneWideShareRecordName)});
}

void SqliteBackend::endParticipation(qint64 zoneRow, const QString &userName, qint64 seq, const QString &device)
{
    // Whoever ends here may keep the key they unwrapped: the zone needs a new one (a removal
    // brings it in the same save, leaving leaves it to the owner).
    if (row(QStringLiteral("SELECT 1 FROM zone_keys WHERE zone_row = ? AND user_name = ?"), {zoneRow, userName}))
        run(QStringLiteral("UPDATE zones SET rekey = 1 WHERE zone_row = ?"), {zoneRow});
    // The row stays, marked as removed, because the member's database feed reports the zone's loss
    // from it. The test on `removed` keeps a participation that ended earlier at its old number.
    run(QStringLiteral("UPDATE participants SET removed = 1, seq = ?, device_id = ? WHERE zone_row = ? AND user_name = ?"
                       " AND removed = 0"),
        {seq, device, zoneRow, userName});
    // Comes last: the check above asks whether the member held a key at all, and would find none
    // after this.
    run(QStringLiteral("DELETE FROM zone_keys WHERE zone_row = ? AND user_name = ?"), {zoneRow, userName});
}

// Saves the share's record, members and keys as one item of a batch. Refusals are returned, not
// thrown, so the other items go on. It first works out who is added, changed and removed, then
// checks keys and wraps, and only then writes.
std::variant<RecordPtr, CloudError> SqliteBackend::saveShare(const ZoneAccess &access, const RecordPtr &record,
                                                             SavePolicy policy, const QString &user,
                                                             const QString &device, qint64 seq, ZoneSize &size)
{
    const RecordID id = record->recordID();
    const auto *share = dynamic_cast<const Share *>(record.get());
    if (!share || !isShareRecord(id, record->recordType()))
        return CloudError(ErrorCode::InvalidArguments, QStringLiteral("only the zone-wide share is a share"));
    if (!access.isOwner)
        return CloudError(ErrorCode::PermissionFailure, QStringLiteral("only the owner saves the share"));
    if (share->publicPermission() != ParticipantPermission::None)
        return CloudError(ErrorCode::InvalidArguments, QStringLiteral("a share cannot be opened to the public"));

    const std::optional<StoredRecord> stored = storedRecord(access.zoneRow, id.recordName);
    const bool live = stored && !stored->deleted;
    const std::optional<QString> tag = record->recordChangeTag();
    // Under this policy a live share needs a tag equal to its stored number; the refusal carries
    // the current share so the client can merge. A tag without a live share means that it was
    // deleted since the fetch.
    if (policy == SavePolicy::IfServerRecordUnchanged) {
        if (live && (!tag || *tag != QString::number(stored->seq)))
            return CloudError(ErrorCode::ServerRecordChanged, {}, recordFrom(*stored, id, user, access.zoneRow));
        if (tag && !live)
            return CloudError(ErrorCode::UnknownItem);
    }
    // A whole write takes the sent member list as the truth. Otherwise only the difference between
    // the list and what the sender fetched is applied, and the fields are merged likewise.
    const bool wholeWrite = !live || policy == SavePolicy::IfServerRecordUnchanged;
    Fields plainFields = record->plainFields();
    Fields encryptedFields = record->encryptedFields();
    if (!wholeWrite)
        mergeChangedKeys(*record, *stored, plainFields, encryptedFields);
    const qint64 bytes = storedBytes(plainFields, encryptedFields);
    // The limits are tried on a copy, since later checks can still refuse the save. The caller's
    // running size takes it over only after the record is written.
    ZoneSize after = size;
    if (std::optional<CloudError> over = overLimits(bytes, after, bytes - (live ? stored->bytes : 0)))
        return *over;

    // Every edit is checked before anything is written, so a refused save leaves no trace in a
    // batch whose other items go through.
    struct ServerRow {
        int permission;
        bool removed;
    };
    // The members as stored, without the owner and including removed ones. Their rows tell a
    // newcomer from someone whose access is already live.
    QHash<QString, ServerRow> server;
    for (const QVariantList &r : rows(QStringLiteral("SELECT user_name, permission, removed FROM participants"
                                                     " WHERE zone_row = ? AND user_name <> ?"),
                                      {access.zoneRow, user}))
        server.insert(r[0].toString(), ServerRow{r[1].toInt(), r[2].toInt() != 0});
    const auto storeName = [&](const QString &name) {
        return name == QLatin1String(kCurrentUserDefaultName) ? user : name;
    };
    const auto isLive = [&](const QString &name) { return server.contains(name) && !server.value(name).removed; };

    QList<std::pair<QString, ParticipantPtr>> listed; // by store name, in the share's order
    bool ownerListed = false;
    for (const ParticipantPtr &p : share->participants()) {
        const QString name = storeName(p->userName());
        if (name.isEmpty())
            return CloudError(ErrorCode::InvalidArguments, QStringLiteral("a participant without a user identity"));
        if (name == user) {
            if (p->role() != ParticipantRole::Owner)
                return CloudError(ErrorCode::InvalidArguments, QStringLiteral("the owner cannot be added as a participant"));
            ownerListed = true;
            continue;
        }
        listed.append({name, p});
    }
    const auto isListed = [&](const QString &name) {
        return std::any_of(listed.cbegin(), listed.cend(), [&](const auto &entry) { return entry.first == name; });
    };

    QList<std::pair<QString, ParticipantPtr>> added;   // added, or taking a new permission
    QList<std::pair<QString, ParticipantPtr>> changed; // a permission changed since the fetch
    QStringList removed;
    // Everyone listed counts as added here; those already live are sorted out when writing. Live
    // members who are missing from the list are removed.
    if (wholeWrite) {
        added = listed;
        if (live)
            for (auto it = server.cbegin(); it != server.cend(); ++it)
                if (!it->removed && !isListed(it.key()))
                    removed.append(it.key());
    } else {
        // Compares with the members the sender fetched, not with the stored ones. Say A and B were
        // fetched, the sender drops B and adds C, and another device has added D meanwhile: C is
        // added, B removed and D left alone, because the sender never knew of D.
        const QHash<QString, Share::Fetched> &fetched = share->fetchedParticipants();
        for (const auto &[name, p] : listed) {
            const auto before = fetched.constFind(p->userName());
            if (before == fetched.cend())
                added.append({name, p});
            else if (before->permission != p->permission())
                changed.append({name, p});
        }
        for (auto it = fetched.cbegin(); it != fetched.cend(); ++it) {
            const QString name = storeName(it.key());
            if (name == user) {
                // The owner was in the fetched list and is missing from the sent one. A share
                // without its owner cannot be stored, so the save is refused.
                if (!ownerListed)
                    return CloudError(ErrorCode::InvalidArguments, QStringLiteral("the owner cannot leave the share"));
                continue;
            }
            if (!isListed(name))
                removed.append(name);
        }
    }
    // The names may come from a hash, whose order varies, so sorting makes the writes below run in
    // the same order each time.
    removed.sort();
    const auto validPermission = [](ParticipantPermission permission) {
        return permission == ParticipantPermission::ReadOnly || permission == ParticipantPermission::ReadWrite;
    };
    for (const auto &[name, p] : added) {
        if (p->role() != ParticipantRole::PrivateUser || !validPermission(p->permission()))
            return CloudError(ErrorCode::InvalidArguments, QStringLiteral("a participant needs a role and a permission"));
        // Checked here so that the answer is UnknownItem; the foreign key would otherwise stop the
        // insert later with an InternalError, and the whole batch with it.
        if (!row(QStringLiteral("SELECT 1 FROM users WHERE user_name = ?"), {name}))
            return CloudError(ErrorCode::UnknownItem, QStringLiteral("no such user"));
        // Someone who is already live has a wrap in the store and needs none. A newcomer, or a
        // removed member who returns, has lost it and must be sent one.
        if (!isLive(name) && share->keyWraps().value(p->userName()).isEmpty())
            return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("no zone key for a new participant"));
    }
    for (const auto &[name, p] : changed)
        if (!validPermission(p->permission()))
            return CloudError(ErrorCode::InvalidArguments, QStringLiteral("a participant needs a permission"));
    // Wraps for someone new and the share's own values must be of the zone's newest key.
    const bool wrapsForNewcomers =
        std::any_of(added.cbegin(), added.cend(), [&](const auto &entry) { return !isLive(entry.first); });
    if ((wrapsForNewcomers || !removed.isEmpty() || !record->encryptedFields().isEmpty())
        && record->keyVersion() != size.keyVersion)
        return CloudError(ErrorCode::ZoneBusy, QStringLiteral("the zone has a newer key"));
    // Removing someone takes a new zone key, wrapped for everyone who stays.
    QHash<QString, QByteArray> newWraps; // by store name
    QStringList staying{user};
    if (!removed.isEmpty()) {
        const std::optional<Share::KeyRotation> &rotation = share->keyRotation();
        // The new key must be the direct successor: with the zone at version 2 only a rotation to
        // 3 is taken. One prepared before another device rotated the key no longer fits.
        if (!rotation || rotation->version != size.keyVersion + 1)
            return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("removing a member needs a new zone key"));
        for (auto it = rotation->wraps.cbegin(); it != rotation->wraps.cend(); ++it)
            newWraps.insert(storeName(it.key()), it.value());
        // Built from the stored members rather than the sender's list. If another device added
        // someone in the meantime, no wrap for them is found below and the save is refused, so
        // nobody who stays is cut off from the zone.
        for (auto it = server.cbegin(); it != server.cend(); ++it)
            if (!it->removed && !removed.contains(it.key()))
                staying.append(it.key());
        for (const auto &[name, p] : added)
            if (!staying.contains(name))
                staying.append(name);
        for (const QString &name : std::as_const(staying))
            if (newWraps.value(name).isEmpty())
                return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the new zone key lacks a wrap"));
    }

    // The first write; all refusals lie above. The stored values and version count only while the
    // share lives, so one made again after a deletion starts from version 1 and no old fields.
    writeRecordRow(stored, access.zoneRow, *record, plainFields, encryptedFields, user, device, seq,
                   writtenKeyVersion(*record, encryptedFields, !wholeWrite, live ? stored->encrypted : Fields(),
                                     live ? stored->keyVersion : 1, size.keyVersion));
    size = after;
    if (!live) {
        QString token;
        // Link tokens are unique, so a token already in use is drawn again instead of failing at
        // the insert.
        do {
            token = randomToken();
        } while (row(QStringLiteral("SELECT 1 FROM shares WHERE url_token = ?"), {token}));
        run(QStringLiteral("INSERT OR REPLACE INTO shares (zone_row, url_token) VALUES (?, ?)"), {access.zoneRow, token});
        // deleteShare() leaves the owner's own row in place, so sharing the zone again meets an
        // existing one. OR REPLACE covers both cases.
        run(QStringLiteral("INSERT OR REPLACE INTO participants (zone_row, user_name, role, permission, acceptance,"
                           " removed, seq, device_id) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
            {access.zoneRow, user, int(ParticipantRole::Owner), int(ParticipantPermission::ReadWrite),
             int(ParticipantAcceptanceStatus::Accepted), seq, device});
    }
    const auto lookup = [](const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); };
    for (const auto &[name, p] : added) {
        if (isLive(name)) {
            // Re-inviting never takes access away: the acceptance stays, the permission is the new one.
            if (server.value(name).permission != int(p->permission()))
                run(QStringLiteral("UPDATE participants SET permission = ?, seq = ?, device_id = ? WHERE zone_row = ?"
                                   " AND user_name = ?"),
                    {int(p->permission()), seq, device, access.zoneRow, name});
            continue;
        }
        const UserIdentity identity = p->userIdentity();
        // A returning member starts over as pending, even if they had accepted before, and has to
        // open the link again.
        run(QStringLiteral("INSERT OR REPLACE INTO participants (zone_row, user_name, role, permission, acceptance,"
                           " lookup_email, lookup_phone, removed, seq, device_id) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
            {access.zoneRow, name, int(ParticipantRole::PrivateUser), int(p->permission()),
             int(ParticipantAcceptanceStatus::Pending), lookup(identity.emailAddress), lookup(identity.phoneNumber), seq,
             device});
        // Stored under the version the zone has before any rotation in this same save. When
        // somebody is removed at the same time, the loop further down gives the newcomer the new
        // version as well, so records under either key can be read.
        run(QStringLiteral("INSERT OR REPLACE INTO zone_keys (zone_row, user_name, version, wrapped_key)"
                           " VALUES (?, ?, ?, ?)"),
            {access.zoneRow, name, size.keyVersion, share->keyWraps().value(p->userName())});
        // The earlier keys open what is not sealed again yet.
        const QHash<int, QByteArray> earlier = share->earlierKeyWraps().value(p->userName());
        // Only real earlier versions are taken. In a zone at version 3 these are 1 and 2; a wrap
        // sent for 3 or above would overwrite the newest key or put one in before its time, so it
        // is passed over.
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            if (it.key() >= 1 && it.key() < size.keyVersion && !it.value().isEmpty())
                run(QStringLiteral("INSERT OR REPLACE INTO zone_keys (zone_row, user_name, version, wrapped_key)"
                                   " VALUES (?, ?, ?, ?)"),
                    {access.zoneRow, name, it.key(), it.value()});
    }
    // Applies only to members who are still live. If another device removed one since the fetch,
    // the test on `removed` keeps the new permission from touching that row.
    for (const auto &[name, p] : changed)
        run(QStringLiteral("UPDATE participants SET permission = ?, seq = ?, device_id = ? WHERE zone_row = ?"
                           " AND user_name = ? AND removed = 0"),
            {int(p->permission()), seq, device, access.zoneRow, name});
    for (const QString &name : removed)
        endParticipation(access.zoneRow, name, seq, device);
    // Has to follow endParticipation(), which marks the zone as due for a new key. This save
    // brings that key, so the mark is cleared again here.
    if (!removed.isEmpty()) {
        const int version = size.keyVersion + 1;
        for (const QString &name : std::as_const(staying))
            run(QStringLiteral("INSERT OR REPLACE INTO zone_keys (zone_row, user_name, version, wrapped_key) VALUES (?, ?, ?, ?)"),
                {access.zoneRow, name, version, newWraps.value(name)});
        run(QStringLiteral("UPDATE zones SET key_version = ?, rekey = 0 WHERE zone_row = ?"), {version, access.zoneRow});
        // The caller keeps this size for the rest of the batch, so records saved after the share
        // are checked against the new version. One still sealed with the old key gets ZoneBusy.
        size.keyVersion = version;
    }

    // Read back so that the answer holds the members, link and number as they are now stored. The
    // row was written above, so it exists.
    const std::optional<StoredRecord> saved = storedRecord(access.zoneRow, id.recordName);
    return RecordPtr(shareFrom(*saved, id, user, access.zoneRow));
}

// Ends sharing for everyone but the owner, whose member row and keys stay. If there is no live
// share nothing happens, and the caller reports success.
void SqliteBackend::deleteShare(const ZoneAccess &access, const QString &user, const QString &device, qint64 seq,
                                ZoneSize &size)
{
    const std::optional<StoredRecord> stored = storedRecord(access.zoneRow, QString::fromLatin1(kZoneWideShareRecordName));
    if (!stored || stored->deleted)
        return;
    // The record becomes a tombstone with a new number and no content, so the zone's feed can tell
    // the members' devices. Its bytes are given back to the zone below.
    run(QStringLiteral("UPDATE records SET deleted = 1, plain_fields = NULL, encrypted_fields = NULL,"
                       " modified_by = ?, device_id = ?, seq = ? WHERE record_row = ?"),
        {user, device, seq, stored->row});
    size.bytes -= stored->bytes;
    // Sharing stops: the link dies and every participant but the owner leaves with their key,
    // so the owner makes a new one.
    run(QStringLiteral("DELETE FROM shares WHERE zone_row = ?"), {access.zoneRow});
    // Asked before the keys are deleted further down. If no one else ever held a key, the zone's
    // key is still the owner's alone and no new one is due.
    if (row(QStringLiteral("SELECT 1 FROM zone_keys WHERE zone_row = ? AND user_name <> ?"), {access.zoneRow, user}))
        run(QStringLiteral("UPDATE zones SET rekey = 1 WHERE zone_row = ?"), {access.zoneRow});
    run(QStringLiteral("UPDATE participants SET removed = 1, seq = ?, device_id = ? WHERE zone_row = ? AND user_name <> ?"
                       " AND removed = 0"),
        {seq, device, access.zoneRow, user});
    run(QStringLiteral("DELETE FROM zone_keys WHERE zone_row = ? AND user_name <> ?"), {access.zoneRow, user});
}

// An unknown link, a deleted zone and a share that has ended all give the same error. `r` may be
// used at the end because a share is found only when the row was.
SqliteBackend::SharedZone SqliteBackend::sharedZoneForToken(const QString &token)
{
    const auto r = row(QStringLiteral("SELECT z.zone_row, z.owner, z.zone_name FROM shares s JOIN zones z"
                                      " ON z.zone_row = s.zone_row WHERE s.url_token = ? AND z.deleted = 0"),
                       {token});
    const std::optional<StoredRecord> share =
        r ? storedRecord(r->at(0).toLongLong(), QString::fromLatin1(kZoneWideShareRecordName)) : std::nullopt;
    if (!share || share->deleted)
        throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no share has this link"));
    return SharedZone{r->at(0).toLongLong(), r->at(1).toString(), r->at(2).toString(), *share};
}

// The zone's own row stays as a tombstone for the owner's feed. Its records are really deleted,
// without tombstones of their own, since the loss of the zone says it all. The members' rows stay
// with the new number, because the shared feed goes by that number and reports the zone as gone. A
// later zone of the same name gets a new row and shares nothing with this one.
void SqliteBackend::deleteZoneRow(qint64 zoneRow, qint64 seq, const QString &device)
{
    run(QStringLiteral("UPDATE zones SET deleted = 1, seq = ?, device_id = ?, bytes = 0 WHERE zone_row = ?"),
        {seq, device, zoneRow});
    run(QStringLiteral("DELETE FROM records WHERE zone_row = ?"), {zoneRow});
    run(QStringLiteral("DELETE FROM shares WHERE zone_row = ?"), {zoneRow});
    run(QStringLiteral("DELETE FROM zone_keys WHERE zone_row = ?"), {zoneRow});
    run(QStringLiteral("UPDATE participants SET removed = 1, seq = ?, device_id = ? WHERE zone_row = ?"),
        {seq, device, zoneRow});
}

// Only fits the rows of a page when it is read in the same transaction; a value read afterwards
// could skip a commit that came in between.
qint64 SqliteBackend::currentSeq()
{
    const auto r = row(QStringLiteral("SELECT value FROM meta WHERE key = 'seq'"));
    return r ? r->at(0).toLongLong() : 0;
}

// Being signed out is a normal answer here, so this asks boundUser() and does not throw as the
// other calls do.
AccountStatus SqliteBackend::accountStatus(const QString &device)
{
    return readTransaction([&] { return boundUser(device).isEmpty() ? AccountStatus::NoAccount : AccountStatus::Available; });
}

QString SqliteBackend::userRecordName(const QString &device)
{
    return readTransaction([&] { return requireUser(device); });
}

// Reads the record and the key wraps from one snapshot, so the wraps include the version its
// values are sealed with. `key` may be null when the caller does not need them.
RecordPtr SqliteBackend::fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id, ZoneKeyWrap *key)
{
    return readTransaction([&]() -> RecordPtr {
        const QString user = requireUser(device);
        const std::optional<ZoneAccess> access = visibleZone(id.zoneID, user, scope);
        if (!access)
            throw CloudError(ErrorCode::ZoneNotFound);
        const std::optional<StoredRecord> stored = storedRecord(access->zoneRow, id.recordName);
        // A tombstone is treated like a record that never existed; only the feed tells of
        // deletions.
        if (!stored || stored->deleted)
            throw CloudError(ErrorCode::UnknownItem);
        if (key)
            *key = keyWrap(*access, user);
        return recordFrom(*stored, id, user, access->zoneRow);
    });
}

// Saves first, then deletes, each item with a result of its own. An item that fails does not stop
// the others. When `atomically` is set, one failure undoes them all at the end.
ModifyRecordsResult SqliteBackend::modifyRecords(const QString &device, DatabaseScope scope,
                                                 const QList<RecordPtr> &saving, const QList<RecordID> &deleting,
                                                 SavePolicy policy, bool atomically)
{
    // Saves and deletes count together, and the check comes before the transaction, so an
    // oversized call does not take the write lock.
    if (saving.size() + deleting.size() > limits::kItemsPerCall)
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("at most 400 records a call"));
    // All rows of one call get the same number and so the same change tag. The feeds break the tie
    // by row.
    return writeTransaction([&](qint64 seq) {
        const QString user = requireUser(device);
        ModifyRecordsResult result;
        bool anyFailed = false;
        // Access is looked up once per zone and call. A zone the caller cannot see is remembered
        // too, as an empty entry.
        QHash<ZoneID, std::optional<ZoneAccess>> zones;
        // One running size per zone, shared by all items. Without it each save would be measured
        // against the size before the call, and many small ones could pass the zone's limit
        // together.
        QHash<qint64, ZoneSize> sizes;
        const auto accessFor = [&](const ZoneID &zone) {
            auto it = zones.find(zone);
            if (it == zones.end())
                it = zones.insert(zone, visibleZone(zone, user, scope));
            return it.value();
        };
        // Gives a reference, so that overLimits() and saveShare() change the running size itself.
        // Adding another zone can move the entries, so the reference is fetched anew for each use.
        const auto sizeOf = [&](qint64 zoneRow) -> ZoneSize & {
            auto it = sizes.find(zoneRow);
            if (it == sizes.end())
                it = sizes.insert(zoneRow, zoneSize(zoneRow));
            return it.value();
        };
        const auto fail = [&](const RecordID &id, CloudError error) {
            anyFailed = true;
            result.saveResults.insert(id, std::move(error));
        };

        for (const RecordPtr &record : saving) {
            const RecordID id = record->recordID();
            const std::optional<ZoneAccess> access = accessFor(id.zoneID);
            if (!access) {
                fail(id, CloudError(ErrorCode::ZoneNotFound));
                continue;
            }
            if (id.recordName.isEmpty() || record->recordType().isEmpty()) {
                fail(id, CloudError(ErrorCode::InvalidArguments, QStringLiteral("a record needs a name and a type")));
                continue;
            }
            // Either mark is enough to send the record to saveShare(). It comes before the write
            // check because a share asks for the owner, not for write access.
            if (id.recordName == QLatin1String(kZoneWideShareRecordName)
                || record->recordType() == QLatin1String(kShareRecordType)) {
                std::variant<RecordPtr, CloudError> outcome =
                    saveShare(*access, record, policy, user, device, seq, sizeOf(access->zoneRow));
                if (std::holds_alternative<CloudError>(outcome))
                    fail(id, std::get<CloudError>(std::move(outcome)));
                else
                    result.saveResults.insert(id, std::move(outcome));
                continue;
            }
            if (!access->canWrite) {
                fail(id, CloudError(ErrorCode::PermissionFailure, QStringLiteral("read-only participant")));
                continue;
            }
            const std::optional<StoredRecord> stored = storedRecord(access->zoneRow, id.recordName);
            const bool live = stored && !stored->deleted;
            // Holds only while the record lives. After a deletion the name may come back with
            // another type.
            if (live && stored->type != record->recordType()) {
                fail(id, CloudError(ErrorCode::InvalidArguments, QStringLiteral("the record type is fixed at creation")));
                continue;
            }
            if (std::optional<CloudError> stale = staleKey(*record, sizeOf(access->zoneRow).keyVersion)) {
                fail(id, std::move(*stale));
                continue;
            }
            Fields plainFields = record->plainFields();
            Fields encryptedFields = record->encryptedFields();
            const std::optional<QString> tag = record->recordChangeTag();
            // Three ways to fail: no tag although the record exists, a tag although it is gone,
            // and a tag of an older state, such as 41 when 57 is stored. The first and the last
            // return the stored record for merging. By the last test a tag implies a live record,
            // so `stored` can be used.
            if (policy == SavePolicy::IfServerRecordUnchanged) {
                if (!tag && live) {
                    fail(id, CloudError(ErrorCode::ServerRecordChanged, {}, recordFrom(*stored, id, user, access->zoneRow)));
                    continue;
                }
                if (tag && !live) {
                    fail(id, CloudError(ErrorCode::UnknownItem));
                    continue;
                }
                if (tag && *tag != QString::number(stored->seq)) {
                    fail(id, CloudError(ErrorCode::ServerRecordChanged, {}, recordFrom(*stored, id, user, access->zoneRow)));
                    continue;
                }
            } else if (live) {
                // Only what was set since the record was fetched; the rest stays as stored.
                mergeChangedKeys(*record, *stored, plainFields, encryptedFields);
            }
            // Measured after the merge, because what counts is the record as it will be stored.
            // The growth is taken against the live record; a tombstone's bytes were given back
            // when it was deleted.
            const qint64 bytes = storedBytes(plainFields, encryptedFields);
            if (std::optional<CloudError> over = overLimits(bytes, sizeOf(access->zoneRow), bytes - (live ? stored->bytes : 0))) {
                fail(id, std::move(*over));
                continue;
            }
            // The answer is built from the values just written rather than read again. The fields
            // are moved into it, so they must not be used after that.
            writeRecordRow(stored, access->zoneRow, *record, plainFields, encryptedFields, user, device, seq,
                           writtenKeyVersion(*record, encryptedFields, live && policy == SavePolicy::ChangedKeys,
                                             live ? stored->encrypted : Fields(), live ? stored->keyVersion : 1,
                                             sizeOf(access->zoneRow).keyVersion));
            auto saved = std::make_shared<Record>(record->recordType(), id);
            saved->setFieldsFromServer(std::move(plainFields), std::move(encryptedFields));
            saved->setSystemFields(QString::number(seq), userRecordIDFor(QString::fromLatin1(kCurrentUserDefaultName)));
            result.saveResults.insert(id, RecordPtr(std::move(saved)));
        }

        for (const RecordID &id : deleting) {
            const std::optional<ZoneAccess> access = accessFor(id.zoneID);
            const auto failDelete = [&](CloudError error) {
                anyFailed = true;
                result.deleteResults.insert(id, std::move(error));
            };
            if (!access) {
                failDelete(CloudError(ErrorCode::ZoneNotFound));
                continue;
            }
            // Deleting the share ends the sharing, so it goes through deleteShare(), which also
            // takes away the link and the other members' keys.
            if (id.recordName == QLatin1String(kZoneWideShareRecordName)) {
                if (!access->isOwner) {
                    failDelete(CloudError(ErrorCode::PermissionFailure, QStringLiteral("only the owner deletes the share")));
                    continue;
                }
                deleteShare(*access, user, device, seq, sizeOf(access->zoneRow));
                result.deleteResults.insert(id, std::nullopt);
                continue;
            }
            if (!access->canWrite) {
                failDelete(CloudError(ErrorCode::PermissionFailure, QStringLiteral("read-only participant")));
                continue;
            }
            const std::optional<StoredRecord> stored = storedRecord(access->zoneRow, id.recordName);
            // Deleting what is missing or already deleted succeeds and writes nothing, so a client
            // may repeat a delete whose answer it lost. The old tombstone keeps its number and is
            // not sent out again.
            if (stored && !stored->deleted) {
                run(QStringLiteral("UPDATE records SET deleted = 1, plain_fields = NULL, encrypted_fields = NULL,"
                                   " modified_by = ?, device_id = ?, seq = ? WHERE record_row = ?"),
                    {user, device, seq, stored->row});
                sizeOf(access->zoneRow).bytes -= stored->bytes;
            }
            result.deleteResults.insert(id, std::nullopt);
        }
        // After both loops, so that a zone with saves and deletes is written once with the sum of
        // both.
        for (const ZoneSize &size : std::as_const(sizes))
            storeZoneSize(size);

        if (!(atomically && anyFailed))
            return std::pair(std::move(result), true);
        // All or nothing: the items that would have gone through carry BatchRequestFailed.
        for (auto it = result.saveResults.begin(); it != result.saveResults.end(); ++it)
            if (std::holds_alternative<RecordPtr>(it.value()))
                it.value() = CloudError(ErrorCode::BatchRequestFailed);
        // An empty value means success here, so only those are replaced and the items that really
        // failed keep their own error. The `false` below makes writeTransaction() roll the
        // finished writes back.
        for (auto it = result.deleteResults.begin(); it != result.deleteResults.end(); ++it)
            if (!it.value())
                it.value() = CloudError(ErrorCode::BatchRequestFailed);
        return std::pair(std::move(result), false);
    });
}

// Each zone has its own result and the transaction is always committed, so one refused zone does
// not hold back the others.
ModifyZonesResult SqliteBackend::modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                             const QList<ZoneID> &deleting, const QHash<ZoneID, QByteArray> &ownerWraps)
{
    return writeTransaction([&](qint64 seq) {
        const QString user = requireUser(device);
        ModifyZonesResult result;
        for (const ZoneID &zone : saving) {
            const bool mine = zone.ownerName == QLatin1String(kCurrentUserDefaultName) || zone.ownerName == user;
            // Zones can be made only in the caller's own private database, by either of the
            // owner's two names.
            if (scope == DatabaseScope::Shared || !mine) {
                result.saveResults.insert(zone, CloudError(ErrorCode::PermissionFailure));
                continue;
            }
            if (zone.zoneName.isEmpty()) {
                result.saveResults.insert(zone, CloudError(ErrorCode::InvalidArguments));
                continue;
            }
            // A live zone of that name stays as it is, key included (a second device queues "Vault" again).
            if (!liveZoneRow(user, zone.zoneName)) {
                // Looked up by the zone as the caller named it. A zone without a key would be one
                // nobody could seal values in, so it is not made.
                const QByteArray wrap = ownerWraps.value(zone);
                if (wrap.isEmpty()) {
                    result.saveResults.insert(zone, CloudError(ErrorCode::NotAuthenticated,
                                                               QStringLiteral("a new zone needs its key")));
                    continue;
                }
                // Neither insert names a version: the zone and its first wrap both start at 1 by
                // the columns' defaults, which have to agree.
                run(QStringLiteral("INSERT INTO zones (owner, zone_name, seq, device_id) VALUES (?, ?, ?, ?)"),
                    {user, zone.zoneName, seq, device});
                run(QStringLiteral("INSERT INTO zone_keys (zone_row, user_name, wrapped_key) VALUES (?, ?, ?)"),
                    {*liveZoneRow(user, zone.zoneName), user, wrap});
            }
            result.saveResults.insert(zone, std::nullopt);
        }
        for (const ZoneID &zone : deleting) {
            // Both succeed when nothing is left to delete.
            if (scope == DatabaseScope::Private) {
                // Deletes the zone for everyone. In the shared scope the same request only lets
                // the caller leave.
                if (const std::optional<ZoneAccess> access = visibleZone(zone, user, scope))
                    deleteZoneRow(access->zoneRow, seq, device);
            } else if (const std::optional<ZoneAccess> access = visibleZone(zone, user, scope)) {
                // Leaving: only the caller's participation ends, and the owner sees the share change.
                endParticipation(access->zoneRow, user, seq, device);
                // The member list is part of the share as clients see it, but leaving writes only
                // the participant's row. The new number brings the share to the owner's devices
                // again.
                touchShare(access->zoneRow, seq, device);
            }
            result.deleteResults.insert(zone, std::nullopt);
        }
        return std::pair(std::move(result), true);
    });
}

// Gives the owner up to `limit` records to seal again. There is no position to pass on:
// resealRecords() lifts each record's version, so it drops out of this query and the next call
// gives the following ones.
QList<RecordPtr> SqliteBackend::staleRecords(const QString &device, const ZoneID &zone, int limit, ZoneKeyWrap *key)
{
    return readTransaction([&] {
        const QString user = requireUser(device);
        const std::optional<ZoneAccess> access = visibleZone(zone, user, DatabaseScope::Private);
        if (!access)
            throw CloudError(ErrorCode::ZoneNotFound);
        const int version = zoneSize(access->zoneRow).keyVersion;
        QList<RecordPtr> stale;
        // The columns keep the order storedFromRow() reads, with the record's name added at index
        // 7.
        for (const QVariantList &r :
             rows(QStringLiteral("SELECT record_row, record_type, deleted, seq, plain_fields, encrypted_fields, modified_by,"
                                 " record_name FROM records WHERE zone_row = ? AND %1 ORDER BY record_row LIMIT ?")
                      .arg(QLatin1String(kStaleRecord)),
                  {access->zoneRow, version, limit}))
            stale.append(recordFrom(storedFromRow(r), RecordID{r.at(7).toString(), zone}, user, access->zoneRow));
        if (key)
            *key = keyWrap(*access, user);
        return stale;
    });
}

// Stores the same values under the zone's newest key and gives the number of records written.
// Records that no longer fit are passed over without an error, so a smaller number than was sent
// is normal.
int SqliteBackend::resealRecords(const QString &device, const ZoneID &zone, const QList<RecordPtr> &records)
{
    if (records.size() > limits::kItemsPerCall)
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("at most 400 records a call"));
    return writeTransaction([&](qint64) {
        const QString user = requireUser(device);
        const std::optional<ZoneAccess> access = visibleZone(zone, user, DatabaseScope::Private);
        if (!access)
            throw CloudError(ErrorCode::ZoneNotFound);
        ZoneSize size = zoneSize(access->zoneRow);
        int written = 0;
        for (const RecordPtr &record : records) {
            // The version sent must be the newest and the stored one older. The tag proves that
            // the sender read this very state, and the same set of names keeps a reseal from
            // adding or dropping a value.
            const std::optional<StoredRecord> stored = storedRecord(access->zoneRow, record->recordID().recordName);
            // Only what was read: a record changed since was written with the newest key anyway.
            if (!stored || stored->deleted || record->keyVersion() != size.keyVersion || stored->keyVersion >= size.keyVersion
                || record->recordChangeTag() != QString::number(stored->seq)
                || record->encryptedFields().keys() != stored->encrypted.keys())
                continue;
            const QString encrypted = encodeFields(record->encryptedFields());
            // The number, the modifier and the device stay as they were, so change tags held by
            // other devices remain valid.
            run(QStringLiteral("UPDATE records SET encrypted_fields = ?, key_version = ? WHERE record_row = ?"),
                {encrypted, size.keyVersion, stored->row});
            // Sealing again may change the length: a record that goes from 300 to 310 bytes adds
            // 10. The limits are not asked here, so a full zone can still be moved to its new key.
            size.bytes += storedBytes(stored->plain, record->encryptedFields()) - stored->bytes;
            ++written;
        }
        storeZoneSize(size);
        // Nothing anyone fetches changed: no row takes a new number, so nobody fetches it again.
        return std::pair(written, true);
    });
}

// No value means that no new key is due. An empty list means that one is due and the owner is its
// only reader. Otherwise it holds the other members, pending ones included, with the public keys
// to wrap the new key for.
std::optional<QHash<QString, QByteArray>> SqliteBackend::dueKeyReaders(const QString &device, const ZoneID &zone)
{
    return readTransaction([&]() -> std::optional<QHash<QString, QByteArray>> {
        const QString user = requireUser(device);
        const std::optional<ZoneAccess> access = visibleZone(zone, user, DatabaseScope::Private);
        if (!access)
            throw CloudError(ErrorCode::ZoneNotFound);
        if (!row(QStringLiteral("SELECT 1 FROM zones WHERE zone_row = ? AND rekey = 1"), {access->zoneRow}))
            return std::nullopt;
        QHash<QString, QByteArray> readers;
        for (const QVariantList &r : rows(QStringLiteral("SELECT p.user_name, u.account_public_key FROM participants p"
                                                         " JOIN users u ON u.user_name = p.user_name WHERE p.zone_row = ?"
                                                         " AND p.removed = 0 AND p.user_name <> ?"),
                                          {access->zoneRow, user}))
            readers.insert(r.at(0).toString(), r.at(1).toByteArray());
        return readers;
    });
}

// Takes the new key that dueKeyReaders() asked for. The share and its members do not change;
// saveShare() does the same work when a removal brings its key along.
void SqliteBackend::rotateZoneKey(const QString &device, const ZoneID &zone, int version,
                                  const QHash<QString, QByteArray> &wraps)
{
    writeTransaction([&](qint64) {
        const QString user = requireUser(device);
        const std::optional<ZoneAccess> access = visibleZone(zone, user, DatabaseScope::Private);
        if (!access)
            throw CloudError(ErrorCode::ZoneNotFound);
        const ZoneSize size = zoneSize(access->zoneRow);
        // Two devices of the owner may both make version 3 from 2. The first one is stored; for
        // the second the zone is at 3 and expects 4, so it is refused with ZoneBusy and the first
        // key is not overwritten.
        if (version != size.keyVersion + 1)
            throw CloudError(ErrorCode::ZoneBusy, QStringLiteral("the zone has a newer key"));
        // The readers come from the store at this moment, not from the wraps sent. Someone invited
        // after dueKeyReaders() has no wrap here, and the call fails instead of shutting them out.
        QStringList readers{user};
        for (const QVariantList &r : rows(QStringLiteral("SELECT user_name FROM participants WHERE zone_row = ? AND removed = 0"
                                                         " AND user_name <> ?"),
                                          {access->zoneRow, user}))
            readers.append(r.at(0).toString());
        const auto wrapOf = [&](const QString &name) {
            return wraps.value(name == user ? QString::fromLatin1(kCurrentUserDefaultName) : name);
        };
        for (const QString &name : std::as_const(readers))
            if (wrapOf(name).isEmpty())
                throw CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the new zone key lacks a wrap"));
        // The version is part of the key, so these rows come beside the earlier ones, which are
        // still needed until all records are sealed again.
        for (const QString &name : std::as_const(readers))
            run(QStringLiteral("INSERT OR REPLACE INTO zone_keys (zone_row, user_name, version, wrapped_key) VALUES (?, ?, ?, ?)"),
                {access->zoneRow, name, version, wrapOf(name)});
        run(QStringLiteral("UPDATE zones SET key_version = ?, rekey = 0 WHERE zone_row = ?"), {version, access->zoneRow});
        // Nothing anyone fetches changed: a writer with the older key is refused and fetches it.
        return std::pair(0, true);
    });
}

// Zones the caller cannot see are left out of the answer without an error, so callers have to look
// for each zone they asked about.
QHash<ZoneID, ZoneKeyWrap> SqliteBackend::zoneKeys(const QString &device, DatabaseScope scope, const QList<ZoneID> &zones)
{
    return readTransaction([&] {
        const QString user = requireUser(device);
        QHash<ZoneID, ZoneKeyWrap> keys;
        for (const ZoneID &zone : zones)
            if (const std::optional<ZoneAccess> access = visibleZone(zone, user, scope))
                keys.insert(zone, keyWrap(*access, user));
        return keys;
    });
}

// Finds a user to invite by exactly one contact. The e-mail address wins; the phone number is
// looked at only if no address is given.
ParticipantPtr SqliteBackend::lookUpParticipant(const QString &device, const QString &email, const QString &phone)
{
    const QString byEmail = normalizedEmail(email);
    const QString byPhone = byEmail.isEmpty() ? normalizedPhone(phone) : QString();
    return readTransaction([&]() -> ParticipantPtr {
        const QString user = requireUser(device);
        // Only someone who can open a zone key can be given one.
        std::optional<QVariantList> r;
        if (!byEmail.isEmpty())
            r = row(QStringLiteral("SELECT user_name, given_name, family_name, account_public_key FROM users"
                                   " WHERE email = ? AND account_public_key IS NOT NULL"),
                    {byEmail});
        else if (!byPhone.isEmpty() && byPhone != QLatin1String("+"))
            r = row(QStringLiteral("SELECT user_name, given_name, family_name, account_public_key FROM users"
                                   " WHERE phone = ? AND account_public_key IS NOT NULL"),
                    {byPhone});
        if (!r)
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("nobody with a published key has this contact"));
        UserIdentity identity;
        identity.userRecordID = userRecordIDFor(callerOwnerName(r->at(0).toString(), user));
        identity.givenName = r->at(1).toString();
        identity.familyName = r->at(2).toString();
        // Only the contact that was searched for goes into the answer, already known to the
        // caller. saveShare() later stores it as the member's lookup contact.
        if (!byEmail.isEmpty())
            identity.emailAddress = byEmail;
        else
            identity.phoneNumber = byPhone;
        // The role and permission are still unknown. saveShare() refuses a newcomer in this state,
        // so the caller has to set both before adding the participant.
        auto participant = std::make_shared<Participant>(std::move(identity), ParticipantRole::Unknown,
                                                         ParticipantPermission::Unknown,
                                                         ParticipantAcceptanceStatus::Unknown);
        participant->setAccountPublicKey(r->at(3).toByteArray());
        return participant;
    });
}

// Shows an invited user the share before they accept, which fetchRecord() would refuse, as pending
// members do not see the zone.
ShareMetadata SqliteBackend::shareMetadata(const QString &device, const QString &token)
{
    return readTransaction([&] {
        const QString user = requireUser(device);
        const SharedZone zone = sharedZoneForToken(token);
        ShareMetadata metadata;
        if (zone.owner == user) {
            metadata.participantRole = ParticipantRole::Owner;
            metadata.participantStatus = ParticipantAcceptanceStatus::Accepted;
            metadata.participantPermission = ParticipantPermission::ReadWrite;
        } else {
            const auto p = row(QStringLiteral("SELECT role, permission, acceptance, removed FROM participants"
                                              " WHERE zone_row = ? AND user_name = ?"),
                               {zone.zoneRow, user});
            // Three cases besides the owner: no row means never invited, a removed row means
            // access has ended, and any other row, pending ones included, may see the share.
            if (!p)
                throw CloudError(ErrorCode::ParticipantMayNeedVerification, QStringLiteral("not invited"));
            if (p->at(3).toInt() != 0)
                throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no longer a participant"));
            metadata.participantRole = ParticipantRole(p->at(0).toInt());
            metadata.participantPermission = ParticipantPermission(p->at(1).toInt());
            metadata.participantStatus = ParticipantAcceptanceStatus(p->at(2).toInt());
        }
        // The link names the owner by real name, also to the owner.
        const RecordID id{QString::fromLatin1(kZoneWideShareRecordName), ZoneID{zone.zoneName, zone.owner}};
        metadata.share = shareFrom(zone.share, id, user, zone.zoneRow);
        return metadata;
    });
}

SharePtr SqliteBackend::acceptShare(const QString &device, const QString &token)
{
    return writeTransaction([&](qint64 seq) {
        const QString user = requireUser(device);
        const SharedZone zone = sharedZoneForToken(token);
        // Decides whether the transaction is committed. It stays false for the owner and for
        // someone who has accepted already.
        bool changed = false;
        if (zone.owner != user) {
            const auto p = row(QStringLiteral("SELECT acceptance, removed FROM participants WHERE zone_row = ? AND user_name = ?"),
                               {zone.zoneRow, user});
            if (!p)
                throw CloudError(ErrorCode::ParticipantMayNeedVerification, QStringLiteral("not invited"));
            if (p->at(1).toInt() != 0)
                throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no longer a participant"));
            // The new number on the participant's row makes the zone appear in that user's shared
            // feed, which lists accepted participations only. The share is renumbered so that the
            // others see the new state.
            if (p->at(0).toInt() != int(ParticipantAcceptanceStatus::Accepted)) {
                run(QStringLiteral("UPDATE participants SET acceptance = ?, seq = ?, device_id = ? WHERE zone_row = ?"
                                   " AND user_name = ?"),
                    {int(ParticipantAcceptanceStatus::Accepted), seq, device, zone.zoneRow, user});
                touchShare(zone.zoneRow, seq, device);
                changed = true;
            }
        }
        const RecordID id{QString::fromLatin1(kZoneWideShareRecordName), ZoneID{zone.zoneName, zone.owner}};
        // Read again, because touchShare() may have given the record a new number since
        // sharedZoneForToken() read it; the copy in `zone` would carry an outdated change tag.
        const std::optional<StoredRecord> share = storedRecord(zone.zoneRow, id.recordName);
        // Accepting again changes nothing, not even the counter.
        return std::pair(shareFrom(*share, id, user, zone.zoneRow), changed);
    });
}

// The first key published for an account stays. If a second device sends another one, the update
// matches no row, nothing is committed and the first key comes back, so the caller has to compare
// the answer with what it sent.
QByteArray SqliteBackend::publishAccountKey(const QString &device, const QByteArray &publicKey)
{
    return writeTransaction([&](qint64) {
        const QString user = requireUser(device);
        const bool published = changes(QStringLiteral("UPDATE users SET account_public_key = ? WHERE user_name = ?"
                                                      " AND account_public_key IS NULL"),
                                       {publicKey, user})
            > 0;
        const auto r = row(QStringLiteral("SELECT account_public_key FROM users WHERE user_name = ?"), {user});
        return std::pair(r ? r->at(0).toByteArray() : QByteArray(), published);
    });
}

// An empty result means that no device of the account has published a key yet.
QByteArray SqliteBackend::accountPublicKey(const QString &device)
{
    return readTransaction([&] {
        const QString user = requireUser(device);
        const auto r = row(QStringLiteral("SELECT account_public_key FROM users WHERE user_name = ?"), {user});
        return r ? r->at(0).toByteArray() : QByteArray();
    });
}

UserInfo SqliteBackend::accountInfo(const QString &device)
{
    return readTransaction([&] {
        const QString user = requireUser(device);
        const auto r = row(QStringLiteral("SELECT given_name, family_name, email, phone FROM users WHERE user_name = ?"),
                           {user});
        if (!r)
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no such user"));
        return UserInfo{r->at(0).toString(), r->at(1).toString(), r->at(2).toString(), r->at(3).toString()};
    });
}

// Nothing is given when the account has no escrow, as opposed to an entry with an empty key ID,
// which publishEscrow() can store.
std::optional<KeyEscrow> SqliteBackend::escrow(const QString &device)
{
    return readTransaction([&]() -> std::optional<KeyEscrow> {
        const QString user = requireUser(device);
        const auto r = row(QStringLiteral("SELECT escrow, escrow_key_id FROM users WHERE user_name = ? AND escrow IS NOT NULL"),
                           {user});
        if (!r)
            return std::nullopt;
        return KeyEscrow{r->at(0).toByteArray(), r->at(1).toString()};
    });
}

// Replaces an earlier escrow, unlike publishAccountKey(), which keeps the first value. Empty data
// is refused before the transaction, so an escrow cannot be wiped by sending none.
void SqliteBackend::publishEscrow(const QString &device, const QByteArray &sealed, const QString &keyID)
{
    if (sealed.isEmpty())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("an empty escrow"));
    writeTransaction([&](qint64) {
        const QString user = requireUser(device);
        run(QStringLiteral("UPDATE users SET escrow = ?, escrow_key_id = ? WHERE user_name = ?"),
            {sealed, notNull(keyID), user});
        return std::pair(0, true);
    });
}

// Binds a device the store has no row for, and makes the account for the e-mail address if there
// is none. It gives false if the device is known.
bool SqliteBackend::bindUnseenDevice(const QString &device, const UserInfo &account)
{
    const QString email = normalizedEmail(account.email);
    if (device.isEmpty() || email.isEmpty())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("no device ID or e-mail"));
    return writeTransaction([&](qint64 seq) {
        // A signed-out device still has its row, with no user in it, so it counts as seen.
        // Otherwise signing out would be undone at the next start.
        if (row(QStringLiteral("SELECT 1 FROM devices WHERE device_id = ?"), {device}))
            return std::pair(false, false);
        QString user;
        if (const auto r = row(QStringLiteral("SELECT user_name FROM users WHERE email = ?"), {email})) {
            user = r->at(0).toString();
        } else {
            // Drawn again while the name is taken. The write lock is held, so no one else can take
            // it between the check and the insert.
            do {
                user = randomUserName();
            } while (row(QStringLiteral("SELECT 1 FROM users WHERE user_name = ?"), {user}));
            run(QStringLiteral("INSERT INTO users (user_name, given_name, family_name, email) VALUES (?, ?, ?, ?)"),
                {user, notNull(account.givenName), notNull(account.familyName), email});
        }
        run(QStringLiteral("INSERT INTO devices (device_id, user_name, label, seq) VALUES (?, ?, '', ?)"),
            {device, user, seq});
        return std::pair(true, true);
    });
}

// Lists the zones that changed since `token`, a page at a time. The private scope follows the
// zones' own numbers, the shared scope those of the caller's participations, so a zone appears
// there when the user accepts and again when they leave.
DatabaseChanges SqliteBackend::databaseChanges(const QString &device, DatabaseScope scope, const QString &token)
{
    FeedPosition from;
    if (token.isEmpty()) {
        from.liveOnly = true;
    } else {
        // The token is read before the transaction starts, so an unreadable one fails without
        // opening the store.
        const auto numbers = tokenNumbers(token, QStringLiteral("d1"), 3);
        if (!numbers)
            throw badToken();
        from.liveOnly = numbers->at(0) != 0;
        from.seq = numbers->at(1);
        from.row = numbers->at(2);
    }
    return readTransaction([&] {
        const QString user = requireUser(device);
        DatabaseChanges changes;
        // Rows of (zone row, zone name, owner, gone, seq).
        QList<QVariantList> found;
        // The pair comparison goes on after the exact row where the last page ended. The last
        // condition hides deleted zones while a first listing runs and does nothing afterwards.
        // One more row than a page is read for endOfPage().
        if (scope == DatabaseScope::Private) {
            found = rows(QStringLiteral("SELECT zone_row, zone_name, ?, deleted, seq FROM zones WHERE owner = ?"
                                        " AND (seq, zone_row) > (?, ?) AND (? = 0 OR deleted = 0)"
                                        " ORDER BY seq, zone_row LIMIT ?"),
                         {QString::fromLatin1(kCurrentUserDefaultName), user, from.seq, from.row, from.liveOnly ? 1 : 0,
                          kPageSize + 1});
        } else {
            // A participation the caller accepted: accepted, ended, or its zone deleted. Pending
            // invitations are not part of the shared database; the zone's records come through
            // its own feed, which the engine reads for every zone it knows.
            found = rows(QStringLiteral(
                             "SELECT z.zone_row, z.zone_name, z.owner, (p.removed <> 0 OR z.deleted <> 0) AS gone, p.seq"
                             " FROM participants p JOIN zones z ON z.zone_row = p.zone_row"
                             " WHERE p.user_name = ? AND z.owner <> ? AND p.acceptance = ? AND (p.seq, z.zone_row) > (?, ?)"
                             " AND (? = 0 OR (p.removed = 0 AND z.deleted = 0)) ORDER BY p.seq, z.zone_row LIMIT ?"),
                         {user, user, int(ParticipantAcceptanceStatus::Accepted), from.seq, from.row,
                          from.liveOnly ? 1 : 0, kPageSize + 1});
        }
        const FeedPosition next = endOfPage(from, found, 4, 0, changes.moreComing, [this] { return currentSeq(); });
        // A zone deleted and made again within one page shows once, as its latest row says.
        QHash<ZoneID, bool> latest;
        // If a zone was deleted at 10 and made again under the same name at 12, both rows are in
        // the page. The later one wins: the zone is listed once, as modified, at the place of its
        // latest row.
        QList<ZoneID> order;
        for (const QVariantList &r : found) {
            const ZoneID zone{r.at(1).toString(), r.at(2).toString()};
            if (latest.contains(zone))
                order.removeOne(zone);
            order.append(zone);
            latest.insert(zone, r.at(3).toInt() != 0);
        }
        for (const ZoneID &zone : order)
            (latest.value(zone) ? changes.deletions : changes.modifications).append(zone);
        changes.changeToken = encodeDatabaseToken(next);
        return changes;
    });
}

// Lists the records of one zone that changed since `token`, with the caller's key wraps on each
// page, so that a reader can open the values at once.
RecordZoneChanges SqliteBackend::recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                                   const QString &token)
{
    std::optional<FeedPosition> given;
    if (!token.isEmpty()) {
        const auto numbers = tokenNumbers(token, QStringLiteral("z1"), 4);
        if (!numbers)
            throw badToken();
        given = FeedPosition{numbers->at(0), numbers->at(1) != 0, numbers->at(2), numbers->at(3)};
    }
    return readTransaction([&] {
        const QString user = requireUser(device);
        const std::optional<ZoneAccess> access = visibleZone(zone, user, scope);
        if (!access)
            throw CloudError(ErrorCode::ZoneNotFound);
        // A zone made again under an old name has a new row. If the token says row 4 and the zone
        // is now row 9, the position is dropped and the listing starts over with live records,
        // because the old numbers mean nothing in the new zone.
        FeedPosition from;
        from.zoneRow = access->zoneRow;
        if (!given)
            from.liveOnly = true;
        else if (given->zoneRow == access->zoneRow)
            from = *given;
        // else: a token of an earlier zone of that name, so this zone is read from its start.

        QList<QVariantList> found = rows(
            QStringLiteral("SELECT record_row, record_type, deleted, seq, plain_fields, encrypted_fields, modified_by,"
                           " record_name, %1 FROM records WHERE zone_row = ? AND (seq, record_row) > (?, ?)"
                           " AND (? = 0 OR deleted = 0) ORDER BY seq, record_row LIMIT ?")
                .arg(QLatin1String(kStoredBytes)),
            {access->zoneRow, from.seq, from.row, from.liveOnly ? 1 : 0, kPageSize + 1});
        // A page also stops once it holds `page_bytes` (it holds at least one record).
        const qint64 pageBytes = setting("page_bytes", limits::kPageBytes);
        // Counts the records that fit. With a limit of 1000 bytes and records of 600 each, the
        // second is still taken, as only 600 are held before it, and the third is not. The first
        // one is always taken, however large, so a listing cannot stand still.
        qsizetype fits = 0;
        for (qint64 held = 0; fits < std::min<qsizetype>(found.size(), kPageSize) && held < pageBytes; ++fits)
            held += found[fits].at(8).toLongLong();
        RecordZoneChanges changes;
        const FeedPosition next = endOfPage(from, found, 3, 0, changes.moreComing, [this] { return currentSeq(); }, fits);
        for (const QVariantList &r : found) {
            const StoredRecord stored = storedFromRow(r);
            const RecordID id{r.at(7).toString(), zone};
            // The stored type goes along with a deletion, since the tombstone has no fields left
            // to tell by.
            if (stored.deleted)
                changes.deletions.append({id, stored.type});
            else
                changes.modifications.append(recordFrom(stored, id, user, access->zoneRow));
        }
        changes.changeToken = encodeZoneToken(next);
        changes.key = keyWrap(*access, user);
        // The owner's last page: a new key due, or records to seal again with the newest.
        if (access->isOwner && !changes.moreComing)
            changes.needsReseal = row(QStringLiteral("SELECT 1 FROM zones WHERE zone_row = ? AND rekey = 1"), {access->zoneRow})
                || (changes.key.version > 1
                    && row(QStringLiteral("SELECT 1 FROM records WHERE zone_row = ? AND %1 LIMIT 1").arg(QLatin1String(kStaleRecord)),
                           {access->zoneRow, changes.key.version}));
        return changes;
    });
}

// Starts to call `changed` when another device's commits concern this device. A second call
// replaces the first watch. Ticks arrive through the event loop of the thread that called this.
void SqliteBackend::watch(const QString &device, std::chrono::milliseconds pollInterval, std::function<void()> changed)
{
    m_watchedDevice = device;
    m_changed = std::move(changed);
    // Forgets what an earlier watch saw, so the first poll() takes the present state as its
    // starting point and reports nothing.
    m_dataVersion.reset();
    m_seenSeq.reset();
    m_pollTimer = std::make_unique<QTimer>();
    m_pollTimer->setInterval(pollInterval);
    // The lambda holds a bare `this`. That works because the timer belongs to this object and ends
    // with it, in close() at the latest.
    QObject::connect(m_pollTimer.get(), &QTimer::timeout, [this] { poll(); });
    m_pollTimer->start();
    poll(); // the starting point: only later commits count
}

void SqliteBackend::poll()
{
    try {
        ensureOpen();
        // Changes only when another connection committed since this one last asked.
        const auto version = row(QStringLiteral("PRAGMA data_version"));
        const qint64 dataVersion = version ? version->at(0).toLongLong() : 0;
        // The value does not move for this connection's own commits, so the writes made through
        // this backend do not even reach the queries below.
        if (m_dataVersion && *m_dataVersion == dataVersion)
            return;
        m_dataVersion = dataVersion;
        const bool notify = readTransaction([&] {
            const qint64 seq = currentSeq();
            // The previous counter marks the range to look at: if 57 was seen and it is now 60,
            // rows numbered 58 to 60 are of interest. The first poll has no previous value and
            // only sets it.
            const std::optional<qint64> seen = m_seenSeq;
            m_seenSeq = seq;
            if (!seen || *seen >= seq)
                return false;
            const auto deviceRow = row(QStringLiteral("SELECT seq FROM devices WHERE device_id = ?"), {m_watchedDevice});
            // Asked before the user is looked up, because after a sign-out there is none, and the
            // client still has to hear of it.
            if (deviceRow && deviceRow->at(0).toLongLong() > *seen)
                return true; // the device was signed in or out
            const QString user = boundUser(m_watchedDevice);
            if (user.isEmpty())
                return false;
            // The binds fit three of the four queries below: the user's own zones, the records in
            // them, and the user's participations. The last one, for records in zones shared with
            // the user, has one more value in between. Rows written by the watched device itself
            // are left out in each.
            const QVariantList binds{user, *seen, m_watchedDevice};
            return row(QStringLiteral("SELECT 1 FROM zones WHERE owner = ? AND seq > ? AND device_id <> ? LIMIT 1"), binds)
                       .has_value()
                || row(QStringLiteral("SELECT 1 FROM records r JOIN zones z ON z.zone_row = r.zone_row"
                                      " WHERE z.owner = ? AND z.deleted = 0 AND r.seq > ? AND r.device_id <> ? LIMIT 1"),
                       binds)
                       .has_value()
                || row(QStringLiteral("SELECT 1 FROM participants WHERE user_name = ? AND seq > ? AND device_id <> ? LIMIT 1"),
                       binds)
                       .has_value()
                || row(QStringLiteral("SELECT 1 FROM participants p JOIN records r ON r.zone_row = p.zone_row"
                                      " WHERE p.user_name = ? AND p.acceptance = ? AND p.removed = 0 AND r.seq > ?"
                                      " AND r.device_id <> ? LIMIT 1"),
                       {user, int(ParticipantAcceptanceStatus::Accepted), *seen, m_watchedDevice})
                       .has_value();
        });
        // Called after the read transaction has ended. The callback may well read from this store,
        // and a transaction begun inside another one would fail.
        if (notify && m_changed)
            m_changed();
    } catch (const CloudError &error) {
        // The next tick tries again; a store that stays unreadable shows in the calls themselves.
        qCDebug(lcSync) << "cloud store poll failed:" << error.what();
    }
}

// Both contacts are optional and are compared in their normalized form, so two spellings of one
// address count as the same user.
QString SqliteBackend::createUser(const UserInfo &info)
{
    const QString email = normalizedEmail(info.email);
    const QString phone = normalizedPhone(info.phone);
    // Something was typed, but normalizing left nothing except perhaps plus signs. The count
    // equals the length for an empty result too, so both cases are caught. A field left blank is
    // accepted.
    if (!info.phone.trimmed().isEmpty() && phone.count(QLatin1Char('+')) == phone.size())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("the phone number has no digits"));
    return writeTransaction([&](qint64) {
        // The columns are unique anyway; asking first gives the operator a clear message instead
        // of an internal error from the constraint.
        if (!email.isEmpty() && row(QStringLiteral("SELECT 1 FROM users WHERE email = ?"), {email}))
            throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("a user with this e-mail exists"));
        if (!phone.isEmpty() && row(QStringLiteral("SELECT 1 FROM users WHERE phone = ?"), {phone}))
            throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("a user with this phone number exists"));
        QString name;
        do {
            name = randomUserName();
        } while (row(QStringLiteral("SELECT 1 FROM users WHERE user_name = ?"), {name}));
        run(QStringLiteral("INSERT INTO users (user_name, given_name, family_name, email, phone) VALUES (?, ?, ?, ?, ?)"),
            {name, notNull(info.givenName), notNull(info.familyName), orNull(email), orNull(phone)});
        return std::pair(name, true);
    });
}

// Binds a device to a user, or moves it to another one. The new number on the row is what poll()
// looks for, so a running client notices that it was signed in.
void SqliteBackend::signIn(const QString &device, const QString &userName, const QString &label)
{
    if (device.isEmpty())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("no device ID"));
    writeTransaction([&](qint64 seq) {
        if (!row(QStringLiteral("SELECT 1 FROM users WHERE user_name = ?"), {userName}))
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no such user"));
        // A known device keeps its row. An empty label leaves the one it has, so signing in again
        // without naming the device does not erase its name.
        run(QStringLiteral("INSERT INTO devices (device_id, user_name, label, seq) VALUES (?, ?, ?, ?)"
                           " ON CONFLICT (device_id) DO UPDATE SET user_name = excluded.user_name,"
                           " label = CASE WHEN excluded.label = '' THEN label ELSE excluded.label END, seq = excluded.seq"),
            {device, userName, notNull(label), seq});
        return std::pair(0, true);
    });
}

// The row stays with no user in it. It tells poll() of the change, and it keeps bindUnseenDevice()
// from binding the device again by itself. Signing out a device that has no user already succeeds
// as well.
void SqliteBackend::signOut(const QString &device)
{
    writeTransaction([&](qint64 seq) {
        if (changes(QStringLiteral("UPDATE devices SET user_name = NULL, seq = ? WHERE device_id = ?"), {seq, device}) == 0)
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no such device"));
        return std::pair(0, true);
    });
}

// The operator's way to delete a zone, by the owner's real name and without a device. Unlike
// modifyZones(), it reports a zone that is not there.
void SqliteBackend::deleteZone(const QString &userName, const QString &zoneName)
{
    writeTransaction([&](qint64 seq) {
        if (!row(QStringLiteral("SELECT 1 FROM users WHERE user_name = ?"), {userName}))
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no such user"));
        const std::optional<qint64> zoneRow = liveZoneRow(userName, zoneName);
        if (!zoneRow)
            throw CloudError(ErrorCode::ZoneNotFound, QStringLiteral("no such zone"));
        // Written by no device, so every device of the account hears of it.
        deleteZoneRow(*zoneRow, seq, QString(""));
        return std::pair(0, true);
    });
}

// Reads all tables in one transaction, so the listing shows a single state of the store even while
// others write. It gives names, numbers and states, but no record values except the share's title,
// and no keys.
StoreDump SqliteBackend::dump()
{
    return readTransaction([&] {
        StoreDump d;
        d.seq = currentSeq();
        for (const QVariantList &r : rows(QStringLiteral("SELECT user_name, given_name, family_name, email, phone"
                                                         " FROM users ORDER BY user_name")))
            d.users.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
        for (const QVariantList &r : rows(QStringLiteral("SELECT device_id, label, user_name FROM devices ORDER BY device_id")))
            d.devices.append({r[0].toString(), r[1].toString(), r[2].toString()});
        // Deleted zones are listed too, so one name may appear more than once; the row number puts
        // the older one first.
        for (const QVariantList &z : rows(QStringLiteral("SELECT zone_row, owner, zone_name, deleted, seq FROM zones"
                                                         " ORDER BY owner, zone_name, zone_row"))) {
            StoreDump::Zone zone{z[1].toString(), z[2].toString(), z[3].toInt() != 0, z[4].toLongLong(), {}};
            for (const QVariantList &r : rows(QStringLiteral("SELECT record_name, record_type, seq, deleted FROM records"
                                                             " WHERE zone_row = ? ORDER BY record_name"),
                                              {z[0]}))
                zone.records.append({r[0].toString(), r[1].toString(), QString::number(r[2].toLongLong()), r[3].toInt() != 0});
            if (const std::optional<StoredRecord> share = storedRecord(z[0].toLongLong(), QString::fromLatin1(kZoneWideShareRecordName));
                share && !share->deleted) {
                zone.shared = true;
                // The default is a byte array, so a missing title and one that is not text both
                // fail the test below, and the zone's title stays empty.
                const FieldValue title = share->plain.value(QString::fromLatin1(kShareTitleKey), QByteArray());
                if (const auto *text = std::get_if<QString>(&title))
                    zone.shareTitle = *text;
            }
            // Members whose access has ended are included here. Their stored acceptance still says
            // what it was before, so the removed flag takes its place in the answer.
            for (const QVariantList &r :
                 rows(QStringLiteral("SELECT p.user_name, u.given_name, u.family_name, p.role, p.permission, p.acceptance,"
                                     " p.removed FROM participants p JOIN users u ON u.user_name = p.user_name"
                                     " WHERE p.zone_row = ? ORDER BY p.role <> ?, p.rowid"),
                      {z[0], int(ParticipantRole::Owner)}))
                zone.participants.append({r[0].toString(), r[1].toString(), r[2].toString(), ParticipantRole(r[3].toInt()),
                                          ParticipantPermission(r[4].toInt()),
                                          r[6].toInt() != 0 ? ParticipantAcceptanceStatus::Removed
                                                            : ParticipantAcceptanceStatus(r[5].toInt())});
            d.zones.append(std::move(zone));
        }
        return d;
    });
}

} // namespace ck
