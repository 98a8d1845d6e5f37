#pragma once

#include "Cloud/CloudTypes.h"
#include "Model/Team.h"
#include "Support/LocalizedError.h"
#include "Sync/TeamUpkeep.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class Clock;
class UserDefaults;
class VaultStore;

namespace ck {
class Container;
class Database;
} // namespace ck

// Every change to team vaults on the cloud: a team is a zone of the owner's private database
// with one zone-wide share; members reach it through their shared database. The service keeps
// no state of its own: each operation ends by storing or removing one team in the vault store.
// It also invites people into a team's share with a role, and forgets pending invitations
// whose time is up. Cloud errors pass through unchanged; the service's own failures are
// TeamService::Error. Main thread only.
class TeamService final : public QObject, public TeamUpkeep {
    Q_OBJECT
public:
    enum class TeamError { noShare, ownTeam, notFound, noAccount };

    class Error : public std::exception, public LocalizedError {
    public:
        explicit Error(TeamError error);
        TeamError error() const { return m_error; }
        // In the chosen language.
        QString localizedDescription() const override;
        const char *what() const noexcept override;

    private:
        TeamError m_error;
    };

    // The share type every team share carries.
    static constexpr QLatin1StringView teamShareType{"com.zureriziv.rovudova.team"};
    // The settings key of the invitation clock: invitation key → first seen, seconds since 1970.
    static constexpr QLatin1StringView pendingSeenKey{"pendingSeen"};
    static constexpr qint64 defaultInviteDays = 7;

    struct Collaborators {
        ck::Container &container;
        VaultStore &store;
        UserDefaults &defaults;
        const Clock &clock;
        // Fetches the shared database's changes now after joining the team of that key, whose
        // keys it brings are no news; never throws. None: nothing is fetched.
        std::function<QCoro::Task<>(const QString &joinedTeam)> fetchJoined = {};
        // Starts a sync of both databases without waiting for it.
        std::function<void()> requestSyncNow = {};
        // Shows a toast (text, symbol name); none: only logged.
        std::function<void(const QString &text, const QString &icon)> toast = {};
        // The PNG a new team share shows; none when it cannot be drawn.
        std::function<std::optional<QByteArray>()> thumbnail = {};
    };

    // The collaborators must outlive the service.
    explicit TeamService(Collaborators collaborators, QObject *parent = nullptr);
    ~TeamService() override;

    // Late wiring: cloud sync and the toaster exist after the service in some programs.
    void setFetchJoined(std::function<QCoro::Task<>(const QString &)> fetch) { m_c.fetchJoined = std::move(fetch); }
    void setRequestSyncNow(std::function<void()> request) { m_c.requestSyncNow = std::move(request); }
    void setToast(std::function<void(const QString &, const QString &)> toast) { m_c.toast = std::move(toast); }
    void setThumbnail(std::function<std::optional<QByteArray>()> thumbnail) { m_c.thumbnail = std::move(thumbnail); }

    // A share link of a team: the cloud layer's share host (or its www subdomain, in any case) and a path
    // that begins with "/share/" exactly. Scheme, query and fragment do not count.
    static bool isShareURL(const QUrl &url);
    // The host of the teams' share links ("https://HOST/share/…").
    static QLatin1StringView shareHost();
    // Title, share type, the thumbnail when the share has none (and `thumbnail` draws one),
    // no public access. Saves nothing.
    static void configureTeamShare(ck::Share &share, const QString &name,
                                   const std::function<std::optional<QByteArray>()> &thumbnail);
    void configureTeamShare(ck::Share &share, const QString &name) const;
    // Where the team lives: the private database for an owner, else the shared one.
    ck::Database &database(const Team &team) const;
    static ck::ZoneID zoneOf(const Team &team) { return ck::ZoneID{team.zoneName, team.ownerName}; }

    // Throws noAccount unless an account is signed in.
    QCoro::Task<> ensureAccount();
    QCoro::Task<Team> createTeam(QString name);
    QCoro::Task<Team> join(QUrl link);
    QCoro::Task<Team> accept(ck::ShareMetadata metadata);
    // An unknown key returns quietly.
    QCoro::Task<> refreshTeam(QString teamKey) override;
    QCoro::Task<> renameTeam(Team team, QString name);
    // The owner deletes the zone for everyone; a member leaves it.
    QCoro::Task<> deleteOrLeave(Team team);
    QCoro::Task<> leaveTeam(Team team);
    QCoro::Task<ck::SharePtr> fetchShare(Team team);
    QCoro::Task<ck::SharePtr> saveShare(ck::SharePtr share, Team team);

    // Invitations.
    // Looks the person up by e-mail (the trimmed contact holds "@") or phone number and adds
    // them as a manager (read-write) or member (read-only); any failure of the lookup is
    // notFound.
    QCoro::Task<ck::SharePtr> invite(QString contact, bool asManager, Team team);
    // The same on a share already at hand (the sharing dialog's): added and saved under
    // ChangedKeys; the saved share.
    QCoro::Task<ck::SharePtr> addInvitee(ck::SharePtr share, QString contact, bool asManager, Team team);
    // The team a share belongs to as far as the share tells: zone, owner, title.
    static Team teamOfShare(const ck::Share &share);
    // The share for the sharing dialog, configured; saved only when it lacked its type or
    // thumbnail.
    QCoro::Task<ck::SharePtr> prepareShare(Team team);
    // The sharing dialog saved the share: the team's name and rights as it tells, then a sync.
    void shareSaved(const ck::SharePtr &share, const Team &team);
    // Whole days left for a pending invitation; none when the team's invitations never
    // expire. The first computation records now as the first-seen time.
    std::optional<qint64> inviteDaysLeft(const Team &team, const ck::Participant &participant);
    QCoro::Task<ck::SharePtr> sweepExpiredInvites(Team team, ck::SharePtr share) override;

    // The invitation clock's key: the team's key, "|", then the user record name, else the
    // contact, else the shown name.
    QString pendingInviteKey(const Team &team, const ck::Participant &participant) const;
    // The stored clock: an empty one for anything but a dictionary of text to number; a time
    // that is not a finite number is left out (counts as never seen).
    static QHash<QString, double> readPendingSeen(const QVariant &stored);

private:
    // Deletes the team's zone in `database`, then forgets the team on this computer.
    QCoro::Task<> removeZone(ck::Database &database, Team team);
    QString languageCode() const;
    QHash<QString, double> pendingSeen() const;
    void writePendingSeen(const QHash<QString, double> &seen);
    void toast(const QString &text, const QString &icon);

    Collaborators m_c;
};
