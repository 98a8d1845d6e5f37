/*
 * Manages teams as cloud zones, each with one zone-wide share, and mirrors the outcome in the
 * local store. Most operations follow one path: fetch the share, change it, save it, and update
 * the store once the cloud has agreed, so a failed call leaves the local team as it was. The
 * service may be destroyed during any wait, so coroutines hold a guarded pointer and test it
 * before touching members again. Invitations that stay pending are timed by a clock kept in the
 * user defaults, which `inviteDaysLeft` starts and `sweepExpiredInvites` clears.
 */
#include "Sync/TeamService.h"

#include "Cloud/Container.h"
#include "Core/AppLanguage.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"
#include "Sync/EnsureAlive.h"
#include "Sync/ParticipantText.h"
#include "Vault/VaultStore.h"

#include <QPointer>
#include <QUuid>
#include <QVariantMap>

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// "team-" and a new UUID in lower case. Outside the coroutines: GCC 12 fails on
// QStringLiteral inside one.
ck::ZoneID newTeamZone()
{
    return ck::ZoneID{QStringLiteral("team-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()};
}

QString expiredIcon()
{
    return QStringLiteral("person.badge.clock");
}

void storeTeam(VaultStore &store, const Team &team)
{
    // The failure is logged and not thrown: the cloud side is already done by the time this is
    // called.
    if (!store.upsertTeam(team))
        qCWarning(lcSync) << "the team could not be stored";
}

// An owner can edit whatever the share says. Anyone else needs read-write permission as the
// share's current participant, and a share that lists no such participant gives no right to edit.
bool canEditFromShare(const Team &team, const ck::Share &share)
{
    if (team.isOwner)
        return true;
    const ck::ParticipantPtr me = share.currentUserParticipant();
    return me && me->permission() == ck::ParticipantPermission::ReadWrite;
}

// Throws a zone's own failure from a zone call's per-zone results.
void throwZoneFailure(const QHash<ck::ZoneID, std::optional<ck::CloudError>> &results, const ck::ZoneID &zone)
{
    if (const auto found = results.constFind(zone); found != results.cend() && found->has_value())
        throw **found;
}

// A call of a service destroyed while it waited ends here, as a cancelled one: nothing of the
// service may be touched any more.
void ensureAlive(const QPointer<TeamService> &self) { SyncCalls::ensureAlive(self, QStringLiteral("the team service")); }

} // namespace

TeamService::Error::Error(TeamError error) : m_error(error) {}

QString TeamService::Error::localizedDescription() const
{
    switch (m_error) {
    case TeamError::noShare: return Tr::tr("Không tải được thông tin chia sẻ của nhóm");
    case TeamError::ownTeam: return Tr::tr("Đây là nhóm của chính bạn");
    case TeamError::notFound: return Tr::tr("Không tìm thấy người này trên đám mây");
    case TeamError::noAccount: return Tr::tr("Cần đăng nhập đám mây để dùng kho nhóm");
    }
    return {};
}

// Fixed English text for logs, returned as literals so that nothing can throw here; the text meant
// for the user comes from `localizedDescription`.
const char *TeamService::Error::what() const noexcept
{
    switch (m_error) {
    case TeamError::noShare: return "team error: noShare";
    case TeamError::ownTeam: return "team error: ownTeam";
    case TeamError::notFound: return "team error: notFound";
    case TeamError::noAccount: return "team error: noAccount";
    }
    return "team error";
}

TeamService::TeamService(Collaborators collaborators, QObject *parent) : QObject(parent), m_c(std::move(collaborators)) {}

TeamService::~TeamService() = default;

QLatin1StringView TeamService::shareHost() { return QLatin1StringView{ck::kShareHost}; }

bool TeamService::isShareURL(const QUrl &url)
{
    // The host is lowered before comparing because host names ignore case, while the path is
    // compared as it is.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    const QLatin1StringView shareHost = TeamService::shareHost();
    if (host != shareHost && host != QLatin1String("www.") + shareHost)
        return false;
    // The closing slash is part of the test: "/share/abc" matches, "/shared/abc" and "/share" do
    // not.
    return url.path(QUrl::FullyEncoded).startsWith(QLatin1String("/share/"));
}

void TeamService::configureTeamShare(ck::Share &share, const QString &name,
                                     const std::function<std::optional<QByteArray>()> &thumbnail)
{
    share.setTitle(name);
    share.setShareType(QString(teamShareType));
    // A picture already in the share is kept, which also spares the drawing. When none can be made
    // the share goes on without one.
    if (!share.thumbnailImageData() && thumbnail) {
        if (const std::optional<QByteArray> png = thumbnail(); png && !png->isEmpty())
            share.setThumbnailImageData(*png);
    }
    share.setPublicPermission(ck::ParticipantPermission::None);
}

void TeamService::configureTeamShare(ck::Share &share, const QString &name) const
{
    configureTeamShare(share, name, m_c.thumbnail);
}

// A user's own teams live in the private database and joined ones in the shared database, so a
// wrong `isOwner` would send the call to the wrong place.
ck::Database &TeamService::database(const Team &team) const
{
    return team.isOwner ? m_c.container.privateCloudDatabase() : m_c.container.sharedCloudDatabase();
}

QCoro::Task<> TeamService::ensureAccount()
{
    const ck::AccountStatus status = co_await m_c.container.accountStatus();
    if (status != ck::AccountStatus::Available)
        throw Error(TeamError::noAccount);
}

QCoro::Task<Team> TeamService::createTeam(QString name)
{
    const QPointer<TeamService> self(this);
    // Checked before anything is created, so a user without an account gets `noAccount` and no
    // zone is left behind.
    co_await ensureAccount();
    ensureAlive(self);
    const ck::ZoneID zone = newTeamZone();
    const QList<ck::RecordZone> saving{ck::RecordZone{zone}};
    const ck::ModifyZonesResult zones = co_await m_c.container.privateCloudDatabase().modifyRecordZones(saving, {});
    // A call that returns normally can still carry a failure for this zone in its results; it has
    // to surface before a share is put into the zone.
    throwZoneFailure(zones.saveResults, zone);
    ensureAlive(self);

    // The share is a record inside the zone, so the zone must exist first.
    auto share = std::make_shared<ck::Share>(zone);
    configureTeamShare(*share, name);
    const QList<ck::RecordPtr> records{share};
    // A fresh zone's share save can only fail as a whole call, which throws.
    co_await m_c.container.privateCloudDatabase().modifyRecords(records, {}, ck::SavePolicy::IfServerRecordUnchanged, true);
    ensureAlive(self);

    Team team;
    team.zoneName = zone.zoneName;
    // The same placeholder that `teamOfShare` compares with to recognise the user's own team.
    team.ownerName = QString::fromLatin1(ck::kCurrentUserDefaultName);
    team.name = name;
    team.isOwner = true;
    team.canEdit = true;
    storeTeam(m_c.store, team);
    co_return team;
}

QCoro::Task<Team> TeamService::join(QUrl link)
{
    const QPointer<TeamService> self(this);
    co_await ensureAccount();
    ensureAlive(self);
    const ck::ShareMetadata metadata = co_await m_c.container.shareMetadata(link);
    ensureAlive(self);
    co_return co_await accept(metadata);
}

QCoro::Task<Team> TeamService::accept(ck::ShareMetadata metadata)
{
    // Both refusals come before the first wait, so nothing has been accepted in the cloud or
    // stored when they are thrown.
    if (metadata.participantRole == ck::ParticipantRole::Owner)
        throw Error(TeamError::ownTeam);
    if (!metadata.share)
        throw Error(TeamError::noShare);
    const QPointer<TeamService> self(this);
    // Someone who opens the link again has already accepted; the call is skipped, but the team is
    // still stored and fetched below.
    if (metadata.participantStatus != ck::ParticipantAcceptanceStatus::Accepted)
        co_await m_c.container.accept(metadata);
    ensureAlive(self);

    const ck::ZoneID zone = metadata.share->recordID().zoneID;
    Team team;
    team.zoneName = zone.zoneName;
    team.ownerName = zone.ownerName;
    // An empty title is a title.
    team.name = metadata.share->title().value_or(Tr::tr("Nhóm chung"));
    team.isOwner = false;
    team.canEdit = metadata.participantPermission == ck::ParticipantPermission::ReadWrite;
    storeTeam(m_c.store, team);
    // The team's keys arrive before the caller goes on.
    if (m_c.fetchJoined)
        co_await m_c.fetchJoined(team.id());
    // `team` is a local of the coroutine, so no further test of the service is needed after the
    // last wait.
    co_return team;
}

QCoro::Task<> TeamService::refreshTeam(QString teamKey)
{
    const std::optional<Team> local = m_c.store.queries().teamForKey(teamKey);
    if (!local)
        co_return;
    const QPointer<TeamService> self(this);
    const ck::SharePtr share = co_await fetchShare(*local);
    // A background refresh ends quietly here, where calls that must return a team throw through
    // `ensureAlive`.
    if (!self)
        co_return;
    // The team may have changed while the share was on its way; only name and rights are ours.
    Team team = m_c.store.queries().teamForKey(teamKey).value_or(*local);
    // A missing or empty title leaves the stored name alone, unlike in `accept`, where an empty
    // title is taken over.
    if (const std::optional<QString> title = share->title(); title && !title->isEmpty())
        team.name = *title;
    team.canEdit = canEditFromShare(team, *share);
    storeTeam(m_c.store, team);
}

QCoro::Task<> TeamService::renameTeam(Team team, QString name)
{
    const QPointer<TeamService> self(this);
    const ck::SharePtr share = co_await fetchShare(team);
    ensureAlive(self);
    share->setTitle(name);
    // The share is saved before the store is touched, so a refused rename keeps the old local
    // name.
    co_await saveShare(share, team);
    if (!self)
        co_return;
    team.name = name;
    storeTeam(m_c.store, team);
}

QCoro::Task<> TeamService::deleteOrLeave(Team team)
{
    if (!team.isOwner) {
        co_await leaveTeam(std::move(team));
        co_return;
    }
    // For everyone: the share and every key of the team go with the zone.
    co_await removeZone(m_c.container.privateCloudDatabase(), std::move(team));
}

QCoro::Task<> TeamService::leaveTeam(Team team)
{
    // In the shared database this ends only the user's own participation.
    co_await removeZone(m_c.container.sharedCloudDatabase(), std::move(team));
}

QCoro::Task<> TeamService::removeZone(ck::Database &database, Team team)
{
    const QPointer<TeamService> self(this);
    const ck::ZoneID zone = zoneOf(team);
    const QList<ck::ZoneID> deleting{zone};
    const ck::ModifyZonesResult result = co_await database.modifyRecordZones({}, deleting);
    // Throws when the zone could not be deleted, which keeps the local team and its keys in place
    // for another try.
    throwZoneFailure(result.deleteResults, zone);
    // Without tombstones: nothing is sent for the team's keys.
    if (self)
        m_c.store.removeTeam(team.id());
}

QCoro::Task<ck::SharePtr> TeamService::fetchShare(Team team)
{
    // The share has a fixed record name within its zone, so the team alone is enough to find it.
    const ck::RecordID id{QString::fromLatin1(ck::kZoneWideShareRecordName), zoneOf(team)};
    const ck::RecordPtr record = co_await database(team).record(id);
    // The cast gives null both for no record and for a record of another type, and both count as
    // `noShare`.
    ck::SharePtr share = std::dynamic_pointer_cast<ck::Share>(record);
    if (!share)
        throw Error(TeamError::noShare);
    co_return share;
}

QCoro::Task<ck::SharePtr> TeamService::saveShare(ck::SharePtr share, Team team)
{
    const QList<ck::RecordPtr> records{share};
    const ck::ModifyRecordsResult result = co_await database(team).modifyRecords(records, {}, ck::SavePolicy::ChangedKeys, true);
    // The call can succeed as a whole while this record fails, so its own result is read. An error
    // there is thrown; a missing result or a record that is not a share falls back to the share
    // passed in, so the caller never receives null for a valid share.
    const auto found = result.saveResults.constFind(share->recordID());
    if (found == result.saveResults.cend())
        co_return share;
    if (const ck::CloudError *error = std::get_if<ck::CloudError>(&*found))
        throw *error;
    if (ck::SharePtr saved = std::dynamic_pointer_cast<ck::Share>(std::get<ck::RecordPtr>(*found)))
        co_return saved;
    co_return share;
}

// Invitations

QCoro::Task<ck::SharePtr> TeamService::invite(QString contact, bool asManager, Team team)
{
    const QPointer<TeamService> self(this);
    ck::SharePtr share = co_await fetchShare(team);
    ensureAlive(self);
    co_return co_await addInvitee(std::move(share), std::move(contact), asManager, std::move(team));
}

QCoro::Task<ck::SharePtr> TeamService::addInvitee(ck::SharePtr share, QString contact, bool asManager, Team team)
{
    const QPointer<TeamService> self(this);
    const QString trimmed = contact.trimmed();
    ck::ParticipantPtr participant;
    try {
        // An "@" decides the kind of lookup; anything else is tried as a phone number.
        if (trimmed.contains(QLatin1Char('@')))
            participant = co_await m_c.container.shareParticipantForEmailAddress(trimmed);
        else
            participant = co_await m_c.container.shareParticipantForPhoneNumber(trimmed);
    } catch (const std::exception &error) {
        // A failed lookup and an unknown person end alike: the cause goes to the log,
        // `participant` stays null and the caller gets `notFound`.
        qCInfo(lcSync) << "participant lookup failed:" << error.what();
    }
    // Stands outside the try block, whose handler would otherwise take its exception for a failed
    // lookup and let the code go on with a dead service.
    ensureAlive(self);
    if (!participant)
        throw Error(TeamError::notFound);
    participant->setPermission(asManager ? ck::ParticipantPermission::ReadWrite : ck::ParticipantPermission::ReadOnly);
    participant->setRole(ck::ParticipantRole::PrivateUser);
    // Changes the caller's share object before the save, so a failed save leaves the person in it;
    // callers that show the share pass a clone.
    share->addParticipant(participant);
    co_return co_await saveShare(share, team);
}

Team TeamService::teamOfShare(const ck::Share &share)
{
    const ck::ZoneID zone = share.recordID().zoneID;
    Team team;
    team.zoneName = zone.zoneName;
    team.ownerName = zone.ownerName;
    team.name = share.title().value_or(QString());
    // Built from the share alone: ownership comes from the zone's owner name and editing follows
    // ownership, without looking at the participants' permissions. Fields not set here keep their
    // defaults.
    team.isOwner = zone.ownerName == QLatin1String(ck::kCurrentUserDefaultName);
    team.canEdit = team.isOwner;
    return team;
}

QCoro::Task<ck::SharePtr> TeamService::prepareShare(Team team)
{
    const QPointer<TeamService> self(this);
    co_await ensureAccount();
    ensureAlive(self);
    ck::SharePtr share = co_await fetchShare(team);
    ensureAlive(self);
    // Read before `configureTeamShare`, which fills in both fields and would make each share look
    // complete. A share with a type but no picture is therefore saved once more, while a complete
    // one is returned without a save, its title and public permission set just in memory.
    const bool complete = share->shareType().has_value() && share->thumbnailImageData().has_value();
    configureTeamShare(*share, team.name);
    if (complete)
        co_return share;
    co_return co_await saveShare(share, team);
}

void TeamService::shareSaved(const ck::SharePtr &share, const Team &team)
{
    if (!share)
        return;
    Team updated = team;
    if (const std::optional<QString> title = share->title(); title && !title->isEmpty())
        updated.name = *title;
    // Rights are worked out anew from the saved share, as the permission may have changed along
    // with it.
    updated.canEdit = canEditFromShare(team, *share);
    storeTeam(m_c.store, updated);
    // Queued so that the sync starts after the current call has unwound. The function is copied
    // into the lambda, and using the service as context drops the call if the service is destroyed
    // first.
    if (m_c.requestSyncNow)
        QMetaObject::invokeMethod(this, [request = m_c.requestSyncNow] { request(); }, Qt::QueuedConnection);
}

QString TeamService::languageCode() const
{
    return AppLanguages::code(AppLanguages::current(m_c.defaults));
}

QString TeamService::pendingInviteKey(const Team &team, const ck::Participant &participant) const
{
    const ck::UserIdentity identity = participant.userIdentity();
    QString who;
    // Takes the steadiest identity at hand: the user record, then the e-mail or phone number, then
    // the displayed name. The same function builds the key for looking up, storing and removing a
    // clock, so a change here would orphan the stored ones and restart those invitations.
    if (identity.userRecordID)
        who = identity.userRecordID->recordName;
    else if (const std::optional<QString> contact = ParticipantText::contact(identity))
        who = *contact;
    else
        who = ParticipantText::displayName(identity, languageCode());
    return team.id() + QLatin1Char('|') + who;
}

QHash<QString, double> TeamService::readPendingSeen(const QVariant &stored)
{
    QHash<QString, double> seen;
    if (stored.typeId() != QMetaType::QVariantMap)
        return seen;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int type = it.value().typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::LongLong
            || type == QMetaType::Int || type == QMetaType::ULongLong || type == QMetaType::UInt;
        // One value that is not a number discards the whole map, including entries read so far,
        // whereas a non-finite number drops just its own entry.
        if (!number)
            return {};
        const double value = it.value().toDouble();
        // Not a time at all: as if never seen, so the clock starts now.
        if (std::isfinite(value))
            seen.insert(it.key(), value);
    }
    return seen;
}

QHash<QString, double> TeamService::pendingSeen() const
{
    return readPendingSeen(m_c.defaults.value(QString(pendingSeenKey)));
}

void TeamService::writePendingSeen(const QHash<QString, double> &seen)
{
    QVariantMap map;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        map.insert(it.key(), it.value());
    // If writing fails the first sighting is not remembered, and the next look starts the clock
    // again.
    if (!m_c.defaults.setValue(QString(pendingSeenKey), map))
        qCWarning(lcSync) << "the invitation clock could not be written:" << m_c.defaults.lastError();
}

std::optional<qint64> TeamService::inviteDaysLeft(const Team &team, const ck::Participant &participant)
{
    // A lifetime below one day means that invitations do not expire, reported as none so that it
    // cannot be confused with 0 days left. An unset lifetime uses the default.
    if (team.inviteDays && *team.inviteDays < 1)
        return std::nullopt;
    QHash<QString, double> seen = pendingSeen();
    const QString key = pendingInviteKey(team, participant);
    const double now = double(m_c.clock.now().toMSecsSinceEpoch()) / 1000.0;
    double first = now;
    if (const auto found = seen.constFind(key); found != seen.cend()) {
        first = *found;
    } else {
        // Asking has a side effect: the first time an invitation is seen its clock starts and is
        // stored, so time counts from that sighting on this computer.
        seen.insert(key, now);
        writePendingSeen(seen);
    }
    const double lifetime = double(team.inviteDays.value_or(defaultInviteDays));
    // Rounded up, so a started day still counts. With 7 days and a first sighting 2.5 days ago, 7
    // - 2.5 = 4.5 gives 5; after 6.9 days it is still 1, and 0 comes just when all 7 have passed.
    const double left = std::ceil(lifetime - (now - first) / kSecondsPerDay);
    // Long-expired invitations come out negative and are held at 0, the value the sweep compares
    // with.
    return std::max<qint64>(0, qint64(left));
}

QCoro::Task<ck::SharePtr> TeamService::sweepExpiredInvites(Team team, ck::SharePtr share)
{
    // Members cannot sweep, and neither an unlimited lifetime nor a null share leaves anything to
    // do; the share goes back unchanged and nothing is saved.
    if (!team.isOwner || (team.inviteDays && *team.inviteDays < 1) || !share)
        co_return share;
    QList<ck::ParticipantPtr> expired;
    for (const ck::ParticipantPtr &participant : share->participants()) {
        // People who have accepted are never removed here, however long ago they were invited.
        if (participant->role() == ck::ParticipantRole::Owner
            || participant->acceptanceStatus() != ck::ParticipantAcceptanceStatus::Pending)
            continue;
        // This call also starts the clock of pending people not seen before, who then have their
        // full lifetime ahead.
        if (inviteDaysLeft(team, *participant) == 0)
            expired.append(participant);
    }
    if (expired.isEmpty())
        co_return share;

    QStringList keys;
    // Removal waits until the search is over, so the participant list is not changed while it is
    // being walked.
    for (const ck::ParticipantPtr &participant : std::as_const(expired)) {
        keys.append(pendingInviteKey(team, *participant));
        share->removeParticipant(participant);
    }
    const QPointer<TeamService> self(this);
    // The clocks are forgotten only once the removal is saved: a failed save keeps them, so
    // the invitations stay expired and the next sweep tries again.
    const ck::SharePtr saved = co_await saveShare(share, team);
    if (!self)
        co_return saved;
    // Read again after the wait, because other clocks may have been started meanwhile and writing
    // back an older map would lose them.
    QHash<QString, double> seen = pendingSeen();
    for (const QString &key : std::as_const(keys))
        seen.remove(key);
    writePendingSeen(seen);
    toast(Tr::count("Đã gỡ %n lời mời quá hạn của nhóm %@", nullptr, qlonglong(expired.size()), team.name),
          expiredIcon());
    co_return saved;
}

void TeamService::toast(const QString &text, const QString &icon)
{
    // Logged even when no toast function was given, so the message leaves a trace either way.
    qCInfo(lcSync).noquote() << "toast:" << text;
    if (m_c.toast)
        m_c.toast(text, icon);
}
