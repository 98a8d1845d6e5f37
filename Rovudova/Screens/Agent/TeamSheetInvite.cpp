// The invitation section of the team sheet: the sharing dialog, the invitation lifetime, the
// invitation by contact and what is sent afterwards.
#include "Screens/Agent/TeamSheetModel.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Screens/Agent/TeamInvitation.h"
#include "Screens/Agent/TeamText.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamSheetOperations.h"
#include "Vault/VaultStore.h"

#include <algorithm>
#include <limits>

namespace {

QVariantMap option(const QVariant &value, const QString &title, const QString &icon)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}};
}

} // namespace

// A missing team, or one without a lifetime of its own, takes the default. A stored 7 gives 7, a
// stored -3 gives 0, and a value beyond the range of int is cut to its maximum before the cast.
int TeamSheetModel::inviteDays() const
{
    const std::optional<Team> t = team();
    const qint64 days = t ? t->inviteDays.value_or(TeamSheetOperations::defaultInviteDays)
                           : TeamSheetOperations::defaultInviteDays;
    // Below 1 means never, which the picker offers as 0.
    return days < 1 ? 0 : int(std::min<qint64>(days, std::numeric_limits<int>::max()));
}

QVariantList TeamSheetModel::inviteDaysOptions() const
{
    // The 0 of the last option is the same "no limit" value that inviteDays() returns and
    // setInviteDays() stores.
    return {option(1, Tr::tr("1 ngày"), {}), option(7, Tr::tr("7 ngày"), {}), option(30, Tr::tr("30 ngày"), {}),
            option(0, Tr::tr("không hạn"), QStringLiteral("infinity"))};
}

QVariantList TeamSheetModel::inviteRoleOptions() const
{
    return {option(QStringLiteral("member"), Tr::tr("Thành viên"), QStringLiteral("eye")),
            option(QStringLiteral("manager"), Tr::tr("Quản lý"), QStringLiteral("pencil"))};
}

void TeamSheetModel::setContact(const QString &contact)
{
    // The same text emits nothing, so a field bound in both directions settles after one round.
    if (contact == m_contact)
        return;
    m_contact = contact;
    Q_EMIT changed();
}

void TeamSheetModel::setInviteRole(InviteRole role)
{
    if (role == m_inviteRole)
        return;
    m_inviteRole = role;
    Q_EMIT changed();
}

QString TeamSheetModel::inviteRoleName() const
{
    return m_inviteRole == InviteRole::manager ? QStringLiteral("manager") : QStringLiteral("member");
}

void TeamSheetModel::setInviteRoleName(const QString &role)
{
    // Any name other than "manager" selects member, so an unknown value ends at the role with
    // fewer rights.
    setInviteRole(role == QLatin1String("manager") ? InviteRole::manager : InviteRole::member);
}

bool TeamSheetModel::canInvite() const
{
    return !m_inviting && bool(m_share) && TeamText::trimSpacesAndTabs(m_contact).size() >= 5;
}

QString TeamSheetModel::roleLine() const
{
    return m_inviteRole == InviteRole::manager ? Tr::tr("Quản lý: thêm, sửa, rotate key của nhóm")
                                               : Tr::tr("Thành viên: chỉ xem & dùng key của nhóm");
}

// Describes the last successful invitation from what was stored with it. The role must come from
// there and not from the picker, which inviteTask() sets back to member once an invitation is
// saved.
QVariantMap TeamSheetModel::lastInviteMap() const
{
    if (!m_lastInvite)
        return {};
    const QString &contact = m_lastInvite->contact;
    const bool manager = m_lastInvite->role == InviteRole::manager;
    return {{QStringLiteral("contact"), contact},
            {QStringLiteral("link"), m_lastInvite->link.toString(QUrl::FullyEncoded)},
            {QStringLiteral("role"), manager ? QStringLiteral("manager") : QStringLiteral("member")},
            {QStringLiteral("label"), manager ? Tr::text("Đã thêm %@ · Quản lý", contact)
                                              : Tr::text("Đã thêm %@ · Thành viên", contact)},
            {QStringLiteral("note"), Tr::text("Đám mây không tự gửi thư. Bạn gửi link cho %@ bằng Mail / tin nhắn, chỉ "
                                              "tài khoản đó mở được.",
                                              contact)}};
}

void TeamSheetModel::openShareSheet()
{
    const std::optional<Team> t = team();
    if (m_preparingShare || !t)
        return;
    // Set before the task starts, so a second click meets the guard above until the task clears
    // the flag.
    m_preparingShare = true;
    m_error = {};
    Q_EMIT changed();
    Async::start(openShareSheetTask(*t));
}

QCoro::Task<> TeamSheetModel::openShareSheetTask(Team team)
{
    // The sheet can be destroyed while the task waits. `self` then turns null, and no member may
    // be touched after a co_await before it is checked; `teams` is a local reference, so using it
    // does not go through the model.
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    TeamShare prepared;
    CloudFailure failure;
    try {
        prepared = co_await teams.prepareShare(team);
    } catch (...) {
        // A throw leaves `prepared` empty, and that emptiness is what the code below takes as
        // failure.
        failure = CloudFailure::current();
    }
    // The preparation is done; a dialog for a sheet that went would be asked of no one.
    if (!self)
        co_return;
    m_preparingShare = false;
    if (!prepared) {
        m_error = failure;
        Q_EMIT changed();
        co_return;
    }
    setShare(prepared);
    Q_EMIT changed();
    // The dialog may report a save after the sheet has closed. The sheet's own share is then
    // skipped, but the operations still learn of the save, which is why `teams` and `team` are
    // captured apart from `self`.
    auto onSaved = [self, &teams, team](TeamShare saved) {
        if (self)
            self->setShare(saved);
        teams.shareSaved(saved, team);
    };
    if (!teams.presentShare(prepared, std::move(onSaved)))
        qCWarning(lcUi) << "no sharing dialog to present a team's share in";
}

void TeamSheetModel::shareSaved(const TeamShare &share, const Team &team)
{
    setShare(share);
    m_s.teams.shareSaved(share, team);
}

void TeamSheetModel::setInviteDays(int days)
{
    std::optional<Team> t = team();
    if (!t)
        return;
    // Changes a copy and writes the whole team back. Storing 0 is not the same as storing nothing:
    // 0 reads as no limit, a missing value as the default. No signal is sent here, as refresh() is
    // connected to the store's teamsChanged.
    t->inviteDays = days;
    m_s.store.upsertTeam(*t);
}

void TeamSheetModel::invite()
{
    const QString contact = TeamText::trimSpacesAndTabs(m_contact);
    const std::optional<Team> t = team();
    if (contact.isEmpty() || m_inviting || !t)
        return;
    // Raised before the call is queued, so a second request made before the event loop gets to the
    // first one is turned away.
    m_inviting = true;
    m_error = {};
    Q_EMIT changed();
    // Started from the event loop: its answer never lands inside this call, however fast the
    // store gives it (a store call that ended before it is awaited resumes at once). The role
    // is the one picked now.
    QMetaObject::invokeMethod(
        this, [this, contact, team = *t, role = m_inviteRole] { Async::start(inviteTask(contact, team, role)); },
        Qt::QueuedConnection);
}

// The arguments are taken by value because the coroutine keeps using them after it suspends, when
// the caller's variables are gone. `role` is the one picked at the click, whatever the picker
// shows by the time the answer comes.
QCoro::Task<> TeamSheetModel::inviteTask(QString contact, Team team, InviteRole role)
{
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    TeamShare saved;
    CloudFailure failure;
    try {
        saved = co_await teams.invite(contact, role == InviteRole::manager, team);
    } catch (...) {
        failure = CloudFailure::current();
    }
    if (!self)
        co_return;
    m_inviting = false;
    if (!saved) {
        m_error = failure;
        Q_EMIT changed();
        co_return;
    }
    // The invitation is kept for sending only when the saved share has a link to send.
    if (const std::optional<QUrl> link = saved.url())
        m_lastInvite = LastInvite{contact, *link, role};
    // The form is emptied only on success, so after a failure the typed contact is still there for
    // another try. setShare() stays silent when the share is equal to the old one, so the signal
    // after it is needed to show the emptied form.
    m_contact.clear();
    m_inviteRole = InviteRole::member;
    setShare(saved);
    Q_EMIT changed();
}

void TeamSheetModel::send(Composer::Message message)
{
    // The composer is optional. Without one the text goes straight to the clipboard, the same end
    // as when the composer could not open a program.
    if (m_s.composer) {
        Async::start(TeamInvitation::send(*m_s.composer, std::move(message), m_s.clipboard, m_s.toaster));
        return;
    }
    TeamInvitation::copyInstead(message.body, m_s.clipboard, m_s.toaster);
}

void TeamSheetModel::sendMail()
{
    // The title is read at this moment, so a team renamed since the invitation is named by its new
    // name.
    if (m_lastInvite)
        send(TeamInvitation::mail(m_lastInvite->contact, title(), m_lastInvite->link));
}

void TeamSheetModel::sendMessage()
{
    if (m_lastInvite)
        send(TeamInvitation::textMessage(m_lastInvite->contact, title(), m_lastInvite->link));
}

void TeamSheetModel::copyInviteLink()
{
    if (m_lastInvite)
        m_s.clipboard.copyPlain(m_lastInvite->link.toString(QUrl::FullyEncoded));
}

QVariantMap TeamSheetModel::inviteTestState() const
{
    return {{QStringLiteral("canOpenShareSheet"), canOpenShareSheet()},
            {QStringLiteral("preparingShare"), m_preparingShare},
            {QStringLiteral("inviteDays"), inviteDays()},
            {QStringLiteral("form"), m_showManualInvite},
            {QStringLiteral("contact"), m_contact},
            {QStringLiteral("role"), inviteRoleName()},
            {QStringLiteral("roleLine"), roleLine()},
            {QStringLiteral("canInvite"), canInvite()},
            {QStringLiteral("inviting"), m_inviting},
            {QStringLiteral("lastInvite"), lastInviteMap()}};
}
