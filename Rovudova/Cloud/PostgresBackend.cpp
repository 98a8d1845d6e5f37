// The server store's client. Longer than a file here usually is: each of the backend's calls
// is a short call of one ck_api function, and all of them share the connection, its error
// mapping and the JSON forms of records, zones and keys, which read best beside the calls.
// The store's rules themselves live in sql/server.sql.

#include "Cloud/PostgresBackend.h"

#include "Cloud/StoreFormat.h"
#include "Support/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace ck {

namespace {

// The included text stands between the '=' and the ';', so it has to be nothing but string
// literals; install runs the result as one script.
const char kServerSql[] =
#include "server_sql.inc"
    ;

QString scopeName(DatabaseScope scope) { return scope == DatabaseScope::Private ? QStringLiteral("private") : QStringLiteral("shared"); }

QJsonObject zoneJson(const ZoneID &zone)
{
    return QJsonObject{{QStringLiteral("name"), zone.zoneName}, {QStringLiteral("owner"), zone.ownerName}};
}

ZoneID zoneFrom(const QJsonObject &o)
{
    return ZoneID{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("owner")).toString()};
}

QString base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }
// A missing or non-string value reads as empty text and so as empty bytes. Where absent and empty
// must be told apart, the caller checks for the key first, as escrow does.
QByteArray unbase64(const QJsonValue &value) { return QByteArray::fromBase64(value.toString().toLatin1()); }

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts)
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    return false;
}

// A failed connection has no SQLSTATE: libpq only says what happened.
CloudError connectionError(const QSqlError &error)
{
    // The first matching group wins, so the order counts: a text with both a refused password and
    // an SSL remark is reported as a login failure. A text that fits no group ends as
    // ServiceUnavailable.
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    if (containsAny(text, {"password authentication failed", "no password supplied", "SCRAM", "authentication failed",
                           "role \"", "is not permitted to log in"}))
        return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the server refused the login"));
    if (containsAny(text, {"certificate", "SSL", "TLS"}))
        return CloudError(ErrorCode::NetworkFailure, QStringLiteral("the server's certificate was not accepted: ") + text);
    if (containsAny(text, {"database \""}))
        return CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("no such database on the server"));
    if (containsAny(text, {"could not connect", "connection refused", "could not translate host name", "no route to host",
                           "network is unreachable", "timeout expired", "No such file or directory"}))
        return CloudError(ErrorCode::NetworkUnavailable, QStringLiteral("the server cannot be reached: ") + text);
    return CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("cannot connect to the server: ") + text);
}

// Maps the error of a statement by its SQLSTATE: the store's own CK codes first, then states worth
// a retry, then a lost connection, then a server that is not set up or is out of resources. What
// remains is InternalError with the function name and the server's text.
CloudError queryError(const QSqlError &error, const char *function)
{
    const QString state = error.nativeErrorCode();
    const QString detail = QString::fromLatin1(function) + QStringLiteral(": ") + error.databaseText();
    // The three characters after CK are the ErrorCode itself: CK012 gives "012" and so 12. When
    // they are not a number, ok stays false and the state ends as InternalError below.
    if (state.size() == 5 && state.startsWith(QLatin1String("CK"))) {
        bool ok = false;
        const int code = state.mid(2).toInt(&ok);
        // The server's own message, without the libpq decoration.
        QString message = error.databaseText();
        // Keeps the first line only, without the severity before it and the code after it: "ERROR:
        // no such zone (CK012)" becomes "no such zone".
        message.remove(QRegularExpression(QStringLiteral("^(ERROR|FATAL):\\s*")));
        message = message.section(QLatin1Char('\n'), 0, 0).remove(QRegularExpression(QStringLiteral("\\(CK\\d+\\)$"))).trimmed();
        if (ok)
            return CloudError(ErrorCode(code), message);
    }
    // Serialization failure, deadlock and lock not available: the statement lost to another
    // transaction, so the same call may succeed later.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return CloudError(ErrorCode::ZoneBusy, detail);
    // Class 08 and the shutdown states mean the session is over, and an error that carries no
    // state at all is counted with them. In failure() this code has the connection made anew.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03") || (state.isEmpty() && error.type() != QSqlError::NoError))
        return CloudError(ErrorCode::NetworkFailure, detail);
    // Missing database, schema or function, no privilege, or exhausted resources: the server
    // answers, but the store cannot be used as it stands.
    if (state == QLatin1String("3D000") || state == QLatin1String("3F000") || state == QLatin1String("42883")
        || state == QLatin1String("42501") || state.startsWith(QLatin1String("53")))
        return CloudError(ErrorCode::ServiceUnavailable, detail);
    return CloudError(ErrorCode::InternalError, detail);
}

// The callback builds the record under "server" and is needed only when the item carries one.
// Callers that pass an empty function rely on their items having none, since calling an empty
// std::function throws.
CloudError itemError(const QJsonObject &o, const std::function<RecordPtr(const QJsonObject &)> &record)
{
    RecordPtr server;
    if (o.contains(QStringLiteral("server")))
        server = record(o.value(QStringLiteral("server")).toObject());
    return CloudError(ErrorCode(o.value(QStringLiteral("error")).toInt()), o.value(QStringLiteral("message")).toString(),
                      std::move(server));
}

QJsonObject recordToJson(const Record &record)
{
    const RecordID id = record.recordID();
    // The changed keys travel beside the full field sets, so the server can tell what was edited
    // from what the record merely holds.
    QJsonObject o{{QStringLiteral("name"), id.recordName},
                  {QStringLiteral("zone"), zoneJson(id.zoneID)},
                  {QStringLiteral("type"), record.recordType()},
                  {QStringLiteral("plain"), store::fieldsToJson(record.plainFields())},
                  {QStringLiteral("encrypted"), store::fieldsToJson(record.encryptedFields())},
                  {QStringLiteral("changedPlain"), QJsonArray::fromStringList(record.changedPlainKeys().values())},
                  {QStringLiteral("changedEncrypted"), QJsonArray::fromStringList(record.changedEncryptedKeys().values())}};
    if (const std::optional<QString> tag = record.recordChangeTag())
        o.insert(QStringLiteral("tag"), *tag);
    o.insert(QStringLiteral("keyVersion"), record.keyVersion());
    // A Share adds to the common form; the cast picks these parts by the object's real type, not
    // by its record type string.
    if (const auto *share = dynamic_cast<const Share *>(&record)) {
        o.insert(QStringLiteral("isShare"), true);
        o.insert(QStringLiteral("publicPermission"), int(share->publicPermission()));
        QJsonArray participants;
        for (const ParticipantPtr &p : share->participants()) {
            QJsonObject j{{QStringLiteral("user"), p->userName()},
                          {QStringLiteral("role"), int(p->role())},
                          {QStringLiteral("permission"), int(p->permission())}};
            const UserIdentity identity = p->userIdentity();
            if (identity.emailAddress)
                j.insert(QStringLiteral("email"), *identity.emailAddress);
            if (identity.phoneNumber)
                j.insert(QStringLiteral("phone"), *identity.phoneNumber);
            // Wraps are looked up by user name; a participant without one yields an empty array,
            // and the key is left out instead of sent as empty text.
            const QByteArray wrap = share->keyWraps().value(p->userName());
            if (!wrap.isEmpty())
                j.insert(QStringLiteral("wrap"), base64(wrap));
            const QHash<int, QByteArray> earlier = share->earlierKeyWraps().value(p->userName());
            if (!earlier.isEmpty()) {
                QJsonObject wraps;
                // JSON object keys are strings, so version 2 is written as "2"; keyFrom turns such
                // keys back with toInt.
                for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
                    wraps.insert(QString::number(it.key()), base64(it.value()));
                j.insert(QStringLiteral("earlier"), wraps);
            }
            participants.append(j);
        }
        o.insert(QStringLiteral("participants"), participants);
        // The new key's wraps go in the same object as the participants, so one modify_records
        // call carries both.
        if (const std::optional<Share::KeyRotation> &rotation = share->keyRotation()) {
            QJsonObject wraps;
            for (auto it = rotation->wraps.cbegin(); it != rotation->wraps.cend(); ++it)
                wraps.insert(it.key(), base64(it.value()));
            o.insert(QStringLiteral("rotation"),
                     QJsonObject{{QStringLiteral("version"), rotation->version}, {QStringLiteral("wraps"), wraps}});
        }
        // The permissions as fetched go beside the wanted ones, which gives the server the state
        // this change started from.
        QJsonObject fetched;
        for (auto it = share->fetchedParticipants().cbegin(); it != share->fetchedParticipants().cend(); ++it)
            fetched.insert(it.key(), int(it->permission));
        o.insert(QStringLiteral("fetched"), fetched);
    }
    return o;
}

// Filled by position as owner, user and wrap, so this depends on the order of the struct's
// members.
ZoneKeyWrap keyFrom(const QJsonObject &o)
{
    ZoneKeyWrap key{o.value(QStringLiteral("owner")).toString(), o.value(QStringLiteral("user")).toString(),
                    unbase64(o.value(QStringLiteral("wrap")))};
    // An answer without "version" counts as version 1, and one without "earlier" gives an empty
    // table.
    key.version = o.value(QStringLiteral("version")).toInt(1);
    const QJsonObject earlier = o.value(QStringLiteral("earlier")).toObject();
    for (auto it = earlier.constBegin(); it != earlier.constEnd(); ++it)
        key.earlier.insert(it.key().toInt(), unbase64(it.value()));
    return key;
}

// libpq's connection options travel as one string: values are quoted, and a ';' (Qt's separator) refused.
QString conninfoValue(const QString &value)
{
    // Qt's driver turns each ';' into a space before libpq sees the string, so a value holding one
    // would arrive changed.
    if (value.contains(QLatin1Char(';')))
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("a server setting holds a ';'"));
    QString escaped = value;
    // Backslashes first: done the other way round, the backslash put before a quote would itself
    // be doubled. The value it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(data.constData()),
              size_t(data.size()), out, &length))
        throw CloudError(ErrorCode::InternalError, QStringLiteral("HMAC failed"));
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

} // namespace

bool ServerAddress::onlySocketFolders(const QString &hostList)
{
    // libpq takes a host that starts with "/" (or "@", an abstract socket) as a socket folder,
    // anything else as a name or address to reach over TCP; an empty entry is the default folder.
    const QStringList hosts = hostList.split(QLatin1Char(','));
    // split gives one empty entry for an empty list, so an empty list counts as the default socket
    // folder and the result is true. One network name among folders, as in "/run/pg,db", makes it
    // false.
    return std::all_of(hosts.cbegin(), hosts.cend(), [](const QString &host) {
        const QString h = host.trimmed();
        return h.isEmpty() || h.startsWith(QLatin1Char('/')) || h.startsWith(QLatin1Char('@'));
    });
}

namespace {

// key = value pairs, values bare or in single quotes, "\" escaping the next character.
std::optional<QMap<QString, QString>> parseKeywordConninfo(const QString &text)
{
    QMap<QString, QString> options;
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    // Each round reads one pair, and running out of text at the start of a round is the only way
    // to success. For "host=db password='a b'" the map ends with host as db and password as a b;
    // empty text gives an empty map.
    for (;;) {
        skipSpace();
        if (i >= text.size())
            return options;
        QString key;
        while (i < text.size() && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            key.append(text.at(i++));
        skipSpace();
        // Spaces may stand round the '='. A word with no '=' after it, or a '=' with no word
        // before it, refuses the whole string.
        if (key.isEmpty() || i >= text.size() || text.at(i) != QLatin1Char('='))
            return std::nullopt;
        ++i;
        skipSpace();
        QString value;
        if (i < text.size() && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const QChar c = text.at(i++);
                // The escape is looked at before the quote, so \' adds a quote instead of ending
                // the value.
                if (c == QLatin1Char('\\') && i < text.size()) {
                    value.append(text.at(i++));
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value.append(c);
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < text.size() && !text.at(i).isSpace()) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < text.size())
                    value.append(text.at(i++));
                else
                    value.append(c);
            }
        }
        // insert replaces, so of a repeated key the last value counts.
        options.insert(key, value);
    }
}

// postgresql://[user[:password]@][host[:port]][,...][/dbname][?key=value&...]
std::optional<QMap<QString, QString>> parseUriConninfo(const QString &text)
{
    // Cut from the outside in: the query at the first '?', the database at the first '/', the user
    // at the last '@', and what is left is the host list. Each piece is percent-decoded only after
    // its cut, so an encoded separator such as %2F stays part of its value.
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    QString rest = text.mid(scheme + 3);
    const auto decode = [](const QString &part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
    QMap<QString, QString> options;
    QString query;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        options.insert(QStringLiteral("dbname"), decode(rest.mid(slash + 1)));
        rest.truncate(slash);
    }
    // The last '@' divides, so a password may hold a bare one.
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        // Without a ':' colon is -1, and left(-1) is the whole string: the user alone, with no
        // password entry.
        options.insert(QStringLiteral("user"), decode(userInfo.left(colon)));
        if (colon >= 0)
            options.insert(QStringLiteral("password"), decode(userInfo.mid(colon + 1)));
    }
    QStringList hosts;
    QStringList ports;
    for (const QString &spec : rest.split(QLatin1Char(','))) {
        QString host = spec;
        QString port;
        // A host in brackets may hold colons of its own, so its port is sought only after the ']'.
        // In both branches port keeps its ':' until it is appended.
        if (host.startsWith(QLatin1Char('['))) {
            const qsizetype end = host.indexOf(QLatin1Char(']'));
            if (end < 0)
                return std::nullopt;
            port = host.mid(end + 1);
            host = host.mid(1, end - 1);
        } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            port = host.mid(colon);
            host.truncate(colon);
        }
        // Both lists get one entry per host, empty ports too, so they stay in step: "a:1,b" gives
        // the hosts "a,b" and the ports "1,".
        hosts.append(decode(host));
        ports.append(port.mid(1)); // without its ':'
    }
    // Splitting an empty text still gives one empty host. Left out here, host stays unset, and the
    // environment or libpq's default decides.
    if (!rest.isEmpty()) {
        options.insert(QStringLiteral("host"), hosts.join(QLatin1Char(',')));
        if (std::any_of(ports.cbegin(), ports.cend(), [](const QString &port) { return !port.isEmpty(); }))
            options.insert(QStringLiteral("port"), ports.join(QLatin1Char(',')));
    }
    // These come last and replace what the parts before gave; "?host=/run/pg" names a socket
    // folder this way. A pair with no '=' or with no key before it refuses the whole string.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return std::nullopt;
        options.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
    }
    return options;
}

} // namespace

std::optional<QMap<QString, QString>> ServerAddress::parseConninfo(const QString &conninfo)
{
    const QString text = conninfo.trimmed();
    // Only these two prefixes mark a URI; anything else, empty text too, goes to the pair reader.
    // parseUriConninfo counts on the "://" being there.
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://")))
        return parseUriConninfo(text);
    return parseKeywordConninfo(text);
}

// Tells ensureOpen whether it may do without verified TLS. In doubt the answer is false, as for a
// string that cannot be parsed, so doubt leads to the stricter setup.
bool ServerAddress::onlySockets() const
{
    // A blank host is excluded by hand, since onlySocketFolders would count it as the default
    // folder.
    if (conninfo.isEmpty())
        return !host.trimmed().isEmpty() && onlySocketFolders(host);
    const std::optional<QMap<QString, QString>> options = parseConninfo(conninfo);
    if (!options)
        return false;
    // What libpq takes from the environment when the string is silent; a service file could
    // say anything, so a service counts as TCP.
    const auto option = [&](const char *key, const char *variable) {
        const QString name = QString::fromLatin1(key);
        // A key given in the string wins even when its value is empty; the environment is asked
        // only when the key is absent.
        return options->contains(name) ? options->value(name) : qEnvironmentVariable(variable);
    };
    if (!option("service", "PGSERVICE").isEmpty())
        return false;
    // hostaddr makes libpq connect to that address whatever host says, so it means TCP.
    if (!option("hostaddr", "PGHOSTADDR").trimmed().isEmpty())
        return false;
    // With neither host nor PGHOST given the list is empty, which counts as the default socket
    // folder.
    return onlySocketFolders(option("host", "PGHOST"));
}

// Qt keeps connections in a process-wide table by name, so each backend takes a random name of its
// own. Nothing is opened here; the first call does that.
PostgresBackend::PostgresBackend(ServerAddress address)
    : m_address(std::move(address)), m_connectionName(QStringLiteral("ckpg-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

PostgresBackend::~PostgresBackend() { close(); }

QString PostgresBackend::installScript() { return QString::fromUtf8(kServerSql); }

// 24 bytes give 24 characters of 5 bits each, 120 bits in all. The alphabet has 32 characters, so
// byte & 31 picks each equally often: the 256 byte values divide evenly by 32.
QString PostgresBackend::randomPassword()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw CloudError(ErrorCode::InternalError, QStringLiteral("no random bytes"));
    QString out;
    for (const unsigned char byte : bytes)
        out.append(QLatin1Char(kAlphabet[byte & 31]));
    return out;
}

// Builds the text PostgreSQL stores for a SCRAM login, so the password itself need not be sent to
// the server. It holds the iteration count, salt, stored key and server key; a new salt makes the
// result differ from call to call for the same password.
QString PostgresBackend::scramVerifier(const QString &password)
{
    constexpr int kIterations = 4096;
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw CloudError(ErrorCode::InternalError, QStringLiteral("no random bytes"));
    const QByteArray secret = password.toUtf8();
    QByteArray salted(32, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), salt, sizeof salt, kIterations, EVP_sha256(), 32,
                          reinterpret_cast<unsigned char *>(salted.data()))
        != 1)
        throw CloudError(ErrorCode::InternalError, QStringLiteral("PBKDF2 failed"));
    // This label and "Server Key" below are fixed by the SCRAM standard; other text would give a
    // verifier that no client's proof matches.
    const QByteArray clientKey = hmacSha256(salted, "Client Key");
    // Only the hash of the client key goes into the verifier: the server can check a proof with it
    // but cannot make one.
    QByteArray storedKey(32, '\0');
    unsigned int length = 0;
    EVP_Digest(clientKey.constData(), size_t(clientKey.size()), reinterpret_cast<unsigned char *>(storedKey.data()),
               &length, EVP_sha256(), nullptr);
    const QByteArray serverKey = hmacSha256(salted, "Server Key");
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIterations)
        .arg(base64(QByteArray(reinterpret_cast<const char *>(salt), sizeof salt)), base64(storedKey), base64(serverKey));
}

void PostgresBackend::close()
{
    QObject::disconnect(m_notifications);
    if (QSqlDatabase::contains(m_connectionName)) {
        // The handle here is a temporary, gone before removeDatabase, which warns while a handle
        // is still in use; false keeps Qt from opening the connection just to close it.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
    m_broken = false;
}

// Called first by call, adminCall, install and watch. It returns with an open connection or throws
// with none left behind: a failure at any step removes the half-made connection, so the next call
// starts from nothing.
void PostgresBackend::ensureOpen()
{
    // A connection the driver saw end, or that a call found broken, is made anew.
    if (m_open && (m_broken || !QSqlDatabase::database(m_connectionName, false).isOpen()))
        close();
    if (m_open)
        return;
    // Qt ties a connection to the thread that makes it, so later calls must come from the same
    // thread.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("the PostgreSQL driver is missing"));
    }
    try {
        QStringList options;
        const bool local = m_address.onlySockets();
        if (!m_address.conninfo.isEmpty()) {
            if (m_address.conninfo.contains(QLatin1Char(';')))
                throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("a connection string holds a ';'"));
            const std::optional<QMap<QString, QString>> given = ServerAddress::parseConninfo(m_address.conninfo);
            if (!given)
                throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("the connection string cannot be read"));
            // Passed on as key = value pairs (libpq takes no URI with more options after it).
            for (auto it = given->cbegin(); it != given->cend(); ++it)
                options.append(it.key() + QLatin1Char('=') + conninfoValue(it.value()));
            // A server reached over TCP proves who it is: verified TLS, never less.
            const QString mode = given->contains(QStringLiteral("sslmode")) ? given->value(QStringLiteral("sslmode"))
                                                                           : qEnvironmentVariable("PGSSLMODE");
            // Over TCP, no mode at all gets verify-full added, verify-full passes as given, and a
            // weaker one such as require is refused, not raised silently. For sockets a given mode
            // is passed on unchanged.
            if (!local && mode.isEmpty())
                options.append(QStringLiteral("sslmode=verify-full"));
            else if (!local && mode != QLatin1String("verify-full"))
                throw CloudError(ErrorCode::NetworkFailure,
                                 QStringLiteral("a server reached over TCP needs sslmode=verify-full"));
        } else {
            options.append(QStringLiteral("host=") + conninfoValue(m_address.host));
            options.append(QStringLiteral("port=%1").arg(m_address.port));
            options.append(QStringLiteral("dbname=") + conninfoValue(m_address.database));
            options.append(QStringLiteral("user=") + conninfoValue(m_address.login));
            if (local) {
                // libpq runs no TLS over a Unix socket, so no CA file is asked for here.
                options.append(QStringLiteral("sslmode=disable"));
            } else {
                // Only a server whose certificate our CA signed for this very name, for every
                // host of a list (a socket folder among them ignores it).
                if (m_address.caFile.isEmpty() || !QFileInfo(m_address.caFile).isFile())
                    throw CloudError(ErrorCode::NetworkFailure, QStringLiteral("the server's CA file is missing"));
                options.append(QStringLiteral("sslmode=verify-full"));
                options.append(QStringLiteral("sslrootcert=") + conninfoValue(m_address.caFile));
            }
            // Counted in seconds for each host tried, so a list of hosts can take a multiple of
            // it.
            options.append(QStringLiteral("connect_timeout=10"));
            // A connection that silently went away is noticed within about a minute, not hours.
            options.append(QStringLiteral("keepalives=1"));
            // 30 seconds of silence and then 3 probes 10 seconds apart make about 60;
            // tcp_user_timeout sets the same 60000 ms for sent data that is not acknowledged.
            options.append(QStringLiteral("keepalives_idle=30"));
            options.append(QStringLiteral("keepalives_interval=10"));
            options.append(QStringLiteral("keepalives_count=3"));
            options.append(QStringLiteral("tcp_user_timeout=60000"));
            options.append(QStringLiteral("application_name=rovudova"));
        }
        // Handed over apart from the options. An empty one is not set, so a password in the
        // connection string or one libpq finds itself can apply.
        if (!m_address.password.isEmpty())
            db.setPassword(m_address.password);
        db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!db.open())
            throw connectionError(db.lastError());
        // Set before subscribe, which returns at once while m_open is false.
        m_open = true;
        subscribe();
    } catch (...) {
        db = QSqlDatabase(); // the handle let go first, or removing the connection warns it is in use
        close();
        throw;
    }
}

// Runs one ck_api function with one jsonb argument and returns the object it answers. Without a
// hook the single statement commits by itself, so a returned result means that the server has
// already stored the change.
QJsonObject PostgresBackend::call(const char *function, QJsonObject arguments)
{
    ensureOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const bool hooked = hasStatementHook();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const auto fail = [&](const QSqlError &error) { return failure(error, function); };
    // Tests stop a call between its statement and the commit: the call then runs inside an
    // explicit transaction, so a failure there shows that nothing of it stays.
    if (hooked && !q.exec(QStringLiteral("BEGIN")))
        throw fail(q.lastError());
    try {
        // The function name becomes part of the SQL text, so it has to be a literal, as it is in
        // each call below; what the caller supplies goes in the bound value.
        if (!q.prepare(QStringLiteral("SELECT ck_api.%1(?::jsonb)").arg(QLatin1String(function))))
            throw fail(q.lastError());
        q.addBindValue(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
        // A statement that ran but gave no row leaves no error, which failure() reads as a lost
        // connection.
        if (!q.exec() || !q.next())
            throw fail(q.lastError());
        // An answer that is not a JSON object becomes an empty one, and its fields then read as
        // empty text, 0 or false.
        const QJsonObject result = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
        q.finish();
        if (hooked) {
            // The count starts anew for each call, and the three steps give a hook three points to
            // stop at while the transaction is still open.
            resetStatementCount();
            for (int i = 0; i < 3; ++i)
                statementDone();
            QSqlQuery commit(db);
            if (!commit.exec(QStringLiteral("COMMIT")))
                throw fail(commit.lastError());
        }
        takeNotifications();
        return result;
    } catch (...) {
        // No rollback is tried over a connection that failure() marked broken; the server drops
        // the open transaction when the session ends.
        if (hooked && m_open && !m_broken) {
            QSqlQuery rollback(db);
            rollback.exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
}

// Statement errors of call and adminCall go through here because m_broken is set to true nowhere
// else; an error thrown past it could leave a dead connection in use.
CloudError PostgresBackend::failure(const QSqlError &error, const char *function)
{
    // A statement the driver would not even send (its connection closed under it) says nothing:
    // the connection is gone all the same.
    const bool connectionGone = !QSqlDatabase::database(m_connectionName, false).isOpen()
        || error.type() == QSqlError::NoError || error.type() == QSqlError::ConnectionError;
    CloudError e = connectionGone ? CloudError(ErrorCode::NetworkFailure, QString::fromLatin1(function)
                                                                              + QStringLiteral(": the connection is gone"))
                                  : queryError(error, function);
    // Made again at the next call, with back-off left to the caller's passes.
    if (e.code() == ErrorCode::NetworkFailure)
        m_broken = true;
    return e;
}

// For SQL of the ck_admin schema, with plain binds instead of one JSON argument. The answer has
// three forms: null when no row came, an object when the text parses as one, otherwise the text
// itself, as for the name createUser returns.
QJsonValue PostgresBackend::adminCall(const QString &sql, const QVariantList &binds)
{
    ensureOpen();
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(q.lastError(), "admin");
    for (const QVariant &bind : binds)
        q.addBindValue(bind);
    if (!q.exec())
        throw failure(q.lastError(), "admin");
    if (!q.next())
        return {};
    const QString text = q.value(0).toString();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isObject())
        return doc.object();
    return text;
}

void PostgresBackend::install()
{
    ensureOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Run by exec without prepare, because PostgreSQL prepares a single command at a time and this
    // is a whole script.
    QSqlQuery q(db);
    // One simple-protocol statement list in one transaction: all of it or nothing.
    if (!q.exec(QStringLiteral("BEGIN;\n") + installScript() + QStringLiteral("\nCOMMIT;"))) {
        // The script stopped inside its own BEGIN, and until the ROLLBACK the session would refuse
        // every further statement.
        const CloudError error = queryError(q.lastError(), "install");
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw error;
    }
}

// The ::text cast gives adminCall a value it can read as a string, whatever type the function
// returns.
void PostgresBackend::deleteLogin(const QString &login) { adminCall(QStringLiteral("SELECT ck_admin.delete_user(?)::text"), {login}); }

void PostgresBackend::setSetting(const QString &name, const QString &value)
{
    adminCall(QStringLiteral("SELECT ck_admin.set_setting(?, ?)::text"), {name, value});
}

QString PostgresBackend::bindDevice(const QString &device)
{
    return call("bind_device", {{QStringLiteral("device"), device}}).value(QStringLiteral("user")).toString();
}

void PostgresBackend::unbindDevice(const QString &device) { call("unbind_device", {{QStringLiteral("device"), device}}); }

// Listens on the channels the server names for the watched device. It can run repeatedly, for a
// new connection, from watch and after a device notification, so it first drops the old handler
// and channels; otherwise one notification would be reported several times.
void PostgresBackend::subscribe()
{
    if (m_watchedDevice.isEmpty() || !m_open)
        return;
    QSqlDriver *driver = QSqlDatabase::database(m_connectionName, false).driver();
    QObject::disconnect(m_notifications);
    m_notifications = QObject::connect(driver, &QSqlDriver::notification,
                                       [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &) {
                                           notified(name);
                                       });
    for (const QString &name : driver->subscribedToNotifications())
        driver->unsubscribeFromNotification(name);
    // The server names the device's channels by a key of its own and tells them to its login
    // alone: nobody else can listen there, or send.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    // Asked directly and not through call(), which would enter ensureOpen again while that may
    // still be opening this connection. A failed query is not thrown: status stays empty, no
    // channel is listened to, and the connection remains in use.
    q.prepare(QStringLiteral("SELECT ck_api.account_status(?::jsonb)"));
    q.addBindValue(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("device"), m_watchedDevice}}).toJson()));
    QJsonObject status;
    if (q.exec() && q.next())
        status = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
    q.finish();
    m_deviceChannel = status.value(QStringLiteral("deviceChannel")).toString();
    const QString channel = status.value(QStringLiteral("channel")).toString();
    for (const QString &name : {m_deviceChannel, channel})
        if (!name.isEmpty())
            driver->subscribeToNotification(name);
}

// A notification on the device channel can mean that the account channel is now another, so the
// channels are asked for again before the callback runs.
void PostgresBackend::notified(const QString &name)
{
    // Notifications carry nothing, and the server sends none for this device's own writes.
    if (name == m_deviceChannel)
        subscribe();
    if (m_changed)
        m_changed();
}

void PostgresBackend::takeNotifications()
{
    // A notification that arrived with a call's answer was read off the socket with it, so the
    // socket never signals it: the driver is asked to look.
    if (m_watchedDevice.isEmpty() || !m_open)
        return;
    QSqlDriver *driver = QSqlDatabase::database(m_connectionName, false).driver();
    // The slot is private to the driver and found by its name; where Qt has none of that name the
    // index is -1 and nothing happens. Queued, it runs from the event loop after the current call
    // has returned, so m_changed is not entered in the middle of one.
    const int slot = driver->metaObject()->indexOfMethod("_q_handleNotification()");
    if (slot >= 0)
        driver->metaObject()->method(slot).invoke(driver, Qt::QueuedConnection);
}

// The interval is not used, since the server sends notifications and nothing is polled.
void PostgresBackend::watch(const QString &device, std::chrono::milliseconds, std::function<void()> changed)
{
    // Both are stored before connecting: ensureOpen subscribes by itself on a new connection and
    // needs the device name. The subscribe below serves a connection that was already open.
    m_watchedDevice = device;
    m_changed = std::move(changed);
    try {
        ensureOpen();
        subscribe();
    } catch (const CloudError &error) {
        // Subscribed when the connection is made at the next call.
        qCDebug(lcSync) << "cloud server not reached for notifications:" << error.what();
    }
}

// The zone comes from the caller, not from this JSON, so the record keeps the zone name and owner
// it was asked with.
RecordPtr PostgresBackend::recordFrom(const QJsonObject &o, const ZoneID &zone) const
{
    const RecordID id{o.value(QStringLiteral("name")).toString(), zone};
    const QString type = o.value(QStringLiteral("type")).toString();
    const Fields plain = store::fieldsFromJson(o.value(QStringLiteral("plain")).toObject());
    const Fields encrypted = store::fieldsFromJson(o.value(QStringLiteral("encrypted")).toObject());
    const QString tag = o.value(QStringLiteral("tag")).toString();
    const RecordID modifiedBy = userRecordIDFor(o.value(QStringLiteral("by")).toString());
    // Name and type must both match to build a Share; acceptShare and shareMetadata cast the
    // result without a check on the strength of this.
    if (id.recordName == QLatin1String(kZoneWideShareRecordName) && type == QLatin1String(kShareRecordType)) {
        auto share = std::make_shared<Share>(zone);
        share->setFieldsFromServer(plain, encrypted);
        share->setSystemFields(tag, modifiedBy);
        QList<ParticipantPtr> participants;
        for (const QJsonValue &value : o.value(QStringLiteral("participants")).toArray()) {
            const QJsonObject p = value.toObject();
            UserIdentity identity;
            identity.userRecordID = userRecordIDFor(p.value(QStringLiteral("user")).toString());
            identity.givenName = p.value(QStringLiteral("given")).toString();
            identity.familyName = p.value(QStringLiteral("family")).toString();
            // contains keeps a missing address apart from an empty one: without the key the
            // optional stays unset.
            if (p.contains(QStringLiteral("email")))
                identity.emailAddress = p.value(QStringLiteral("email")).toString();
            if (p.contains(QStringLiteral("phone")))
                identity.phoneNumber = p.value(QStringLiteral("phone")).toString();
            auto participant = std::make_shared<Participant>(
                std::move(identity), ParticipantRole(p.value(QStringLiteral("role")).toInt()),
                ParticipantPermission(p.value(QStringLiteral("permission")).toInt()),
                ParticipantAcceptanceStatus(p.value(QStringLiteral("status")).toInt()));
            // The owner wraps a new zone key to everyone who stays when removing someone.
            participant->setAccountPublicKey(unbase64(p.value(QStringLiteral("publicKey"))));
            participants.append(std::move(participant));
        }
        // Without a token the share has no URL, rather than one that ends in nothing.
        std::optional<QUrl> url;
        const QString token = o.value(QStringLiteral("token")).toString();
        if (!token.isEmpty())
            url = QUrl(QStringLiteral("https://%1/share/%2").arg(shareHost(), token));
        share->setFromServer(std::move(participants), std::move(url));
        return share;
    }
    auto record = std::make_shared<Record>(type, id);
    record->setFieldsFromServer(plain, encrypted);
    record->setSystemFields(tag, modifiedBy);
    return record;
}

// Builds a new record from the copy in memory, so the answer needs only the tag and the modifying
// user. The caller's object is left as it was.
RecordPtr PostgresBackend::savedAsSent(const Record &sent, const QJsonObject &o) const
{
    // What the store would have answered in full: the sent fields, as stored, with its tag.
    auto record = std::make_shared<Record>(sent.recordType(), sent.recordID());
    record->setFieldsFromServer(sent.plainFields(), sent.encryptedFields());
    record->setSystemFields(o.value(QStringLiteral("tag")).toString(), userRecordIDFor(o.value(QStringLiteral("by")).toString()));
    return record;
}

AccountStatus PostgresBackend::accountStatus(const QString &device)
{
    return call("account_status", {{QStringLiteral("device"), device}}).value(QStringLiteral("available")).toBool()
        ? AccountStatus::Available
        : AccountStatus::NoAccount;
}

QString PostgresBackend::userRecordName(const QString &device)
{
    const QString user = call("account_status", {{QStringLiteral("device"), device}}).value(QStringLiteral("user")).toString();
    if (user.isEmpty())
        throw CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the device is not signed in"));
    return user;
}

// key may be null when the caller does not want it; otherwise it is filled before the record is
// built.
RecordPtr PostgresBackend::fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id, ZoneKeyWrap *key)
{
    const QJsonObject r = call("fetch_record", {{QStringLiteral("device"), device},
                                                {QStringLiteral("scope"), scopeName(scope)},
                                                {QStringLiteral("zone"), zoneJson(id.zoneID)},
                                                {QStringLiteral("name"), id.recordName}});
    if (key)
        *key = keyFrom(r.value(QStringLiteral("key")).toObject());
    return recordFrom(r.value(QStringLiteral("record")).toObject(), id.zoneID);
}

// Sends all saves and deletes in one call and sorts the answer by item. An exception concerns the
// whole call; refusals of single items come as errors inside the result.
ModifyRecordsResult PostgresBackend::modifyRecords(const QString &device, DatabaseScope scope,
                                                   const QList<RecordPtr> &saving, const QList<RecordID> &deleting,
                                                   SavePolicy policy, bool atomically)
{
    QJsonArray saves;
    for (const RecordPtr &record : saving)
        saves.append(recordToJson(*record));
    QJsonArray deletes;
    for (const RecordID &id : deleting)
        deletes.append(QJsonObject{{QStringLiteral("name"), id.recordName}, {QStringLiteral("zone"), zoneJson(id.zoneID)}});
    const QJsonObject r = call("modify_records", {{QStringLiteral("device"), device},
                                                  {QStringLiteral("scope"), scopeName(scope)},
                                                  {QStringLiteral("saving"), saves},
                                                  {QStringLiteral("deleting"), deletes},
                                                  {QStringLiteral("policy"), int(policy)},
                                                  {QStringLiteral("atomically"), atomically},
                                                  // A record stored as sent comes back as its tag alone.
                                                  {QStringLiteral("answer"), QStringLiteral("tags")}});
    ModifyRecordsResult result;
    const QJsonArray saveResults = r.value(QStringLiteral("saves")).toArray();
    const QJsonArray deleteResults = r.value(QStringLiteral("deletes")).toArray();
    // Answers are matched by position, so unequal counts would pin results to the wrong records.
    // The server has finished by now: this exception does not mean that nothing was stored.
    if (saveResults.size() != saving.size() || deleteResults.size() != deleting.size())
        throw CloudError(ErrorCode::InternalError, QStringLiteral("the server answered another number of items"));
    // An item has one of three forms: an error, perhaps with the server's record; "asSent",
    // rebuilt from memory; or a full record. A record ID that occurs twice in saving keeps the
    // later result, as insert replaces.
    for (int i = 0; i < saving.size(); ++i) {
        const RecordID id = saving[i]->recordID();
        const QJsonObject item = saveResults[i].toObject();
        if (item.contains(QStringLiteral("error")))
            result.saveResults.insert(id, itemError(item, [&](const QJsonObject &o) { return recordFrom(o, id.zoneID); }));
        else if (item.value(QStringLiteral("asSent")).toBool())
            result.saveResults.insert(id, savedAsSent(*saving[i], item.value(QStringLiteral("record")).toObject()));
        else
            result.saveResults.insert(id, recordFrom(item.value(QStringLiteral("record")).toObject(), id.zoneID));
    }
    for (int i = 0; i < deleting.size(); ++i) {
        const QJsonObject item = deleteResults[i].toObject();
        if (item.contains(QStringLiteral("error")))
            result.deleteResults.insert(deleting[i], itemError(item, {}));
        else
            result.deleteResults.insert(deleting[i], std::nullopt);
    }
    return result;
}

// ownerWraps gives the wrapped key to send with a saved zone; a zone with none is sent without
// "wrap" and is not refused here.
ModifyZonesResult PostgresBackend::modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                               const QList<ZoneID> &deleting, const QHash<ZoneID, QByteArray> &ownerWraps)
{
    QJsonArray saves;
    for (const ZoneID &zone : saving) {
        QJsonObject z = zoneJson(zone);
        const QByteArray wrap = ownerWraps.value(zone);
        if (!wrap.isEmpty())
            z.insert(QStringLiteral("wrap"), base64(wrap));
        saves.append(z);
    }
    QJsonArray deletes;
    for (const ZoneID &zone : deleting)
        deletes.append(zoneJson(zone));
    const QJsonObject r = call("modify_zones", {{QStringLiteral("device"), device},
                                                {QStringLiteral("scope"), scopeName(scope)},
                                                {QStringLiteral("saving"), saves},
                                                {QStringLiteral("deleting"), deletes}});
    ModifyZonesResult result;
    const QJsonArray saveResults = r.value(QStringLiteral("saves")).toArray();
    if (saveResults.size() != saving.size())
        throw CloudError(ErrorCode::InternalError, QStringLiteral("the server answered another number of zones"));
    for (int i = 0; i < saving.size(); ++i) {
        const QJsonObject item = saveResults[i].toObject();
        if (item.contains(QStringLiteral("error")))
            result.saveResults.insert(saving[i], itemError(item, {}));
        else
            result.saveResults.insert(saving[i], std::nullopt);
    }
    // Deletions have no answer of their own here: once call() has returned, each zone is entered
    // as done.
    for (const ZoneID &zone : deleting)
        result.deleteResults.insert(zone, std::nullopt);
    return result;
}

// Only zones in the answer get an entry, under the ID the answer gives, so a caller has to allow
// for a zone that is absent.
QHash<ZoneID, ZoneKeyWrap> PostgresBackend::zoneKeys(const QString &device, DatabaseScope scope, const QList<ZoneID> &zones)
{
    QJsonArray asked;
    for (const ZoneID &zone : zones)
        asked.append(zoneJson(zone));
    const QJsonObject r = call("zone_keys", {{QStringLiteral("device"), device},
                                             {QStringLiteral("scope"), scopeName(scope)},
                                             {QStringLiteral("zones"), asked}});
    QHash<ZoneID, ZoneKeyWrap> keys;
    for (const QJsonValue &value : r.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject o = value.toObject();
        keys.insert(zoneFrom(o.value(QStringLiteral("zone")).toObject()), keyFrom(o.value(QStringLiteral("key")).toObject()));
    }
    return keys;
}

ParticipantPtr PostgresBackend::lookUpParticipant(const QString &device, const QString &email, const QString &phone)
{
    const QJsonObject r = call("look_up_participant", {{QStringLiteral("device"), device},
                                                       {QStringLiteral("email"), email},
                                                       {QStringLiteral("phone"), phone}});
    UserIdentity identity;
    identity.userRecordID = userRecordIDFor(r.value(QStringLiteral("user")).toString());
    identity.givenName = r.value(QStringLiteral("given")).toString();
    identity.familyName = r.value(QStringLiteral("family")).toString();
    if (r.contains(QStringLiteral("email")))
        identity.emailAddress = r.value(QStringLiteral("email")).toString();
    if (r.contains(QStringLiteral("phone")))
        identity.phoneNumber = r.value(QStringLiteral("phone")).toString();
    // The lookup alone gives nobody a place in a share, hence Unknown for role, permission and
    // status. The public key comes along, so that a zone key can be wrapped to this person.
    auto participant = std::make_shared<Participant>(std::move(identity), ParticipantRole::Unknown,
                                                     ParticipantPermission::Unknown, ParticipantAcceptanceStatus::Unknown);
    participant->setAccountPublicKey(unbase64(r.value(QStringLiteral("publicKey"))));
    return participant;
}

ShareMetadata PostgresBackend::shareMetadata(const QString &device, const QString &token)
{
    const QJsonObject r = call("share_metadata", {{QStringLiteral("device"), device}, {QStringLiteral("token"), token}});
    ShareMetadata metadata;
    metadata.participantRole = ParticipantRole(r.value(QStringLiteral("role")).toInt());
    metadata.participantStatus = ParticipantAcceptanceStatus(r.value(QStringLiteral("status")).toInt());
    metadata.participantPermission = ParticipantPermission(r.value(QStringLiteral("permission")).toInt());
    // The link names the owner by real name, also to the owner.
    const ZoneID zone{r.value(QStringLiteral("zone")).toString(), r.value(QStringLiteral("owner")).toString()};
    metadata.share = std::static_pointer_cast<Share>(recordFrom(r.value(QStringLiteral("share")).toObject(), zone));
    return metadata;
}

SharePtr PostgresBackend::acceptShare(const QString &device, const QString &token)
{
    const QJsonObject r = call("accept_share", {{QStringLiteral("device"), device}, {QStringLiteral("token"), token}});
    const ZoneID zone{r.value(QStringLiteral("zone")).toString(), r.value(QStringLiteral("owner")).toString()};
    return std::static_pointer_cast<Share>(recordFrom(r.value(QStringLiteral("share")).toObject(), zone));
}

// Returns the key in the server's answer, which the caller can compare with the one it sent.
QByteArray PostgresBackend::publishAccountKey(const QString &device, const QByteArray &publicKey)
{
    return unbase64(call("publish_account_key", {{QStringLiteral("device"), device}, {QStringLiteral("key"), base64(publicKey)}})
                        .value(QStringLiteral("key")));
}

QByteArray PostgresBackend::accountPublicKey(const QString &device)
{
    return unbase64(call("account_info", {{QStringLiteral("device"), device}}).value(QStringLiteral("publicKey")));
}

UserInfo PostgresBackend::accountInfo(const QString &device)
{
    const QJsonObject r = call("account_info", {{QStringLiteral("device"), device}});
    UserInfo info;
    info.givenName = r.value(QStringLiteral("given")).toString();
    info.familyName = r.value(QStringLiteral("family")).toString();
    info.email = r.value(QStringLiteral("email")).toString();
    info.phone = r.value(QStringLiteral("phone")).toString();
    return info;
}

// The presence of the key decides, so a present but empty escrow would be returned as one;
// publishEscrow refuses to write such a value.
std::optional<KeyEscrow> PostgresBackend::escrow(const QString &device)
{
    const QJsonObject r = call("account_info", {{QStringLiteral("device"), device}});
    if (!r.contains(QStringLiteral("escrow")))
        return std::nullopt;
    return KeyEscrow{unbase64(r.value(QStringLiteral("escrow"))), r.value(QStringLiteral("escrowKeyID")).toString()};
}

void PostgresBackend::publishEscrow(const QString &device, const QByteArray &sealed, const QString &keyID)
{
    if (sealed.isEmpty())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("an empty escrow"));
    call("publish_escrow", {{QStringLiteral("device"), device},
                            {QStringLiteral("sealed"), base64(sealed)},
                            {QStringLiteral("keyID"), keyID}});
}

// Ignores both arguments and sends nothing: this backend does not bind a device by itself.
bool PostgresBackend::bindUnseenDevice(const QString &, const UserInfo &) { return false; }

// The token marks where an earlier answer ended; changeToken in the result is the one to pass next
// time, at once when moreComing is set.
DatabaseChanges PostgresBackend::databaseChanges(const QString &device, DatabaseScope scope, const QString &token)
{
    const QJsonObject r = call("database_changes", {{QStringLiteral("device"), device},
                                                    {QStringLiteral("scope"), scopeName(scope)},
                                                    {QStringLiteral("token"), token}});
    DatabaseChanges changes;
    for (const QJsonValue &z : r.value(QStringLiteral("modifications")).toArray())
        changes.modifications.append(zoneFrom(z.toObject()));
    for (const QJsonValue &z : r.value(QStringLiteral("deletions")).toArray())
        changes.deletions.append(zoneFrom(z.toObject()));
    changes.changeToken = r.value(QStringLiteral("token")).toString();
    changes.moreComing = r.value(QStringLiteral("more")).toBool();
    return changes;
}

// The zone's key comes with the changes, so the records can be opened without another call.
// Nothing is opened here: the records hold their values as the server sent them.
RecordZoneChanges PostgresBackend::recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                                     const QString &token)
{
    const QJsonObject r = call("record_zone_changes", {{QStringLiteral("device"), device},
                                                       {QStringLiteral("scope"), scopeName(scope)},
                                                       {QStringLiteral("zone"), zoneJson(zone)},
                                                       {QStringLiteral("token"), token}});
    RecordZoneChanges changes;
    for (const QJsonValue &value : r.value(QStringLiteral("modifications")).toArray())
        changes.modifications.append(recordFrom(value.toObject(), zone));
    for (const QJsonValue &value : r.value(QStringLiteral("deletions")).toArray()) {
        const QJsonObject o = value.toObject();
        changes.deletions.append({RecordID{o.value(QStringLiteral("name")).toString(), zone}, o.value(QStringLiteral("type")).toString()});
    }
    changes.changeToken = r.value(QStringLiteral("token")).toString();
    changes.moreComing = r.value(QStringLiteral("more")).toBool();
    changes.key = keyFrom(r.value(QStringLiteral("key")).toObject());
    changes.needsReseal = r.value(QStringLiteral("reseal")).toBool();
    return changes;
}

// limit is passed on for the server to apply. The key, when asked for, carries the earlier wraps
// too, which KeyRing::open needs for values sealed with an older version.
QList<RecordPtr> PostgresBackend::staleRecords(const QString &device, const ZoneID &zone, int limit, ZoneKeyWrap *key)
{
    const QJsonObject r = call("stale_records", {{QStringLiteral("device"), device},
                                                 {QStringLiteral("zone"), zoneJson(zone)},
                                                 {QStringLiteral("limit"), limit}});
    QList<RecordPtr> records;
    for (const QJsonValue &value : r.value(QStringLiteral("records")).toArray())
        records.append(recordFrom(value.toObject(), zone));
    if (key)
        *key = keyFrom(r.value(QStringLiteral("key")).toObject());
    return records;
}

// Sends the encrypted values without plain fields or changed keys, since a reseal alters no
// content. The tag goes along to show which state of the record was resealed, and keyVersion names
// the key. Returns how many the server wrote, which may be compared with the number sent.
int PostgresBackend::resealRecords(const QString &device, const ZoneID &zone, const QList<RecordPtr> &records)
{
    QJsonArray sealed;
    for (const RecordPtr &record : records) {
        QJsonObject o{{QStringLiteral("name"), record->recordID().recordName},
                      {QStringLiteral("encrypted"), store::fieldsToJson(record->encryptedFields())},
                      {QStringLiteral("keyVersion"), record->keyVersion()}};
        if (const std::optional<QString> tag = record->recordChangeTag())
            o.insert(QStringLiteral("tag"), *tag);
        sealed.append(o);
    }
    return call("reseal_records", {{QStringLiteral("device"), device},
                                   {QStringLiteral("zone"), zoneJson(zone)},
                                   {QStringLiteral("records"), sealed}})
        .value(QStringLiteral("written"))
        .toInt();
}

// No value and an empty table are different answers: the first comes when "readers" is missing or
// not an object, such as null, the second when it is an object without entries.
std::optional<QHash<QString, QByteArray>> PostgresBackend::dueKeyReaders(const QString &device, const ZoneID &zone)
{
    const QJsonValue readers =
        call("due_key_readers", {{QStringLiteral("device"), device}, {QStringLiteral("zone"), zoneJson(zone)}})
            .value(QStringLiteral("readers"));
    if (!readers.isObject())
        return std::nullopt;
    QHash<QString, QByteArray> keys;
    const QJsonObject o = readers.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.insert(it.key(), unbase64(it.value()));
    return keys;
}

// Only wraps are sent, one under each reader's name; the zone key itself is not an argument.
void PostgresBackend::rotateZoneKey(const QString &device, const ZoneID &zone, int version,
                                    const QHash<QString, QByteArray> &wraps)
{
    QJsonObject encoded;
    for (auto it = wraps.cbegin(); it != wraps.cend(); ++it)
        encoded.insert(it.key(), base64(it.value()));
    call("rotate_zone_key", {{QStringLiteral("device"), device},
                             {QStringLiteral("zone"), zoneJson(zone)},
                             {QStringLiteral("version"), version},
                             {QStringLiteral("wraps"), encoded}});
}

QString PostgresBackend::createUser(const UserInfo &user)
{
    const QString phone = store::normalizedPhone(user.phone);
    // Refuses a number that normalizes to nothing at all or to '+' signs alone: empty text has 0
    // of 0 and "+" has 1 of 1, while "+49" has 1 of 3 and passes. A blank input is allowed and
    // means no phone.
    if (!user.phone.trimmed().isEmpty() && phone.count(QLatin1Char('+')) == phone.size())
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("the phone number has no digits"));
    const QJsonObject info{{QStringLiteral("login"), user.login},
                           {QStringLiteral("verifier"), user.passwordVerifier},
                           {QStringLiteral("given"), user.givenName},
                           {QStringLiteral("family"), user.familyName},
                           {QStringLiteral("email"), store::normalizedEmail(user.email)},
                           {QStringLiteral("phone"), phone}};
    return adminCall(QStringLiteral("SELECT ck_admin.create_user(?::jsonb)"),
                     {QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact))})
        .toString();
}

void PostgresBackend::signIn(const QString &device, const QString &userName, const QString &label)
{
    // A null QString would be bound as SQL NULL, so a missing label is sent as empty text.
    adminCall(QStringLiteral("SELECT ck_admin.sign_in(?, ?, ?)::text"), {device, userName, label.isNull() ? QStringLiteral("") : label});
}

void PostgresBackend::signOut(const QString &device) { adminCall(QStringLiteral("SELECT ck_admin.sign_out(?)::text"), {device}); }

void PostgresBackend::deleteZone(const QString &userName, const QString &zoneName)
{
    adminCall(QStringLiteral("SELECT ck_admin.delete_zone(?, ?)::text"), {userName, zoneName});
}

// Fetches the whole store as one JSON object, so everything in it comes from a single statement.
// Sequence numbers are read with toInteger, which keeps 64 bits; toInt would turn one too large
// for an int into 0.
StoreDump PostgresBackend::dump()
{
    const QJsonObject r = adminCall(QStringLiteral("SELECT ck_admin.dump()"), {}).toObject();
    StoreDump d;
    d.seq = r.value(QStringLiteral("seq")).toInteger();
    for (const QJsonValue &value : r.value(QStringLiteral("users")).toArray()) {
        const QJsonObject u = value.toObject();
        d.users.append({u.value(QStringLiteral("name")).toString(), u.value(QStringLiteral("given")).toString(),
                        u.value(QStringLiteral("family")).toString(), u.value(QStringLiteral("email")).toString(),
                        u.value(QStringLiteral("phone")).toString()});
    }
    for (const QJsonValue &value : r.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject v = value.toObject();
        d.devices.append({v.value(QStringLiteral("device")).toString(), v.value(QStringLiteral("label")).toString(),
                          v.value(QStringLiteral("user")).toString()});
    }
    for (const QJsonValue &value : r.value(QStringLiteral("zones")).toArray()) {
        const QJsonObject z = value.toObject();
        StoreDump::Zone zone{z.value(QStringLiteral("owner")).toString(), z.value(QStringLiteral("name")).toString(),
                             z.value(QStringLiteral("deleted")).toBool(), z.value(QStringLiteral("seq")).toInteger(), {}};
        for (const QJsonValue &rv : z.value(QStringLiteral("records")).toArray()) {
            const QJsonObject rec = rv.toObject();
            zone.records.append({rec.value(QStringLiteral("name")).toString(), rec.value(QStringLiteral("type")).toString(),
                                 rec.value(QStringLiteral("tag")).toString(), rec.value(QStringLiteral("deleted")).toBool()});
        }
        zone.shared = z.value(QStringLiteral("shared")).toBool();
        // A missing title or a JSON null leaves shareTitle untouched, which keeps it apart from a
        // title that is empty text.
        if (z.value(QStringLiteral("title")).isString())
            zone.shareTitle = z.value(QStringLiteral("title")).toString();
        for (const QJsonValue &pv : z.value(QStringLiteral("participants")).toArray()) {
            const QJsonObject p = pv.toObject();
            zone.participants.append({p.value(QStringLiteral("user")).toString(), p.value(QStringLiteral("given")).toString(),
                                      p.value(QStringLiteral("family")).toString(),
                                      ParticipantRole(p.value(QStringLiteral("role")).toInt()),
                                      ParticipantPermission(p.value(QStringLiteral("permission")).toInt()),
                                      ParticipantAcceptanceStatus(p.value(QStringLiteral("status")).toInt())});
        }
        d.zones.append(std::move(zone));
    }
    return d;
}

} // namespace ck
