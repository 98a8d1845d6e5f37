/*
 * Implements the values that pass between callers and the store: errors, IDs, records and
 * zone-wide shares. A record keeps plain and encrypted fields in separate maps, each with its own
 * set of changed keys, which the setters fill and data from the server clears. A share is a record
 * that also lists participants and remembers the permissions they were fetched with, so later
 * edits can be told apart. System fields are archived without the fields: a record rebuilt from an
 * archive has its identity and tag but no values.
 */
#include "Cloud/CloudTypes.h"

#include "Support/Localization.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>

namespace ck {

CloudError::CloudError(ErrorCode code, QString detail, RecordPtr serverRecord)
    : m_code(code), m_serverRecord(std::move(serverRecord))
{
    // Built once and kept as bytes, because what() is noexcept and hands out a pointer that must
    // live as long as the error. Code 26 with detail "notes" gives "CKError 26: notes".
    m_what = "CKError " + QByteArray::number(int(code));
    if (!detail.isEmpty())
        m_what += ": " + detail.toUtf8();
}

bool CloudError::isTransient() const
{
    // A missing sign-in and a cancelled call count as transient, since the same request can
    // succeed later. A code not listed, including one added later, is taken as permanent.
    switch (m_code) {
    case ErrorCode::NetworkUnavailable:
    case ErrorCode::NetworkFailure:
    case ErrorCode::ServiceUnavailable:
    case ErrorCode::RequestRateLimited:
    case ErrorCode::NotAuthenticated:
    case ErrorCode::OperationCancelled:
    case ErrorCode::ZoneBusy:
        return true;
    default:
        return false;
    }
}

QString CloudError::localizedDescription() const { return descriptionFor(m_code); }

QString CloudError::descriptionFor(ErrorCode code)
{
    // There is no default label, so a compiler that checks enum switches can point out a code
    // without a text. The return after the switch covers a number cast to ErrorCode that matches
    // no enumerator.
    switch (code) {
    case ErrorCode::InternalError: return Tr::tr("Lỗi nội bộ của kho đám mây");
    case ErrorCode::PartialFailure: return Tr::tr("Một số mục không lưu được");
    case ErrorCode::NetworkUnavailable: return Tr::tr("Không có mạng");
    case ErrorCode::NetworkFailure: return Tr::tr("Lỗi kết nối mạng");
    case ErrorCode::BadContainer: return Tr::tr("Kho đám mây thuộc một phiên bản mới hơn của ứng dụng");
    case ErrorCode::ServiceUnavailable: return Tr::tr("Không mở được kho đám mây");
    case ErrorCode::RequestRateLimited: return Tr::tr("Quá nhiều yêu cầu, hãy thử lại sau");
    case ErrorCode::NotAuthenticated: return Tr::tr("Chưa đăng nhập tài khoản đám mây");
    case ErrorCode::PermissionFailure: return Tr::tr("Không có quyền thực hiện thao tác này");
    case ErrorCode::UnknownItem: return Tr::tr("Không tìm thấy mục này");
    case ErrorCode::InvalidArguments: return Tr::tr("Yêu cầu không hợp lệ");
    case ErrorCode::ServerRecordChanged: return Tr::tr("Bản ghi đã được thay đổi ở nơi khác");
    case ErrorCode::ServerRejectedRequest: return Tr::tr("Máy chủ từ chối yêu cầu");
    case ErrorCode::OperationCancelled: return Tr::tr("Thao tác đã bị huỷ");
    case ErrorCode::BatchRequestFailed: return Tr::tr("Cả lô bị từ chối vì có một mục lỗi");
    case ErrorCode::ZoneBusy: return Tr::tr("Kho đám mây đang bận, hãy thử lại");
    case ErrorCode::QuotaExceeded: return Tr::tr("Đã hết dung lượng đám mây");
    case ErrorCode::ZoneNotFound: return Tr::tr("Không tìm thấy vùng dữ liệu");
    case ErrorCode::LimitExceeded: return Tr::tr("Key quá lớn để đồng bộ (tối đa 64 KiB)");
    case ErrorCode::UserDeletedZone: return Tr::tr("Vùng dữ liệu đã bị người dùng xoá");
    case ErrorCode::ParticipantMayNeedVerification: return Tr::tr("Bạn chưa được mời vào nhóm chia sẻ này");
    }
    return Tr::tr("Lỗi nội bộ của kho đám mây");
}

// Hashes the same two members that operator== compares, so equal zones land in the same bucket.
size_t qHash(const ZoneID &zone, size_t seed) { return qHashMulti(seed, zone.zoneName, zone.ownerName); }

// The zone takes part through its own qHash, which keeps equal record names in different zones
// apart.
size_t qHash(const RecordID &record, size_t seed) { return qHashMulti(seed, record.recordName, record.zoneID); }

RecordID userRecordIDFor(const QString &userName)
{
    // The owner stays the placeholder for each user, so two user record IDs differ in the record
    // name alone.
    return RecordID{userName, ZoneID{QString::fromLatin1(kDefaultZoneName)}};
}

Record::Record(QString recordType, RecordID id) : m_type(std::move(recordType)), m_id(std::move(id)) {}

Record::~Record() = default;

std::optional<FieldValue> Record::value(const QString &key) const
{
    // A missing key gives none, while a stored empty value comes back as an empty value.
    const auto it = m_plain.constFind(key);
    return it == m_plain.cend() ? std::nullopt : std::optional<FieldValue>(*it);
}

void Record::setValue(const QString &key, FieldValue value)
{
    // The key is marked even when the new value equals the old one, so a ChangedKeys save still
    // includes it.
    m_plain.insert(key, std::move(value));
    m_changedPlain.insert(key);
}

std::optional<FieldValue> Record::encryptedValue(const QString &key) const
{
    const auto it = m_encrypted.constFind(key);
    return it == m_encrypted.cend() ? std::nullopt : std::optional<FieldValue>(*it);
}

void Record::setEncryptedValue(const QString &key, FieldValue value)
{
    // Plain and encrypted fields have separate maps and marks: the same key may stand in both, and
    // setting one leaves the other as it was.
    m_encrypted.insert(key, std::move(value));
    m_changedEncrypted.insert(key);
}

void Record::setSystemFields(std::optional<QString> changeTag, std::optional<RecordID> modifiedBy)
{
    // Both are overwritten together; passing none as the tag makes the record look never saved.
    m_changeTag = std::move(changeTag);
    m_modifiedBy = std::move(modifiedBy);
}

void Record::setFieldsFromServer(Fields plain, Fields encrypted)
{
    // Both maps are replaced whole, so local edits not yet saved are dropped along with their
    // marks. The key version and the unopened flag are separate and stay as they were.
    m_plain = std::move(plain);
    m_encrypted = std::move(encrypted);
    m_changedPlain.clear();
    m_changedEncrypted.clear();
}

RecordPtr Record::clone() const { return std::make_shared<Record>(*this); }

Participant::Participant(UserIdentity identity, ParticipantRole role, ParticipantPermission permission,
                         ParticipantAcceptanceStatus status)
    : m_identity(std::move(identity)), m_role(role), m_permission(permission), m_status(status)
{
}

// Type and record name are fixed, so the zone alone determines the ID and a zone has a single
// zone-wide share.
Share::Share(ZoneID zone)
    : Record(QString::fromLatin1(kShareRecordType), RecordID{QString::fromLatin1(kZoneWideShareRecordName), std::move(zone)})
{
}

// Participants are reference objects: a copy gets its own, so edits to one share never reach another.
Share::Share(const Share &other)
    : Record(other), m_fetched(other.m_fetched), m_keyWraps(other.m_keyWraps), m_earlierWraps(other.m_earlierWraps),
      m_rotation(other.m_rotation), m_url(other.m_url),
      m_publicPermission(other.m_publicPermission)
{
    // The copies are new objects, so a participant pointer taken from the original no longer
    // matches here by address, only by user name.
    for (const ParticipantPtr &p : other.m_participants)
        m_participants.append(std::make_shared<Participant>(*p));
}

// Needed because Record::clone would copy just the Record part and lose the participants and key
// wraps.
RecordPtr Share::clone() const { return std::make_shared<Share>(*this); }

namespace {
std::optional<QString> textField(const Record &record, const char *key)
{
    // A field that holds bytes instead of text reads as none rather than being converted.
    const std::optional<FieldValue> value = record.value(QString::fromLatin1(key));
    if (const QString *text = value ? std::get_if<QString>(&*value) : nullptr)
        return *text;
    return std::nullopt;
}
} // namespace

std::optional<QString> Share::title() const { return textField(*this, kShareTitleKey); }
void Share::setTitle(QString title) { setValue(QString::fromLatin1(kShareTitleKey), std::move(title)); }
std::optional<QString> Share::shareType() const { return textField(*this, kShareTypeKey); }
void Share::setShareType(QString type) { setValue(QString::fromLatin1(kShareTypeKey), std::move(type)); }

std::optional<QByteArray> Share::thumbnailImageData() const
{
    const std::optional<FieldValue> value = this->value(QString::fromLatin1(kShareThumbnailKey));
    if (const QByteArray *data = value ? std::get_if<QByteArray>(&*value) : nullptr)
        return *data;
    return std::nullopt;
}

void Share::setThumbnailImageData(QByteArray data) { setValue(QString::fromLatin1(kShareThumbnailKey), std::move(data)); }

ParticipantPtr Share::currentUserParticipant() const
{
    // Finds the caller by the placeholder name; an entry that lists the caller under their real
    // name does not match.
    for (const ParticipantPtr &p : m_participants)
        if (p->userName() == QLatin1String(kCurrentUserDefaultName))
            return p;
    return nullptr;
}

void Share::addParticipant(ParticipantPtr participant)
{
    if (!participant)
        return;
    // One entry per person: adding someone listed again replaces the entry (and its permission).
    for (qsizetype i = 0; i < m_participants.size(); ++i) {
        // The same object is already listed, and edits made through the pointer are already in
        // effect.
        if (m_participants[i] == participant)
            return;
        // Participants without a record ID all have an empty user name, so empty names are not
        // compared; otherwise one such person would replace another.
        if (!participant->userName().isEmpty() && m_participants[i]->userName() == participant->userName()) {
            // Replaced in place, so the order of the list stays the same.
            m_participants[i] = std::move(participant);
            return;
        }
    }
    m_participants.append(std::move(participant));
}

void Share::removeParticipant(const ParticipantPtr &participant)
{
    if (!participant)
        return;
    // m_fetched is left alone on purpose of the comparison: a name still in it but gone from
    // m_participants is what marks a participant as removed since the fetch.
    m_participants.removeIf([&](const ParticipantPtr &p) {
        return p == participant || (!participant->userName().isEmpty() && p->userName() == participant->userName());
    });
}

void Share::setFromServer(QList<ParticipantPtr> participants, std::optional<QUrl> url)
{
    m_participants = std::move(participants);
    m_url = std::move(url);
    m_keyWraps.clear();
    m_fetched.clear();
    // The permission is copied out because the participant object is edited in place. Fetched as
    // ReadOnly and then set to ReadWrite, it still stands here as ReadOnly, and the difference
    // shows the change.
    for (const ParticipantPtr &p : m_participants)
        m_fetched.insert(p->userName(), Fetched{p->permission()});
}

namespace {

QJsonObject encodeRecordID(const RecordID &id)
{
    return QJsonObject{{QStringLiteral("recordName"), id.recordName},
                       {QStringLiteral("zoneName"), id.zoneID.zoneName},
                       {QStringLiteral("ownerName"), id.zoneID.ownerName}};
}

std::optional<RecordID> decodeRecordID(const QJsonValue &value)
{
    // A value that is no object turns into an empty one, so the string checks below reject it
    // along with missing, wrongly typed and empty parts.
    const QJsonObject o = value.toObject();
    const QJsonValue name = o.value(QStringLiteral("recordName"));
    const QJsonValue zone = o.value(QStringLiteral("zoneName"));
    const QJsonValue owner = o.value(QStringLiteral("ownerName"));
    if (!name.isString() || !zone.isString() || !owner.isString() || name.toString().isEmpty()
        || zone.toString().isEmpty() || owner.toString().isEmpty())
        return std::nullopt;
    return RecordID{name.toString(), ZoneID{zone.toString(), owner.toString()}};
}

// Archives with another version number are refused, so raising this makes the ones already stored
// unreadable unless fromSystemFields learns to accept them.
constexpr int kSystemFieldsVersion = 1;

} // namespace

QByteArray Record::encodeSystemFields() const
{
    QJsonObject o{{QStringLiteral("version"), kSystemFieldsVersion},
                  {QStringLiteral("recordID"), encodeRecordID(m_id)},
                  {QStringLiteral("recordType"), m_type}};
    // Left out when there is none, so a record never saved is still without a tag after a round
    // trip.
    if (m_changeTag)
        o.insert(QStringLiteral("changeTag"), *m_changeTag);
    if (m_modifiedBy)
        o.insert(QStringLiteral("lastModifiedUserRecordID"), encodeRecordID(*m_modifiedBy));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

RecordPtr Record::fromSystemFields(const QByteArray &archive)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(archive, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject o = document.object();
    // The fallback of -1 makes a missing or non-numeric version fail like a wrong one.
    if (o.value(QStringLiteral("version")).toInt(-1) != kSystemFieldsVersion)
        return nullptr;
    const std::optional<RecordID> id = decodeRecordID(o.value(QStringLiteral("recordID")));
    const QJsonValue type = o.value(QStringLiteral("recordType"));
    if (!id || !type.isString() || type.toString().isEmpty())
        return nullptr;
    std::optional<QString> tag;
    // An absent tag is fine, but one that is present and not a string, JSON null included, refuses
    // the whole archive instead of passing for a record never saved.
    if (const QJsonValue t = o.value(QStringLiteral("changeTag")); !t.isUndefined()) {
        if (!t.isString())
            return nullptr;
        tag = t.toString();
    }
    std::optional<RecordID> modifiedBy;
    if (const QJsonValue m = o.value(QStringLiteral("lastModifiedUserRecordID")); !m.isUndefined()) {
        modifiedBy = decodeRecordID(m);
        if (!modifiedBy)
            return nullptr;
    }
    // The result is a plain Record even when the archive came from a Share, and it starts with no
    // fields and no change marks.
    auto record = std::make_shared<Record>(type.toString(), *id);
    record->setSystemFields(tag, modifiedBy);
    return record;
}

} // namespace ck
