#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

// The values of the cloud database layer. The names follow the cloud service that cloud sync
// was designed against, so its operations map one to one onto ours.
namespace ck {

// The calling user as owner of its own zones and as modifier of its own edits.
inline constexpr char kCurrentUserDefaultName[] = "__defaultOwner__";
inline constexpr char kZoneWideShareRecordName[] = "cloudkit.zoneshare";
inline constexpr char kShareRecordType[] = "cloudkit.share";
// The zone that user record IDs live in.
inline constexpr char kDefaultZoneName[] = "_defaultZone";

class Record;
using RecordPtr = std::shared_ptr<Record>;

enum class ErrorCode {
    InternalError = 1,
    PartialFailure = 2,
    NetworkUnavailable = 3,
    NetworkFailure = 4,
    BadContainer = 5,
    ServiceUnavailable = 6,
    RequestRateLimited = 7,
    NotAuthenticated = 9,
    PermissionFailure = 10,
    UnknownItem = 11,
    InvalidArguments = 12,
    ServerRecordChanged = 14,
    ServerRejectedRequest = 15,
    OperationCancelled = 20,
    BatchRequestFailed = 22,
    ZoneBusy = 23,
    QuotaExceeded = 25,
    ZoneNotFound = 26,
    UserDeletedZone = 28,
    ParticipantMayNeedVerification = 33,
};

// Every failure of a call that reaches the store. Copyable: batch calls carry one per item.
class CloudError : public std::exception {
public:
    explicit CloudError(ErrorCode code, QString detail = {}, RecordPtr serverRecord = {});

    ErrorCode code() const { return m_code; }
    // Short, in the user's language, never a value.
    QString localizedDescription() const;
    // ServerRecordChanged only: the record as the server holds it.
    RecordPtr serverRecord() const { return m_serverRecord; }
    // Worth trying again later as it is.
    bool isTransient() const;
    // For logs: the code and what the store said (names and numbers, never a field value).
    const char *what() const noexcept override { return m_what.constData(); }

    static QString descriptionFor(ErrorCode code);

private:
    ErrorCode m_code;
    RecordPtr m_serverRecord;
    QByteArray m_what;
};

enum class AccountStatus { Available = 1, NoAccount = 3 };
enum class SavePolicy { IfServerRecordUnchanged = 0, ChangedKeys = 1 };

struct ZoneID {
    QString zoneName;
    QString ownerName = QString::fromLatin1(kCurrentUserDefaultName);

    friend bool operator==(const ZoneID &, const ZoneID &) = default;
    friend bool operator<(const ZoneID &a, const ZoneID &b)
    {
        return std::tie(a.ownerName, a.zoneName) < std::tie(b.ownerName, b.zoneName);
    }
};
size_t qHash(const ZoneID &zone, size_t seed = 0);

struct RecordID {
    QString recordName;
    ZoneID zoneID;

    friend bool operator==(const RecordID &, const RecordID &) = default;
    friend bool operator<(const RecordID &a, const RecordID &b)
    {
        return std::tie(a.zoneID, a.recordName) < std::tie(b.zoneID, b.recordName);
    }
};
size_t qHash(const RecordID &record, size_t seed = 0);

struct RecordZone {
    ZoneID zoneID;
    friend bool operator==(const RecordZone &, const RecordZone &) = default;
};

using FieldValue = std::variant<QString, QByteArray>;
using Fields = QMap<QString, FieldValue>;

// A record as the caller holds it: its identity, its system fields as the server last gave
// them, and its fields. Fields set since the record came from the server are remembered, so a
// ChangedKeys save writes those and leaves the others as the server holds them.
class Record {
public:
    Record(QString recordType, RecordID id);
    virtual ~Record();

    QString recordType() const { return m_type; }
    RecordID recordID() const { return m_id; }

    // None: never saved.
    std::optional<QString> recordChangeTag() const { return m_changeTag; }
    std::optional<RecordID> lastModifiedUserRecordID() const { return m_modifiedBy; }

    std::optional<FieldValue> value(const QString &key) const;
    void setValue(const QString &key, FieldValue value);
    std::optional<FieldValue> encryptedValue(const QString &key) const;
    void setEncryptedValue(const QString &key, FieldValue value);

    // ID, type, change tag and last modifier as JSON; never a field.
    QByteArray encodeSystemFields() const;
    // Null when the archive cannot be read.
    static RecordPtr fromSystemFields(const QByteArray &archive);

    // For the layer itself.
    const Fields &plainFields() const { return m_plain; }
    const Fields &encryptedFields() const { return m_encrypted; }
    const QSet<QString> &changedPlainKeys() const { return m_changedPlain; }
    const QSet<QString> &changedEncryptedKeys() const { return m_changedEncrypted; }
    void setSystemFields(std::optional<QString> changeTag, std::optional<RecordID> modifiedBy);
    void setFieldsFromServer(Fields plain, Fields encrypted);
    // A copy that the store may read on its own thread while the caller keeps the original.
    virtual RecordPtr clone() const;

private:
    QString m_type;
    RecordID m_id;
    std::optional<QString> m_changeTag;
    std::optional<RecordID> m_modifiedBy;
    Fields m_plain;
    Fields m_encrypted;
    QSet<QString> m_changedPlain;
    QSet<QString> m_changedEncrypted;
};

struct ModifyRecordsResult {
    QHash<RecordID, std::variant<RecordPtr, CloudError>> saveResults;
    QHash<RecordID, std::optional<CloudError>> deleteResults;
};

struct ModifyZonesResult {
    QHash<ZoneID, std::optional<CloudError>> saveResults;
    QHash<ZoneID, std::optional<CloudError>> deleteResults;
};

// One page of a database's zone changes since a token.
struct DatabaseChanges {
    QList<ZoneID> modifications;
    QList<ZoneID> deletions;
    QString changeToken; // where the next page, or the next fetch, starts
    bool moreComing = false;
};

// One page of a zone's record changes since a token.
struct RecordZoneChanges {
    QList<RecordPtr> modifications;
    QList<std::pair<RecordID, QString>> deletions; // ID and record type
    QString changeToken;
    bool moreComing = false;
};

// Which of the account's two databases a call is made in.
enum class DatabaseScope { Private, Shared };

// The record ID a user is known by.
RecordID userRecordIDFor(const QString &userName);

} // namespace ck
