#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>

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
// The host of share links: a reserved name that never resolves.
inline constexpr char kShareHost[] = "cloud.rovudova.invalid";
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
    // A record larger than the store accepts (CKError.limitExceeded).
    LimitExceeded = 27,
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
// Whether this device can open zone keys: its account secret's key against the published one.
enum class AccountKeyState { NonePublished, Matches, Mismatch, NoSecret };
// A user's cloud key sealed under a recovery code, with the key's fingerprint. The store keeps
// it for that user alone and never sees the code or the key.
struct KeyEscrow {
    QByteArray sealed;
    QString keyID;
};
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
    // Sealed for the store, or opened for the caller: the same keys, so changes stay as marked.
    void replaceEncryptedFields(Fields encrypted) { m_encrypted = std::move(encrypted); }
    // Some encrypted values came from the store but could not be opened, so they are missing here.
    bool hasUnopenedValues() const { return m_hasUnopened; }
    void setHasUnopenedValues(bool unopened) { m_hasUnopened = unopened; }
    // The version of the zone key its encrypted values were sealed with, for the store.
    int keyVersion() const { return m_keyVersion; }
    void setKeyVersion(int version) { m_keyVersion = version; }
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
    bool m_hasUnopened = false;
    int m_keyVersion = 1;
};

// Raw values as the cloud service's own.
enum class ParticipantRole { Unknown = 0, Owner = 1, PrivateUser = 3 };
enum class ParticipantPermission { Unknown = 0, None = 1, ReadOnly = 2, ReadWrite = 3 };
enum class ParticipantAcceptanceStatus { Unknown = 0, Pending = 1, Accepted = 2, Removed = 3 };

struct UserIdentity {
    std::optional<RecordID> userRecordID;
    QString givenName;
    QString familyName;
    // What the person was looked up by.
    std::optional<QString> emailAddress;
    std::optional<QString> phoneNumber;
};

class Participant;
using ParticipantPtr = std::shared_ptr<Participant>;

// A person in a share. It belongs to the share that lists it: editing it edits that share.
class Participant {
public:
    Participant(UserIdentity identity, ParticipantRole role, ParticipantPermission permission,
                ParticipantAcceptanceStatus status);

    ParticipantRole role() const { return m_role; }
    void setRole(ParticipantRole role) { m_role = role; }
    ParticipantPermission permission() const { return m_permission; }
    void setPermission(ParticipantPermission permission) { m_permission = permission; }
    ParticipantAcceptanceStatus acceptanceStatus() const { return m_status; }
    UserIdentity userIdentity() const { return m_identity; }

    // For the layer itself: the user as the caller names them (the placeholder for the caller),
    // and the account public key that a lookup found, for wrapping the zone key to them.
    QString userName() const { return m_identity.userRecordID ? m_identity.userRecordID->recordName : QString(); }
    QByteArray accountPublicKey() const { return m_publicKey; }
    void setAccountPublicKey(QByteArray key) { m_publicKey = std::move(key); }

private:
    UserIdentity m_identity;
    ParticipantRole m_role;
    ParticipantPermission m_permission;
    ParticipantAcceptanceStatus m_status;
    QByteArray m_publicKey;
};

class Share;
using SharePtr = std::shared_ptr<Share>;

inline constexpr char kShareTitleKey[] = "cloudkit.title";
inline constexpr char kShareTypeKey[] = "cloudkit.type";
inline constexpr char kShareThumbnailKey[] = "cloudkit.thumbnailImageData";

// The zone-wide share of a zone. Its title, type and thumbnail are fields of the record; its
// participants as fetched are remembered, so that a ChangedKeys save applies exactly the
// participants added and removed and the permissions changed since.
class Share final : public Record {
public:
    explicit Share(ZoneID zone);
    Share(const Share &other);
    Share &operator=(const Share &) = delete;

    std::optional<QString> title() const;
    void setTitle(QString title);
    std::optional<QString> shareType() const;
    void setShareType(QString type);
    std::optional<QByteArray> thumbnailImageData() const;
    void setThumbnailImageData(QByteArray data);
    ParticipantPermission publicPermission() const { return m_publicPermission; }
    void setPublicPermission(ParticipantPermission permission) { m_publicPermission = permission; }

    // The owner first, then the others in order of addition; removed ones are left out.
    QList<ParticipantPtr> participants() const { return m_participants; }
    // The caller's own participant; null when the caller is not listed.
    ParticipantPtr currentUserParticipant() const;
    // Set by the first save.
    std::optional<QUrl> url() const { return m_url; }
    void addParticipant(ParticipantPtr participant);
    void removeParticipant(const ParticipantPtr &participant);

    RecordPtr clone() const override;

    // For the layer itself.
    struct Fetched {
        ParticipantPermission permission;
    };
    // The participants as the server gave them, by user name; empty for a share never saved.
    const QHash<QString, Fetched> &fetchedParticipants() const { return m_fetched; }
    void setFromServer(QList<ParticipantPtr> participants, std::optional<QUrl> url);
    // Zone key wraps for the participants added since the fetch, by user name.
    const QHash<QString, QByteArray> &keyWraps() const { return m_keyWraps; }
    void setKeyWrap(const QString &userName, QByteArray wrap) { m_keyWraps.insert(userName, std::move(wrap)); }
    // The zone's earlier keys wrapped for an added participant, by version: they open what is
    // not sealed again under the newest key yet.
    const QHash<QString, QHash<int, QByteArray>> &earlierKeyWraps() const { return m_earlierWraps; }
    void setEarlierKeyWraps(const QString &userName, QHash<int, QByteArray> wraps)
    {
        m_earlierWraps.insert(userName, std::move(wraps));
    }
    // A save that removes participants carries a new zone key, wrapped for everyone who stays
    // (the owner as kCurrentUserDefaultName): what is written after it is sealed with a key the
    // removed never held.
    struct KeyRotation {
        int version = 0;
        QHash<QString, QByteArray> wraps;
    };
    const std::optional<KeyRotation> &keyRotation() const { return m_rotation; }
    void setKeyRotation(KeyRotation rotation) { m_rotation = std::move(rotation); }

private:
    QList<ParticipantPtr> m_participants;
    QHash<QString, Fetched> m_fetched;
    QHash<QString, QByteArray> m_keyWraps;
    QHash<QString, QHash<int, QByteArray>> m_earlierWraps;
    std::optional<KeyRotation> m_rotation;
    std::optional<QUrl> m_url;
    ParticipantPermission m_publicPermission = ParticipantPermission::None;
};

// What a share link tells the person who opens it.
struct ShareMetadata {
    SharePtr share;
    ParticipantRole participantRole = ParticipantRole::Unknown;
    ParticipantAcceptanceStatus participantStatus = ParticipantAcceptanceStatus::Unknown;
    ParticipantPermission participantPermission = ParticipantPermission::Unknown;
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

// The caller's key to a zone as the store keeps it: the zone key wrapped to the caller's
// account key (empty: none), and the owner's real name that the sealing binds values to.
struct ZoneKeyWrap {
    QString ownerName;
    QString readerName; // the caller's real name, which the wrap is bound to
    QByteArray wrap;    // of the newest key the caller holds
    int version = 1;    // that key's version
    // The caller's wraps of the zone's earlier keys, which open values not sealed again yet.
    QHash<int, QByteArray> earlier;
};

// One page of a zone's record changes since a token.
struct RecordZoneChanges {
    QList<RecordPtr> modifications;
    QList<std::pair<RecordID, QString>> deletions; // ID and record type
    QString changeToken;
    bool moreComing = false;
    // The zone's key does not open on this device: its encrypted values are left out, and a
    // fetch skips the zone, keeping its token, until the key arrives.
    bool zoneKeyMissing = false;
    ZoneKeyWrap key; // for the layer itself: read with the page
    // The last page of a zone the caller owns that needs key upkeep: a new key is due (someone
    // left it, or its sharing stopped), or some records are still sealed with an earlier key
    // than the newest. For the layer itself, which makes the key and seals them again.
    bool needsReseal = false;
};

// Which of the account's two databases a call is made in.
enum class DatabaseScope { Private, Shared };

// The record ID a user is known by.
RecordID userRecordIDFor(const QString &userName);

} // namespace ck
