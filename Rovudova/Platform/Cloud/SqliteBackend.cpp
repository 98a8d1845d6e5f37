/*
 * Keeps the cloud database in one SQLite file that several processes may use at once. Public calls
 * run inside readTransaction() or writeTransaction(), which open the connection on demand and roll
 * back on an exception. Each write transaction raises a single counter, and the rows it touches
 * carry the new value as `seq`; that number serves as a record's change tag, as the order of the
 * change feeds and as the position inside change tokens. Deleted zones and records stay behind as
 * tombstone rows so that the feeds can report them. poll() uses the same numbers to notice commits
 * by other devices.
 */
#include "SqliteBackend.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>
#include <QUuid>

#include <openssl/rand.h>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {

namespace {

// Feeds read one row more than this, 201, just to learn whether another page follows.
constexpr int kPageSize = 200;
// Paired with a seq in a token, it places the position behind every row of that seq, so the next
// read starts at seq + 1.
constexpr qint64 kAfterEveryRow = std::numeric_limits<qint64>::max();

// Run in order on a new file. The partial index zones_live allows one live zone per owner and name
// next to any number of deleted ones. In records the name is unique per zone with tombstones
// included, so a record made again must reuse its old row. The feed indexes match the filter and
// sort order of the change queries. A column added here must also be added by an upgrade step in
// prepareSchema(), or existing files will lack it.
const char *const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "CREATE TABLE users (user_name TEXT PRIMARY KEY, given_name TEXT NOT NULL DEFAULT '',"
    " family_name TEXT NOT NULL DEFAULT '', email TEXT UNIQUE COLLATE NOCASE, phone TEXT UNIQUE,"
    " account_public_key BLOB, escrow BLOB, escrow_key_id TEXT)",
    "CREATE TABLE devices (device_id TEXT PRIMARY KEY, user_name TEXT REFERENCES users,"
    " label TEXT NOT NULL DEFAULT '', seq INTEGER NOT NULL)",
    "CREATE TABLE zones (zone_row INTEGER PRIMARY KEY, owner TEXT NOT NULL REFERENCES users,"
    " zone_name TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL, device_id TEXT NOT NULL)",
    "CREATE UNIQUE INDEX zones_live ON zones (owner, zone_name) WHERE deleted = 0",
    "CREATE INDEX zones_feed ON zones (owner, seq)",
    "CREATE TABLE records (record_row INTEGER PRIMARY KEY, zone_row INTEGER NOT NULL REFERENCES zones,"
    " record_name TEXT NOT NULL, record_type TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0,"
    " plain_fields TEXT, encrypted_fields TEXT, modified_by TEXT NOT NULL, device_id TEXT NOT NULL,"
    " seq INTEGER NOT NULL, UNIQUE (zone_row, record_name))",
    "CREATE INDEX records_feed ON records (zone_row, seq, record_row)",
    "CREATE TABLE shares (zone_row INTEGER PRIMARY KEY REFERENCES zones, url_token TEXT NOT NULL UNIQUE)",
    "CREATE TABLE participants (zone_row INTEGER NOT NULL REFERENCES zones, user_name TEXT NOT NULL REFERENCES users,"
    " role INTEGER NOT NULL, permission INTEGER NOT NULL, acceptance INTEGER NOT NULL, lookup_email TEXT,"
    " lookup_phone TEXT, removed INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL, device_id TEXT NOT NULL,"
    " PRIMARY KEY (zone_row, user_name))",
    "CREATE INDEX participants_feed ON participants (user_name, seq)",
    "CREATE TABLE zone_keys (zone_row INTEGER NOT NULL REFERENCES zones, user_name TEXT NOT NULL REFERENCES users,"
    " wrapped_key BLOB NOT NULL, PRIMARY KEY (zone_row, user_name))",
};

// SQLite's primary result codes (the low byte of an extended one).
enum SqliteCode { Perm = 3, Busy = 5, Locked = 6, ReadOnly = 8, IoErr = 10, Full = 13, CantOpen = 14 };

// Maps a driver error to the code callers act on: lock conflicts become ZoneBusy, trouble with the
// file or disk becomes ServiceUnavailable, and anything else, a violated constraint included, is
// InternalError.
CloudError errorFrom(const QSqlError &error, const QString &what)
{
    bool ok = false;
    // Masking reduces an extended code to its primary one: 517 (busy snapshot) & 255 = 5, which is
    // Busy.
    const int native = error.nativeErrorCode().toInt(&ok) & 0xff;
    const QString detail = what + QStringLiteral(": ") + error.text();
    if (!ok)
        return CloudError(ErrorCode::InternalError, detail);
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

// Wraps each value in an object that names its kind, so decodeFields() can restore the right
// variant. The text Home becomes {"text":"Home"}, and the two bytes 01 02 become {"bytes":"AQI="}.
QString encodeFields(const Fields &fields)
{
    QJsonObject o;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (const auto *text = std::get_if<QString>(&it.value()))
            o.insert(it.key(), QJsonObject{{QStringLiteral("text"), *text}});
        else
            o.insert(it.key(), QJsonObject{{QStringLiteral("bytes"),
                                            QString::fromLatin1(std::get<QByteArray>(it.value()).toBase64())}});
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The inverse of encodeFields(). SQL NULL, as in a tombstone's columns, and text that is not a
// JSON object both give no fields.
Fields decodeFields(const QVariant &stored)
{
    Fields fields;
    const QJsonObject o = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QJsonObject value = it.value().toObject();
        if (value.contains(QStringLiteral("text")))
            fields.insert(it.key(), value.value(QStringLiteral("text")).toString());
        else
            fields.insert(it.key(), QByteArray::fromBase64(value.value(QStringLiteral("bytes")).toString().toLatin1()));
    }
    return fields;
}

// An underscore and 32 hexadecimal digits from 16 random bytes. createUser() still checks that the
// name is free.
QString randomUserName()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw CloudError(ErrorCode::InternalError, QStringLiteral("no random bytes"));
    return QLatin1Char('_') + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QString normalizedEmail(const QString &email) { return email.trimmed(); }

// Keeps the digits and a leading plus, so different spellings of a number meet the same UNIQUE
// value: `+1 (555) 010-0199` becomes `+15550100199`. A plus further in is dropped.
QString normalizedPhone(const QString &phone)
{
    const QString trimmed = phone.trimmed();
    QString out;
    if (trimmed.startsWith(QLatin1Char('+')))
        out.append(QLatin1Char('+'));
    for (const QChar c : trimmed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

// For the UNIQUE columns: SQLite lets any number of rows hold NULL there, while a second empty
// string would be refused.
QVariant orNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }
// A null QString binds as SQL NULL; these columns hold '' instead.
QString notNull(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// A position in a feed: everything after (seq, row). A listing from an empty token shows live
// rows only until it reaches the end.
struct FeedPosition {
    qint64 zoneRow = 0; // zone feeds: the zone the token belongs to
    // Tombstones are left out while this is set, as a caller that starts from nothing has nothing
    // to remove.
    bool liveOnly = false;
    qint64 seq = 0;
    qint64 row = 0;
};

QString encodeDatabaseToken(const FeedPosition &p)
{
    return QStringLiteral("d1.%1.%2.%3").arg(p.liveOnly ? 1 : 0).arg(p.seq).arg(p.row);
}

// Puts the zone's row number first, so `z1.3.0.42.7` belongs to zone row 3 and recordZoneChanges()
// can tell when the zone was made again.
QString encodeZoneToken(const FeedPosition &p)
{
    return QStringLiteral("z1.%1.%2.%3.%4").arg(p.zoneRow).arg(p.liveOnly ? 1 : 0).arg(p.seq).arg(p.row);
}

// Accepts a token only with the right prefix, exactly `count` numbers and none of them negative.
// `d1.0.5` has two numbers where three are needed and gives nothing.
std::optional<QList<qint64>> tokenNumbers(const QString &token, const QString &prefix, int count)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != count + 1 || parts.first() != prefix)
        return std::nullopt;
    QList<qint64> numbers;
    for (int i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const qint64 n = parts[i].toLongLong(&ok);
        if (!ok || n < 0)
            return std::nullopt;
        numbers.append(n);
    }
    return numbers;
}

// Cuts `found` (read with one row too many) to one page and gives where the next read starts.
// The last page ends at the snapshot's counter: everything up to it, tombstones included, was seen.
FeedPosition endOfPage(const FeedPosition &from, QList<QVariantList> &found, int seqColumn, int rowColumn,
                       bool &moreComing, const std::function<qint64()> &snapshotSeq)
{
    // 201 rows found means that more follow: the extra one is cut and the next page starts after
    // the 200th. With exactly 200 rows this is the last page.
    moreComing = found.size() > kPageSize;
    if (moreComing)
        found.resize(kPageSize);
    FeedPosition next = from;
    if (moreComing) {
        next.seq = found.last().at(seqColumn).toLongLong();
        next.row = found.last().at(rowColumn).toLongLong();
    } else {
        // From here on the token asks for changes, so tombstones are reported too. If the last row
        // has seq 42 and the counter stands at 50, the position becomes 50. The counter must be
        // read in the transaction that read the rows, or a commit in between would be skipped.
        next.liveOnly = false;
        next.seq = snapshotSeq();
        next.row = kAfterEveryRow;
    }
    return next;
}

CloudError badToken() { return CloudError(ErrorCode::InvalidArguments, QStringLiteral("unreadable change token")); }

} // namespace

// One row of the records table, tombstones included, so code that wants a live record must check
// `deleted`.
struct SqliteBackend::StoredRecord {
    qint64 row = 0;
    QString type;
    bool deleted = false;
    qint64 seq = 0;
    Fields plain;
    Fields encrypted;
    QString modifiedBy;
};

CloudBackend::~CloudBackend() = default;

// Opens nothing yet; the first call does. Qt keeps connections in a registry by name for the whole
// process, so a random name keeps two backends on the same file apart.
SqliteBackend::SqliteBackend(QString path)
    : m_path(std::move(path)), m_connectionName(QStringLiteral("ck-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

SqliteBackend::~SqliteBackend() { close(); }

// Ends watching and releases the connection. It may be called twice, and a later call on the
// backend opens the store again. It has to run on the thread that used the connection, as both the
// timer and the connection belong to that thread.
void SqliteBackend::close()
{
    m_pollTimer.reset();
    m_changed = {};
    // Cached queries hold on to the connection, so they have to go before removeDatabase(), which
    // expects no query to be using it.
    m_statements.clear();
    if (QSqlDatabase::contains(m_connectionName)) {
        // The handle made here ends with the statement, so it does not keep the connection in use
        // during the removal either.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
}

void SqliteBackend::ensureOpen()
{
    if (m_open)
        return;
    try {
        openConnection();
        prepareSchema();
        // Set only once the schema is ready. A failure before that removes the half-made
        // connection, so its name is free for the next attempt.
        m_open = true;
    } catch (...) {
        close();
        throw;
    }
}

// Creates and checks the file itself before SQLite sees it, so that a new store is private to the
// user from its first moment instead of getting the mode that the umask leaves.
void SqliteBackend::openConnection()
{
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Only a folder we make is ours to restrict; an existing one (perhaps /tmp) keeps its mode.
        if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
            throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("cannot create the store's folder"));
    }
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The mode applies only to a
    // file created here; an existing one is handled below.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("cannot open the store file"));
    struct stat st {};
    // A path may also name a device or a pipe, which can be opened but cannot hold a database.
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
    // A statement that meets another connection's lock waits up to five seconds before it fails as
    // busy, which callers see as ZoneBusy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw errorFrom(db.lastError(), QStringLiteral("open"));
    // With a write-ahead log, readers keep their snapshot while another connection writes, so a
    // long read does not hold up a save.
    plain(QStringLiteral("PRAGMA journal_mode=WAL"));
    // In WAL mode this syncs the log at each commit, so a save that was reported as done survives
    // a power failure.
    plain(QStringLiteral("PRAGMA synchronous=FULL"));
    // SQLite applies this per connection and ignores it inside a transaction, so it is set at each
    // opening, before prepareSchema() begins one.
    plain(QStringLiteral("PRAGMA foreign_keys=ON"));
}

void SqliteBackend::plain(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.exec(sql))
        throw errorFrom(q.lastError(), sql);
    q.finish();
}

// Looks at the version without a lock first, as the schema is usually in place, and takes the
// write lock only when something has to be made or upgraded. SQLite runs schema changes inside the
// transaction, so a failure halfway leaves the file as it was. A store newer than this code is
// refused rather than changed.
void SqliteBackend::prepareSchema()
{
    // Nothing means a file without tables. A meta table that lacks its schema row counts as
    // version 0, for which there is no upgrade.
    const auto version = [this]() -> std::optional<qint64> {
        if (!row(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'")))
            return std::nullopt;
        const auto r = row(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'"));
        return r ? std::optional<qint64>(r->at(0).toLongLong()) : std::optional<qint64>(0);
    };
    std::optional<qint64> found = version();
    if (found && *found == kSchemaVersion)
        return;
    if (found && *found > kSchemaVersion)
        throw CloudError(ErrorCode::BadContainer, QStringLiteral("the store was made by a newer version"));

    plain(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        found = version(); // another process may have made it while we waited for the lock
        if (!found) {
            for (const char *statement : kSchema)
                run(QString::fromLatin1(statement));
            // The counter starts at 0, so the first write transaction gets 1 and no row ever
            // carries 0, the position a fresh listing starts after.
            run(QStringLiteral("INSERT INTO meta (key, value) VALUES ('schema', ?), ('seq', 0)"), {kSchemaVersion});
        } else if (*found == 1) {
            // Version 1 had no escrow columns. Existing users get NULL in both.
            run(QStringLiteral("ALTER TABLE users ADD COLUMN escrow BLOB"));
            run(QStringLiteral("ALTER TABLE users ADD COLUMN escrow_key_id TEXT"));
            run(QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema'"), {kSchemaVersion});
        } else if (*found > kSchemaVersion) {
            throw CloudError(ErrorCode::BadContainer, QStringLiteral("the store was made by a newer version"));
        } else if (*found != kSchemaVersion) {
            throw CloudError(ErrorCode::InternalError, QStringLiteral("unknown schema version"));
        }
        m_statements.clear(); // statements prepared before the schema changed
        plain(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

// Prepares each SQL text once per connection and shares the query from then on. Whoever uses it
// must finish it before the same text runs again, which rows() and changes() do before they
// return.
QSqlQuery &SqliteBackend::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw errorFrom(q.lastError(), sql);
        it = m_statements.insert(sql, q);
    }
    return it.value();
}

// Reads the complete result into memory and resets the statement before returning, so callers may
// run further queries, even the same one, while they loop over the rows. Values bind by position,
// in the order of the question marks.
QList<QVariantList> SqliteBackend::rows(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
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
    // next() returns false at the end and on a failure alike; only the error tells them apart.
    // Without this check a read that broke off would pass for a short result.
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        throw errorFrom(error, sql);
    // Counts only statements that succeeded inside a write transaction. A test hook may throw from
    // here, and the transaction is then rolled back like any other failure.
    if (m_inTransaction)
        statementDone();
    return out;
}

// For lookups that expect one row at most. A row whose column is NULL still counts as found.
std::optional<QVariantList> SqliteBackend::row(const QString &sql, const QVariantList &binds)
{
    QList<QVariantList> all = rows(sql, binds);
    if (all.isEmpty())
        return std::nullopt;
    return std::move(all.first());
}

void SqliteBackend::run(const QString &sql, const QVariantList &binds) { rows(sql, binds); }

// Like run(), but gives the number of rows the statement matched, so signOut() can tell an unknown
// device by 0.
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
    // Has to be read before finish() resets the statement.
    const int affected = q.numRowsAffected();
    q.finish();
    if (m_inTransaction)
        statementDone();
    return affected;
}

// Ignores the outcome of ROLLBACK: SQLite may already have ended the transaction after a serious
// error, and the error on its way to the caller matters more.
void SqliteBackend::rollbackQuietly()
{
    m_inTransaction = false;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

// Gives all reads of `body` the same snapshot, so a page of changes and the counter that goes into
// its token belong together. Its statements are not counted for the hook. Bodies must not start
// another transaction, as SQLite does not nest them.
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

// Raises the counter, hands the new value to `body` and commits if the second half of the returned
// pair is true. With false the result still reaches the caller, but everything is undone, the
// counter included. That is how an atomic batch reports its failures without throwing.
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
        // If the counter stood at 41, `body` gets 42 and everything it writes carries 42. The
        // write lock is already held, so no other transaction can get the same number, and numbers
        // grow in commit order.
        const auto counter = row(QStringLiteral("UPDATE meta SET value = value + 1 WHERE key = 'seq' RETURNING value"));
        if (!counter)
            throw CloudError(ErrorCode::InternalError, QStringLiteral("the counter row is missing"));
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

// Empty both for a device the store does not know and for one that is signed out, whose user is
// NULL.
QString SqliteBackend::boundUser(const QString &device)
{
    const auto r = row(QStringLiteral("SELECT user_name FROM devices WHERE device_id = ?"), {device});
    return r ? r->at(0).toString() : QString();
}

QString SqliteBackend::requireUser(const QString &device)
{
    QString user = boundUser(device);
    if (user.isEmpty())
        throw CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the device is not signed in"));
    return user;
}

// At most one row can match, thanks to the zones_live index. Deleted zones of that name are passed
// over.
std::optional<qint64> SqliteBackend::liveZoneRow(const QString &owner, const QString &zoneName)
{
    const auto r = row(QStringLiteral("SELECT zone_row FROM zones WHERE owner = ? AND zone_name = ? AND deleted = 0"),
                       {owner, zoneName});
    return r ? std::optional<qint64>(r->at(0).toLongLong()) : std::nullopt;
}

// Turns the owner in a caller's zone ID into the stored user name: both the placeholder and the
// user's own name give the user. Another owner gives nothing, which the record calls report as
// ZoneNotFound, just like a zone that does not exist.
std::optional<QString> SqliteBackend::storeOwner(const ZoneID &zone, const QString &user, DatabaseScope scope) const
{
    // No zone is shared with anyone yet, so the shared database shows none.
    if (scope == DatabaseScope::Shared)
        return std::nullopt;
    if (zone.ownerName == QLatin1String(kCurrentUserDefaultName) || zone.ownerName == user)
        return user;
    return std::nullopt;
}

// The way back from storeOwner(): the caller's own name becomes the placeholder again, and other
// names pass through.
QString SqliteBackend::callerOwnerName(const QString &owner, const QString &user) const
{
    return owner == user ? QString::fromLatin1(kCurrentUserDefaultName) : owner;
}

// Finds tombstones too. modifyRecords() needs them to reuse the row, while fetchRecord() turns
// them into UnknownItem.
std::optional<SqliteBackend::StoredRecord> SqliteBackend::storedRecord(qint64 zoneRow, const QString &recordName)
{
    const auto r = row(QStringLiteral("SELECT record_row, record_type, deleted, seq, plain_fields, encrypted_fields,"
                                      " modified_by FROM records WHERE zone_row = ? AND record_name = ?"),
                       {zoneRow, recordName});
    if (!r)
        return std::nullopt;
    StoredRecord s;
    s.row = r->at(0).toLongLong();
    s.type = r->at(1).toString();
    s.deleted = r->at(2).toInt() != 0;
    s.seq = r->at(3).toLongLong();
    s.plain = decodeFields(r->at(4));
    s.encrypted = decodeFields(r->at(5));
    s.modifiedBy = r->at(6).toString();
    return s;
}

RecordPtr SqliteBackend::recordFrom(const StoredRecord &stored, const RecordID &id, const QString &user) const
{
    auto record = std::make_shared<Record>(stored.type, id);
    record->setFieldsFromServer(stored.plain, stored.encrypted);
    // The change tag is the seq in decimal. modifyRecords() compares tags as text, so both places
    // must format the number the same way.
    record->setSystemFields(QString::number(stored.seq), userRecordIDFor(callerOwnerName(stored.modifiedBy, user)));
    return record;
}

// Keeps the zone row as a tombstone for databaseChanges(), and participants as removed rows with a
// new seq for their feed; records, shares and keys go for good. As zone rows are never deleted
// here, a zone made again gets a new row number, and tokens of the old one can be recognised. Must
// run inside a write transaction, with its seq.
void SqliteBackend::deleteZoneRow(qint64 zoneRow, qint64 seq, const QString &device)
{
    run(QStringLiteral("UPDATE zones SET deleted = 1, seq = ?, device_id = ? WHERE zone_row = ?"), {seq, device, zoneRow});
    run(QStringLiteral("DELETE FROM records WHERE zone_row = ?"), {zoneRow});
    run(QStringLiteral("DELETE FROM shares WHERE zone_row = ?"), {zoneRow});
    run(QStringLiteral("DELETE FROM zone_keys WHERE zone_row = ?"), {zoneRow});
    run(QStringLiteral("UPDATE participants SET removed = 1, seq = ?, device_id = ? WHERE zone_row = ?"),
        {seq, device, zoneRow});
}

qint64 SqliteBackend::currentSeq()
{
    const auto r = row(QStringLiteral("SELECT value FROM meta WHERE key = 'seq'"));
    return r ? r->at(0).toLongLong() : 0;
}

// An unknown or signed-out device is an answer here and not an error, unlike in the calls that go
// through requireUser().
AccountStatus SqliteBackend::accountStatus(const QString &device)
{
    return readTransaction([&] { return boundUser(device).isEmpty() ? AccountStatus::NoAccount : AccountStatus::Available; });
}

QString SqliteBackend::userRecordName(const QString &device)
{
    return readTransaction([&] { return requireUser(device); });
}

// The zone is checked before the record, so callers can tell a missing zone from a missing record.
// The result keeps the ID as the caller wrote it.
RecordPtr SqliteBackend::fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id)
{
    return readTransaction([&]() -> RecordPtr {
        const QString user = requireUser(device);
        const std::optional<QString> owner = storeOwner(id.zoneID, user, scope);
        const std::optional<qint64> zoneRow = owner ? liveZoneRow(*owner, id.zoneID.zoneName) : std::nullopt;
        if (!zoneRow)
            throw CloudError(ErrorCode::ZoneNotFound);
        const std::optional<StoredRecord> stored = storedRecord(*zoneRow, id.recordName);
        if (!stored || stored->deleted)
            throw CloudError(ErrorCode::UnknownItem);
        return recordFrom(*stored, id, user);
    });
}

// Handles each item by itself and collects failures per record ID; only failures of the whole
// call, such as a signed-out device or an SQL error, throw. Saves run before deletions, so an ID
// in both lists ends up deleted. All written rows share one seq, which also becomes the new change
// tag of each saved record.
ModifyRecordsResult SqliteBackend::modifyRecords(const QString &device, DatabaseScope scope,
                                                 const QList<RecordPtr> &saving, const QList<RecordID> &deleting,
                                                 SavePolicy policy, bool atomically)
{
    return writeTransaction([&](qint64 seq) {
        const QString user = requireUser(device);
        ModifyRecordsResult result;
        bool anyFailed = false;
        // Remembers lookups that found nothing as well, so a batch of 50 records in one zone asks
        // for the zone once.
        QHash<ZoneID, std::optional<qint64>> zones;
        const auto zoneRowFor = [&](const ZoneID &zone) {
            auto it = zones.find(zone);
            if (it == zones.end()) {
                const std::optional<QString> owner = storeOwner(zone, user, scope);
                it = zones.insert(zone, owner ? liveZoneRow(*owner, zone.zoneName) : std::nullopt);
            }
            return it.value();
        };
        const auto fail = [&](const RecordID &id, CloudError error) {
            anyFailed = true;
            result.saveResults.insert(id, std::move(error));
        };

        for (const RecordPtr &record : saving) {
            const RecordID id = record->recordID();
            const std::optional<qint64> zoneRow = zoneRowFor(id.zoneID);
            if (!zoneRow) {
                fail(id, CloudError(ErrorCode::ZoneNotFound));
                continue;
            }
            if (id.recordName.isEmpty() || record->recordType().isEmpty()) {
                fail(id, CloudError(ErrorCode::InvalidArguments, QStringLiteral("a record needs a name and a type")));
                continue;
            }
            const std::optional<StoredRecord> stored = storedRecord(*zoneRow, id.recordName);
            // A tombstone does not count as live: its name may be used again, even with another
            // record type.
            const bool live = stored && !stored->deleted;
            if (live && stored->type != record->recordType()) {
                fail(id, CloudError(ErrorCode::InvalidArguments, QStringLiteral("the record type is fixed at creation")));
                continue;
            }
            // The complete field sets of the caller are written unless a ChangedKeys save meets a
            // live record below.
            Fields plainFields = record->plainFields();
            Fields encryptedFields = record->encryptedFields();
            const std::optional<QString> tag = record->recordChangeTag();
            // Without a tag the caller means to create, so a live record is a conflict. With a tag
            // the record must still be live and unchanged: tag 41 against a stored seq of 42 fails
            // and returns the stored record, so the caller can merge and try again.
            if (policy == SavePolicy::IfServerRecordUnchanged) {
                if (!tag && live) {
                    fail(id, CloudError(ErrorCode::ServerRecordChanged, {}, recordFrom(*stored, id, user)));
                    continue;
                }
                if (tag && !live) {
                    fail(id, CloudError(ErrorCode::UnknownItem));
                    continue;
                }
                if (tag && *tag != QString::number(stored->seq)) {
                    fail(id, CloudError(ErrorCode::ServerRecordChanged, {}, recordFrom(*stored, id, user)));
                    continue;
                }
            } else if (live) {
                // Only what was set since the record was fetched; the rest stays as stored.
                plainFields = stored->plain;
                // The tag is not compared under this policy. If one device changed the title and
                // another the note, both edits survive; for the same key the later save wins.
                encryptedFields = stored->encrypted;
                for (const QString &key : record->changedPlainKeys())
                    plainFields.insert(key, *record->value(key));
                for (const QString &key : record->changedEncryptedKeys())
                    encryptedFields.insert(key, *record->encryptedValue(key));
            }
            const QString plainText = encodeFields(plainFields);
            const QString encryptedText = encodeFields(encryptedFields);
            // Also taken for a tombstone, since a second row with the same name would break the
            // UNIQUE rule. The new seq moves the record to the end of the feed, so other devices
            // meet it after their last token.
            if (stored) {
                run(QStringLiteral("UPDATE records SET record_type = ?, deleted = 0, plain_fields = ?, encrypted_fields = ?,"
                                   " modified_by = ?, device_id = ?, seq = ? WHERE record_row = ?"),
                    {record->recordType(), plainText, encryptedText, user, device, seq, stored->row});
            } else {
                run(QStringLiteral("INSERT INTO records (zone_row, record_name, record_type, plain_fields, encrypted_fields,"
                                   " modified_by, device_id, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {*zoneRow, id.recordName, record->recordType(), plainText, encryptedText, user, device, seq});
            }
            // Built from the merged fields, so after a ChangedKeys save the caller also learns the
            // values it had not touched.
            auto saved = std::make_shared<Record>(record->recordType(), id);
            saved->setFieldsFromServer(std::move(plainFields), std::move(encryptedFields));
            saved->setSystemFields(QString::number(seq), userRecordIDFor(QString::fromLatin1(kCurrentUserDefaultName)));
            result.saveResults.insert(id, RecordPtr(std::move(saved)));
        }

        for (const RecordID &id : deleting) {
            const std::optional<qint64> zoneRow = zoneRowFor(id.zoneID);
            if (!zoneRow) {
                anyFailed = true;
                result.deleteResults.insert(id, CloudError(ErrorCode::ZoneNotFound));
                continue;
            }
            // Deleting needs no tag, and a record that is missing or already deleted counts as
            // done. The test for deleted = 0 keeps an old tombstone at its seq, so it is not
            // announced again. The type stays because the feed reports it with the deletion.
            run(QStringLiteral("UPDATE records SET deleted = 1, plain_fields = NULL, encrypted_fields = NULL,"
                               " modified_by = ?, device_id = ?, seq = ? WHERE zone_row = ? AND record_name = ?"
                               " AND deleted = 0"),
                {user, device, seq, *zoneRow, id.recordName});
            result.deleteResults.insert(id, std::nullopt);
        }

        // Without `atomically` the good items are committed next to the failed ones. With it, one
        // stale record among three keeps its own error, the other two get BatchRequestFailed and
        // nothing is stored.
        if (!(atomically && anyFailed))
            return std::pair(std::move(result), true);
        // All or nothing: the items that would have gone through carry BatchRequestFailed.
        for (auto it = result.saveResults.begin(); it != result.saveResults.end(); ++it)
            if (std::holds_alternative<RecordPtr>(it.value()))
                it.value() = CloudError(ErrorCode::BatchRequestFailed);
        for (auto it = result.deleteResults.begin(); it != result.deleteResults.end(); ++it)
            if (!it.value())
                it.value() = CloudError(ErrorCode::BatchRequestFailed);
        return std::pair(std::move(result), false);
    });
}

// Has no atomic mode: refused zones carry their error while the others are committed. Saves run
// before deletions, so a zone in both lists ends up deleted.
ModifyZonesResult SqliteBackend::modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                             const QList<ZoneID> &deleting)
{
    return writeTransaction([&](qint64 seq) {
        const QString user = requireUser(device);
        ModifyZonesResult result;
        for (const ZoneID &zone : saving) {
            if (scope == DatabaseScope::Shared) {
                result.saveResults.insert(zone, CloudError(ErrorCode::PermissionFailure));
                continue;
            }
            const std::optional<QString> owner = storeOwner(zone, user, scope);
            if (!owner) {
                result.saveResults.insert(zone, CloudError(ErrorCode::PermissionFailure));
                continue;
            }
            if (zone.zoneName.isEmpty()) {
                result.saveResults.insert(zone, CloudError(ErrorCode::InvalidArguments));
                continue;
            }
            // A live zone of that name stays as it is (a second device queues "Vault" again).
            if (!liveZoneRow(*owner, zone.zoneName))
                run(QStringLiteral("INSERT INTO zones (owner, zone_name, seq, device_id) VALUES (?, ?, ?, ?)"),
                    {*owner, zone.zoneName, seq, device});
            result.saveResults.insert(zone, std::nullopt);
        }
        for (const ZoneID &zone : deleting) {
            // Leaving a shared zone ends a participation; none exists yet, so nothing is left to do.
            const std::optional<QString> owner = storeOwner(zone, user, scope);
            // A zone that is already gone counts as deleted, so a repeated request succeeds.
            if (const std::optional<qint64> zoneRow = owner ? liveZoneRow(*owner, zone.zoneName) : std::nullopt)
                deleteZoneRow(*zoneRow, seq, device);
            result.deleteResults.insert(zone, std::nullopt);
        }
        return std::pair(std::move(result), true);
    });
}

// Lists one page of zone changes after the token, or the live zones when the token is empty. The
// token is parsed before the transaction starts, so a malformed one fails without touching the
// store. The shared scope finds no rows but still returns a valid token at the current counter.
DatabaseChanges SqliteBackend::databaseChanges(const QString &device, DatabaseScope scope, const QString &token)
{
    FeedPosition from;
    if (token.isEmpty()) {
        from.liveOnly = true;
    } else {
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
        QList<QVariantList> found;
        if (scope == DatabaseScope::Private) {
            // Comparing the pair matters because zones written in one transaction share a seq.
            // After position (42, 7) come (42, 8) and (43, 1); comparing seq alone would lose the
            // first of them at a page break.
            found = rows(from.liveOnly
                             ? QStringLiteral("SELECT zone_row, zone_name, deleted, seq FROM zones WHERE owner = ?"
                                              " AND (seq, zone_row) > (?, ?) AND deleted = 0 ORDER BY seq, zone_row LIMIT ?")
                             : QStringLiteral("SELECT zone_row, zone_name, deleted, seq FROM zones WHERE owner = ?"
                                              " AND (seq, zone_row) > (?, ?) ORDER BY seq, zone_row LIMIT ?"),
                         {user, from.seq, from.row, kPageSize + 1});
        }
        // 3 and 0 are the positions of seq and zone_row in the SELECT lists above and must change
        // with them.
        const FeedPosition next = endOfPage(from, found, 3, 0, changes.moreComing, [this] { return currentSeq(); });
        // A zone deleted and made again within one page shows once, as its latest row says.
        QHash<QString, bool> latest;
        // If Vault is deleted at seq 10 and made again at seq 12, the second row moves the name to
        // the end and turns it into a modification. Reporting both could make the caller drop the
        // new zone.
        QStringList order;
        for (const QVariantList &r : found) {
            const QString name = r.at(1).toString();
            if (!latest.contains(name))
                order.append(name);
            else
                order.move(order.indexOf(name), order.size() - 1);
            latest.insert(name, r.at(2).toInt() != 0);
        }
        for (const QString &name : order) {
            const ZoneID zone{name};
            (latest.value(name) ? changes.deletions : changes.modifications).append(zone);
        }
        changes.changeToken = encodeDatabaseToken(next);
        return changes;
    });
}

// Pages through the records of one zone. A missing or deleted zone throws ZoneNotFound even when
// the token is well formed, so the caller learns of the deletion here too.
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
        const std::optional<QString> owner = storeOwner(zone, user, scope);
        const std::optional<qint64> zoneRow = owner ? liveZoneRow(*owner, zone.zoneName) : std::nullopt;
        if (!zoneRow)
            throw CloudError(ErrorCode::ZoneNotFound);
        // The default position lies before the first row. It is replaced only by a token of this
        // very zone row; a token for row 3 says nothing about a zone that now has row 8.
        FeedPosition from;
        from.zoneRow = *zoneRow;
        if (!given)
            from.liveOnly = true;
        else if (given->zoneRow == *zoneRow)
            from = *given;
        // else: a token of an earlier zone of that name, so this zone is read from its start.

        QList<QVariantList> found = rows(
            from.liveOnly ? QStringLiteral("SELECT record_row, record_name, record_type, deleted, seq, plain_fields,"
                                           " encrypted_fields, modified_by FROM records WHERE zone_row = ?"
                                           " AND (seq, record_row) > (?, ?) AND deleted = 0 ORDER BY seq, record_row LIMIT ?")
                          : QStringLiteral("SELECT record_row, record_name, record_type, deleted, seq, plain_fields,"
                                           " encrypted_fields, modified_by FROM records WHERE zone_row = ?"
                                           " AND (seq, record_row) > (?, ?) ORDER BY seq, record_row LIMIT ?"),
            {*zoneRow, from.seq, from.row, kPageSize + 1});
        RecordZoneChanges changes;
        // 4 and 0 are the positions of seq and record_row in the SELECT lists above.
        const FeedPosition next = endOfPage(from, found, 4, 0, changes.moreComing, [this] { return currentSeq(); });
        for (const QVariantList &r : found) {
            const RecordID id{r.at(1).toString(), zone};
            // A tombstone has no fields left, so only its ID and type are reported.
            if (r.at(3).toInt() != 0) {
                changes.deletions.append({id, r.at(2).toString()});
                continue;
            }
            auto record = std::make_shared<Record>(r.at(2).toString(), id);
            record->setFieldsFromServer(decodeFields(r.at(5)), decodeFields(r.at(6)));
            record->setSystemFields(QString::number(r.at(4).toLongLong()),
                                    userRecordIDFor(callerOwnerName(r.at(7).toString(), user)));
            changes.modifications.append(std::move(record));
        }
        changes.changeToken = encodeZoneToken(next);
        return changes;
    });
}

// Replaces any earlier watch. The timer is made here so that it fires on the calling thread, which
// must run an event loop.
void SqliteBackend::watch(const QString &device, std::chrono::milliseconds pollInterval, std::function<void()> changed)
{
    m_watchedDevice = device;
    m_changed = std::move(changed);
    // With no version and no counter remembered, the first poll takes the present state as its
    // baseline and reports nothing.
    m_dataVersion.reset();
    m_seenSeq.reset();
    m_pollTimer = std::make_unique<QTimer>();
    m_pollTimer->setInterval(pollInterval);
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
        if (m_dataVersion && *m_dataVersion == dataVersion)
            return;
        m_dataVersion = dataVersion;
        const bool notify = readTransaction([&] {
            const qint64 seq = currentSeq();
            const std::optional<qint64> seen = m_seenSeq;
            m_seenSeq = seq;
            // Nothing to report on the first look or when the counter has not moved.
            if (!seen || *seen >= seq)
                return false;
            // Signing in or out writes the new seq to the device's own row. This comes before the
            // user check because a device that was just signed out has no user any more.
            const auto deviceRow = row(QStringLiteral("SELECT seq FROM devices WHERE device_id = ?"), {m_watchedDevice});
            if (deviceRow && deviceRow->at(0).toLongLong() > *seen)
                return true; // the device was signed in or out
            const QString user = boundUser(m_watchedDevice);
            if (user.isEmpty())
                return false;
            // The three queries take their values in this same order. With 40 seen, a save by this
            // device at 41 and one by another device at 42, the device filter skips the first and
            // finds the second. Deleted zones are included on purpose, so that a zone deletion is
            // announced.
            const QVariantList binds{user, *seen, m_watchedDevice};
            return row(QStringLiteral("SELECT 1 FROM zones WHERE owner = ? AND seq > ? AND device_id <> ? LIMIT 1"), binds)
                       .has_value()
                || row(QStringLiteral("SELECT 1 FROM records r JOIN zones z ON z.zone_row = r.zone_row"
                                      " WHERE z.owner = ? AND z.deleted = 0 AND r.seq > ? AND r.device_id <> ? LIMIT 1"),
                       binds)
                       .has_value()
                || row(QStringLiteral("SELECT 1 FROM participants WHERE user_name = ? AND seq > ? AND device_id <> ? LIMIT 1"),
                       binds)
                       .has_value();
        });
        // Called after the read transaction has ended, so the callback is free to start store
        // calls of its own.
        if (notify && m_changed)
            m_changed();
    } catch (const CloudError &error) {
        // The next tick tries again; a store that stays unreadable shows in the calls themselves.
        qCDebug(lcSync) << "cloud store poll failed:" << error.what();
    }
}

// Returns the generated user name, by which signIn() and deleteZone() know the user. E-mail and
// phone are normalized first, so the checks for duplicates see the values that will be stored.
QString SqliteBackend::createUser(const UserInfo &info)
{
    const QString email = normalizedEmail(info.email);
    const QString phone = normalizedPhone(info.phone);
    // True when nothing but an optional plus is left: `call me` leaves no characters, 0 == 0, and
    // is refused, while `+44` has one plus among three characters and passes. A blank phone is
    // simply none.
    if (!info.phone.trimmed().isEmpty() && phone.count(QLatin1Char('+')) == phone.size())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("the phone number has no digits"));
    return writeTransaction([&](qint64) {
        // The UNIQUE columns would catch duplicates too, but only as an InternalError. The e-mail
        // column ignores the case of ASCII letters, also in this comparison.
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

// Binds the device to the user, whether the device is new or was bound to someone else before.
void SqliteBackend::signIn(const QString &device, const QString &userName, const QString &label)
{
    if (device.isEmpty())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("no device ID"));
    writeTransaction([&](qint64 seq) {
        if (!row(QStringLiteral("SELECT 1 FROM users WHERE user_name = ?"), {userName}))
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no such user"));
        // One statement covers both a new and a known device. The new seq is what lets a poll for
        // this device notice the change.
        run(QStringLiteral("INSERT INTO devices (device_id, user_name, label, seq) VALUES (?, ?, ?, ?)"
                           " ON CONFLICT (device_id) DO UPDATE SET user_name = excluded.user_name,"
                           " label = CASE WHEN excluded.label = '' THEN label ELSE excluded.label END, seq = excluded.seq"),
            {device, userName, notNull(label), seq});
        return std::pair(0, true);
    });
}

// Keeps the device row with its label and clears only the user, so the poll can still find the row
// and see its new seq.
void SqliteBackend::signOut(const QString &device)
{
    writeTransaction([&](qint64 seq) {
        if (changes(QStringLiteral("UPDATE devices SET user_name = NULL, seq = ? WHERE device_id = ?"), {seq, device}) == 0)
            throw CloudError(ErrorCode::UnknownItem, QStringLiteral("no such device"));
        return std::pair(0, true);
    });
}

// The administrator's way to delete a zone, named by its stored owner. Unlike modifyZones(), it
// throws when the user or the zone does not exist, so a mistyped name is noticed.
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

// Reads everything in one snapshot, so the counter fits the rows. Tombstones are included and
// marked, and field columns are not even selected.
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
        // A name that was deleted and made again appears once per zone row, in row order. The
        // query inside the loop is possible because rows() has already copied the outer result.
        for (const QVariantList &z : rows(QStringLiteral("SELECT zone_row, owner, zone_name, deleted, seq FROM zones"
                                                         " ORDER BY owner, zone_name, zone_row"))) {
            StoreDump::Zone zone{z[1].toString(), z[2].toString(), z[3].toInt() != 0, z[4].toLongLong(), {}};
            for (const QVariantList &r : rows(QStringLiteral("SELECT record_name, record_type, seq, deleted FROM records"
                                                             " WHERE zone_row = ? ORDER BY record_name"),
                                              {z[0]}))
                zone.records.append({r[0].toString(), r[1].toString(), QString::number(r[2].toLongLong()), r[3].toInt() != 0});
            d.zones.append(std::move(zone));
        }
        return d;
    });
}

} // namespace ck
