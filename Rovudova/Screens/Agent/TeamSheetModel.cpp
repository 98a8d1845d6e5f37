/*
 * Drives the sheet of one team: its members, keys, invitations, renaming, and deleting or leaving
 * it. The team is looked up in the store by ID whenever it is needed, while the member list comes
 * from the cloud share, which setShare() sorts and refresh() announces. Actions start coroutines
 * that call the team operations, then put either a new share or an error into the model. A
 * coroutine can outlive the sheet, so each holds a QPointer to it and takes references to the
 * services it needs before its first wait.
 */
#include "Screens/Agent/TeamSheetModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Screens/Agent/TeamsScreenModel.h"
#include "Screens/Agent/TeamText.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Text.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamSheetOperations.h"
#include "Vault/VaultStore.h"

#include <algorithm>

namespace {

// The operations are optional in AppServices, but the sheet cannot work without them. The program
// stops here with a clear message rather than later on a null pointer.
TeamSheetOperations &teamSheetOf(AppServices &app)
{
    if (!app.teamSheet)
        qFatal("the team sheet needs the program's team sheet operations (AppServices::teamSheet)");
    return *app.teamSheet;
}

TeamSheetModel::Services installedServices()
{
    AppServices &app = AppServices::current();
    return TeamSheetModel::Services{app.store,   app.router,   app.toaster, app.clipboard, teamSheetOf(app),
                                    app.defaults, app.timers, app.composer, &app.language};
}

// `action` is the word that later comes back to headerAction() or memberAction(). A word changed
// here must be changed there too, as an unknown one is ignored without a message.
QVariantMap menuItem(const QString &title, const QString &icon, const QString &detail, bool destructive,
                     const QString &action)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("action"), action}};
}

QVariantMap menuSection(const QVariantList &items)
{
    return {{QStringLiteral("header"), QString()}, {QStringLiteral("items"), items}};
}

QString removedIcon() { return QStringLiteral("person.fill.xmark"); }
QString doneIcon() { return QStringLiteral("checkmark.circle.fill"); }

} // namespace

// Starts without a team: team() finds nothing until setTeamID() is called.
TeamSheetModel::TeamSheetModel(QObject *parent) : TeamSheetModel(installedServices(), QString(), parent) {}

TeamSheetModel::TeamSheetModel(Services services, QString teamID, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_teamID(std::move(teamID))
{
    // A changed team can alter the days left on invitations and can be the one load() is waiting
    // for, so it takes the full refresh(). Changed items or a new language only need the
    // properties read again.
    connect(&m_s.store, &VaultStore::teamsChanged, this, &TeamSheetModel::refresh);
    connect(&m_s.store, &VaultStore::itemsChanged, this, &TeamSheetModel::changed);
    if (m_s.language)
        connect(m_s.language, &LanguageSwitcher::languageChanged, this, &TeamSheetModel::changed);
}

TeamSheetModel::~TeamSheetModel() = default;

// The rank gives both the place in the list and the role label. A role that is not named here
// ranks as a plain member.
int TeamSheetModel::memberRank(const TeamMember &member)
{
    switch (member.role) {
    case TeamMember::Role::owner: return 0;
    case TeamMember::Role::manager: return 1;
    case TeamMember::Role::member: break;
    }
    return 2;
}

// Drops removed members and puts the owner first, then managers, then members. The sort is stable,
// so the share's order holds within a rank: member A, owner O, manager M, member B become O, M, A,
// B. Row numbers passed to memberMenu() and memberAction() are positions in this sorted list.
QList<TeamMember> TeamSheetModel::memberOrder(const QList<TeamMember> &members)
{
    QList<TeamMember> listed;
    for (const TeamMember &m : members) {
        if (m.status != TeamMember::Status::removed)
            listed.append(m);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const TeamMember &a, const TeamMember &b) { return memberRank(a) < memberRank(b); });
    return listed;
}

QString TeamSheetModel::memberRoleLabel(const TeamMember &member)
{
    switch (memberRank(member)) {
    case 0: return Tr::tr("Chủ nhóm");
    case 1: return Tr::tr("Quản lý");
    default: return Tr::tr("Thành viên");
    }
}

QString TeamSheetModel::kindSymbol(SecretKind kind)
{
    switch (kind) {
    case SecretKind::apiKey: return QStringLiteral("key.fill");
    case SecretKind::token: return QStringLiteral("ticket.fill");
    case SecretKind::password: return QStringLiteral("ellipsis.rectangle.fill");
    case SecretKind::sshKey: return QStringLiteral("terminal.fill");
    case SecretKind::other: break;
    }
    return QStringLiteral("lock.fill");
}

void TeamSheetModel::setTeamID(const QString &teamID)
{
    if (teamID == m_teamID)
        return;
    m_teamID = teamID;
    // Besides announcing the new team, this starts the load if load() was called before the ID was
    // known, so the two may come in either order.
    refresh();
}

// Reads the store anew on each call and returns a copy. The result is empty when no ID is set or
// the store does not have the team, for example after it was deleted elsewhere, so callers must
// check it.
std::optional<Team> TeamSheetModel::team() const
{
    if (m_teamID.isEmpty())
        return std::nullopt;
    return m_s.store.queries().teamForKey(m_teamID);
}

bool TeamSheetModel::isOwner() const
{
    const std::optional<Team> t = team();
    return t && t->isOwner;
}

bool TeamSheetModel::canEdit() const
{
    const std::optional<Team> t = team();
    return t && t->canEdit;
}

QString TeamSheetModel::title() const
{
    const std::optional<Team> t = team();
    return t ? t->name : QString();
}

QString TeamSheetModel::subtitle() const
{
    const std::optional<Team> t = team();
    return t ? TeamsScreenModel::teamDetail(*t, m_s.store.queries().teamSecrets(m_teamID).size()) : QString();
}

QString TeamSheetModel::languageCode() const { return AppLanguages::code(AppLanguages::current(m_s.defaults)); }

QVariant TeamSheetModel::memberRows() const
{
    const bool owner = isOwner();
    const QString language = languageCode();
    QVariantList rows;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const TeamMember &m = m_members.at(i);
        const QString name = m.displayName(language);
        const bool pending = m.status == TeamMember::Status::pending;
        QString detail;
        if (pending) {
            // Looked up by the member's own index and not by the row number `i`, because sorting
            // moves members away from their place in the share. A pending member without an entry
            // gets the text without a number of days.
            const auto days = m_daysLeft.constFind(m.index);
            detail = days != m_daysLeft.cend() ? Tr::count("Chờ chấp nhận · còn %n ngày", nullptr, qlonglong(*days))
                                               : Tr::tr("Chờ chấp nhận");
        } else {
            detail = m.contact.value_or(QString());
        }
        const bool isOwnerRow = m.role == TeamMember::Role::owner;
        // `host` gives the row's delegate a way to call back into this model. The cast is needed
        // because the getter is const while the delegate calls methods that change the model.
        rows.append(QVariantMap{{QStringLiteral("host"), QVariant::fromValue(const_cast<TeamSheetModel *>(this))},
                                {QStringLiteral("index"), int(i)},
                                {QStringLiteral("name"), m.isCurrentUser ? Tr::text("%@ (bạn)", name) : name},
                                {QStringLiteral("letter"), Text::upper(Text::prefix(name, 1))},
                                {QStringLiteral("owner"), isOwnerRow},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("pending"), pending},
                                {QStringLiteral("role"), memberRoleLabel(m)},
                                {QStringLiteral("hasMenu"), owner && !isOwnerRow},
                                {QStringLiteral("divider"), i + 1 < m_members.size()}});
    }
    return rows;
}

// The rows carry names, kind and health but not the secret's value. `id` is written without
// braces, a form that QUuid reads back in openKey().
QVariant TeamSheetModel::keyRows() const
{
    QVariantList rows;
    const Clock &clock = m_s.store.clock();
    for (const Secret &key : m_s.store.queries().teamSecrets(m_teamID)) {
        rows.append(QVariantMap{{QStringLiteral("host"), QVariant::fromValue(const_cast<TeamSheetModel *>(this))},
                                {QStringLiteral("id"), key.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("name"), key.name},
                                {QStringLiteral("envName"), key.envName},
                                {QStringLiteral("kind"), SecretKinds::rawValue(key.kind)},
                                {QStringLiteral("symbol"), kindSymbol(key.kind)},
                                {QStringLiteral("health"), key.health(clock)}});
    }
    return rows;
}

QString TeamSheetModel::emptyKeysText() const
{
    if (canEdit())
        return Tr::tr("Chưa có key. Khi lưu key, chọn “Lưu vào” nhóm này — hoặc mở một key cá nhân → ••• → Chuyển vào "
                      "nhóm.");
    return Tr::tr("Chưa có key. Chủ nhóm hoặc Quản lý sẽ thêm key cho bạn.");
}

void TeamSheetModel::setNewName(const QString &name) { assign(m_newName, name); }

bool TeamSheetModel::canSaveName() const { return !TeamText::trimSpacesAndTabs(m_newName).isEmpty(); }

void TeamSheetModel::setShowManualInvite(bool show) { assign(m_showManualInvite, show); }

void TeamSheetModel::setAskRemove(bool ask) { assign(m_askRemove, ask); }

// Asked for even when nobody is being removed, in which case the name is simply empty.
QString TeamSheetModel::removeTitle() const
{
    const QString name = m_removing ? m_removing->displayName(languageCode()) : QString();
    return Tr::text("Xoá %@ khỏi nhóm?", name);
}

void TeamSheetModel::setAskDelete(bool ask) { assign(m_askDelete, ask); }

// The same dialog serves two actions: the owner deletes the team for everybody, anyone else only
// leaves it. deleteMessage(), deleteAction() and the closing toast make the same distinction.
QString TeamSheetModel::deleteTitle() const
{
    return isOwner() ? Tr::text("Xoá nhóm %@?", title()) : Tr::text("Rời nhóm %@?", title());
}

QString TeamSheetModel::deleteMessage() const
{
    if (isOwner())
        return Tr::text("Mọi thành viên mất quyền truy cập ngay và %lld key của nhóm bị xoá khỏi đám mây. Nên chuyển key "
                        "cần giữ về kho cá nhân trước.",
                        qlonglong(m_s.store.queries().teamSecrets(m_teamID).size()));
    return Tr::tr("Key của nhóm sẽ bị xoá khỏi máy này. Bạn cần được mời lại để vào nhóm.");
}

QString TeamSheetModel::deleteAction() const { return isOwner() ? Tr::tr("Xoá nhóm") : Tr::tr("Rời nhóm"); }

void TeamSheetModel::refresh()
{
    // Must come before the signal, since the rows read in answer to it show these days.
    updateDaysLeft();
    Q_EMIT changed();
    if (m_loadWanted && !m_loadStarted) {
        if (const std::optional<Team> t = team()) {
            // Set before the task starts because the task itself comes back here through
            // setShare(); without the flag that would start a second load. While the store does
            // not have the team yet, the flag stays down and the next change of teams tries again.
            m_loadStarted = true;
            Async::start(loadTask(*t));
        }
    }
}

// Refills the days left on pending invitations, but only when the share, the ownership or the
// lifetime differs from last time, as refresh() runs on every change of teams. Only the owner gets
// any entries.
void TeamSheetModel::updateDaysLeft()
{
    const std::optional<Team> t = team();
    const bool owner = t && t->isOwner;
    // Two levels of optional keep three cases apart: no team, a team without a lifetime of its
    // own, and a team with one. With a single level, the first two would compare as equal.
    const std::optional<std::optional<qint64>> lifetime = t ? std::optional(t->inviteDays) : std::nullopt;
    if (m_share == m_daysShare && owner == m_daysOwner && lifetime == m_daysLifetime)
        return;
    m_daysShare = m_share;
    m_daysOwner = owner;
    m_daysLifetime = lifetime;
    m_daysLeft.clear();
    if (!owner)
        return;
    for (const TeamMember &m : std::as_const(m_members)) {
        if (m.status != TeamMember::Status::pending)
            continue;
        // `t` holds a team here, because `owner` is true only when there is one.
        if (const std::optional<qint64> days = m_s.teams.inviteDaysLeft(*t, m_share, m))
            m_daysLeft.insert(m.index, *days);
    }
}

// The single way a new share enters the model. An equal share changes nothing and sends no signal.
// The members are sorted before refresh(), which walks them to work out the days left.
void TeamSheetModel::setShare(TeamShare share)
{
    if (share == m_share)
        return;
    m_share = std::move(share);
    m_members = memberOrder(m_share.members());
    refresh();
}

void TeamSheetModel::setError(const CloudFailure &error) { assign(m_error, error); }

void TeamSheetModel::setLoading(bool loading) { assign(m_loading, loading); }

void TeamSheetModel::setRenaming(bool renaming) { assign(m_renaming, renaming); }

// Only records the wish; refresh() starts the task as soon as the team is in the store, and
// calling this again does not start another.
void TeamSheetModel::load()
{
    m_loadWanted = true;
    refresh();
}

// Runs in three steps: fetch the share, sweep expired invitations, refresh the team. Only the
// first is essential: its failure is shown and ends the load, while the other two may fail and the
// fetched share is still displayed.
QCoro::Task<> TeamSheetModel::loadTask(Team team)
{
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    setLoading(true);
    TeamShare fetched;
    CloudFailure failure;
    try {
        fetched = co_await teams.fetchShare(team);
    } catch (...) {
        failure = CloudFailure::current();
    }
    // The sheet went: the rest of the load does not run.
    if (!self)
        co_return;
    if (!fetched) {
        setError(failure);
        setLoading(false);
        co_return;
    }
    // The sweep edits a copy: a failed sweep leaves the fetched share as it came.
    TeamShare swept = fetched;
    try {
        swept = co_await teams.sweepExpiredInvites(team, fetched);
    } catch (...) {
        swept = fetched;
    }
    // Checked again after every wait, as the sheet can close during any of them.
    if (!self)
        co_return;
    setShare(swept);
    try {
        // A failure here is dropped on purpose: the members are already on screen, and the store
        // keeps the team as it was.
        co_await teams.refreshTeam(team.id());
    } catch (...) {
    }
    if (!self)
        co_return;
    setLoading(false);
}

QVariantList TeamSheetModel::headerMenu() const
{
    if (!isOwner())
        return {};
    return {menuSection({menuItem(Tr::tr("Đổi tên nhóm"), QStringLiteral("pencil"), {}, false, QStringLiteral("rename")),
                         menuItem(Tr::tr("Thêm bằng email, tự gửi link"), QStringLiteral("envelope"), {}, false,
                                  QStringLiteral("invite"))})};
}

void TeamSheetModel::headerAction(const QString &action)
{
    if (action == QLatin1String("rename"))
        startRename();
    else if (action == QLatin1String("invite"))
        openManualInvite();
}

void TeamSheetModel::startRename()
{
    // The field opens with the current name, so the user edits it instead of typing it again.
    setNewName(title());
    setRenaming(true);
}

void TeamSheetModel::commitRename()
{
    const QString name = TeamText::trimSpacesAndTabs(m_newName);
    const std::optional<Team> t = team();
    // A name of only spaces or tabs is ignored and the field stays open.
    if (name.isEmpty() || !t)
        return;
    Async::start(renameTask(*t, name));
}

QCoro::Task<> TeamSheetModel::renameTask(Team team, QString name)
{
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    CloudFailure failure;
    bool renamed = false;
    try {
        co_await teams.renameTeam(std::move(team), std::move(name));
        renamed = true;
    } catch (...) {
        failure = CloudFailure::current();
    }
    if (!self)
        co_return;
    // Only success closes the name field. After a failure it stays open with the typed name, next
    // to the error.
    if (renamed)
        setRenaming(false);
    else
        setError(failure);
}

void TeamSheetModel::confirmDeleteOrLeave()
{
    if (const std::optional<Team> t = team())
        Async::start(deleteOrLeaveTask(*t));
}

QCoro::Task<> TeamSheetModel::deleteOrLeaveTask(Team team)
{
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    // The toaster, the name and the ownership are taken now, because `team` is moved into the call
    // and the sheet may be gone when it ends. The toast is therefore shown even if the user closed
    // the sheet in the meantime.
    Toaster &toaster = m_s.toaster;
    const QString name = team.name;
    const bool owner = team.isOwner;
    CloudFailure failure;
    bool done = false;
    try {
        co_await teams.deleteOrLeave(std::move(team));
        done = true;
    } catch (...) {
        failure = CloudFailure::current();
    }
    if (!done) {
        if (self)
            self->setError(failure);
        co_return;
    }
    // The sheet goes before the toast shows.
    if (self)
        Q_EMIT self->closeRequested();
    toaster.show(owner ? Tr::text("Đã xoá nhóm %@", name) : Tr::text("Đã rời nhóm %@", name), doneIcon());
}

QVariantList TeamSheetModel::memberMenu(int index) const
{
    // The index comes from a row on screen, which may be older than the current list, so it is
    // checked against the list as it is now.
    if (index < 0 || index >= m_members.size() || !isOwner())
        return {};
    const TeamMember &m = m_members.at(index);
    if (m.role == TeamMember::Role::owner)
        return {};
    // Offers only the role the member does not have: a manager can become a member, a member a
    // manager.
    const QVariantMap role = m.role == TeamMember::Role::manager
                                 ? menuItem(Tr::tr("Đổi thành Thành viên"), QStringLiteral("eye"), Tr::tr("chỉ xem & dùng"),
                                            false, QStringLiteral("member"))
                                 : menuItem(Tr::tr("Đổi thành Quản lý"), QStringLiteral("pencil"),
                                            Tr::tr("thêm, sửa, rotate key"), false, QStringLiteral("manager"));
    QVariantList second;
    // Copying the link makes sense only while the invitation is open and the share has a link. For
    // an accepted member the second section holds just the removal.
    if (m.status == TeamMember::Status::pending && m_share.url())
        second.append(menuItem(Tr::tr("Chép lại link mời"), QStringLiteral("link"), {}, false, QStringLiteral("copyLink")));
    second.append(menuItem(Tr::tr("Xoá khỏi nhóm"), removedIcon(), {}, true, QStringLiteral("remove")));
    return {menuSection({role}), menuSection(second)};
}

void TeamSheetModel::memberAction(int index, const QString &action)
{
    const std::optional<Team> t = team();
    if (index < 0 || index >= m_members.size() || !t || !m_share)
        return;
    // A copy, not a reference: a new share replaces the list while the task is still waiting.
    const TeamMember member = m_members.at(index);
    if (action == QLatin1String("manager") || action == QLatin1String("member")) {
        Async::start(changeRoleTask(member, m_share, *t, action == QLatin1String("manager")));
    } else if (action == QLatin1String("copyLink")) {
        if (const std::optional<QUrl> url = m_share.url()) {
            m_s.clipboard.copyPlain(url->toString(QUrl::FullyEncoded));
            m_s.toaster.show(Tr::tr("Đã chép link lời mời"), doneIcon());
        }
    } else if (action == QLatin1String("remove")) {
        // Nothing is removed yet. The member is remembered first, so that the question already has
        // a name to show; confirmRemoveMember() does the work after the user agrees.
        m_removing = member;
        Q_EMIT changed();
        setAskRemove(true);
    }
}

// Replaces the sheet's share with the cloud's current one, since a rejected edit may mean that the
// shown one is out of date. If this fetch fails too, that is ignored and the error of the edit
// itself stays visible.
QCoro::Task<> TeamSheetModel::refetchAfterFailure(Team team)
{
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    try {
        TeamShare fetched = co_await teams.fetchShare(std::move(team));
        if (self)
            self->setShare(std::move(fetched));
    } catch (...) {
    }
}

// Common path of removal and role change. It returns the saved share, or an empty one on failure,
// after showing the error and fetching the share again, so callers only have to test the result.
// `team` is passed on as a copy because the fetch after a failure still needs it.
QCoro::Task<TeamShare> TeamSheetModel::saveMemberEdit(MemberEdit edit, TeamMember member, TeamShare share, Team team)
{
    const QPointer<TeamSheetModel> self(this);
    TeamSheetOperations &teams = m_s.teams;
    TeamShare saved;
    CloudFailure failure;
    try {
        if (edit == MemberEdit::remove)
            saved = co_await teams.removeMember(std::move(share), std::move(member), team);
        else
            saved = co_await teams.setMemberRole(std::move(share), std::move(member), edit == MemberEdit::makeManager, team);
    } catch (...) {
        failure = CloudFailure::current();
    }
    if (!saved && self) {
        self->setError(failure);
        co_await self->refetchAfterFailure(std::move(team));
    }
    co_return saved;
}

QCoro::Task<> TeamSheetModel::changeRoleTask(TeamMember member, TeamShare share, Team team, bool asManager)
{
    const QPointer<TeamSheetModel> self(this);
    const TeamShare saved = co_await saveMemberEdit(asManager ? MemberEdit::makeManager : MemberEdit::makeMember,
                                                    std::move(member), std::move(share), std::move(team));
    // The edit stands in the cloud even when the sheet has closed; only the display is skipped.
    if (saved && self)
        self->setShare(saved);
}

void TeamSheetModel::confirmRemoveMember()
{
    const std::optional<Team> t = team();
    if (!m_removing || !m_share || !t)
        return;
    // The name is worked out before the removal, for the toast or the checklist that follows it.
    const QString name = m_removing->displayName(languageCode());
    Async::start(removeMemberTask(*m_removing, m_share, *t, name));
}

QCoro::Task<> TeamSheetModel::removeMemberTask(TeamMember member, TeamShare share, Team team, QString name)
{
    const QPointer<TeamSheetModel> self(this);
    Toaster &toaster = m_s.toaster;
    VaultStore &store = m_s.store;
    // Read now, because the next line moves `member` away.
    const bool accepted = member.status == TeamMember::Status::accepted;
    const TeamShare saved = co_await saveMemberEdit(MemberEdit::remove, std::move(member), std::move(share), team);
    if (!saved)
        co_return;
    if (self) {
        self->m_removing.reset();
        self->setShare(saved);
    }
    // Rotating keys matters only if the person had accepted and the team has keys. Removing an
    // accepted member of a team with three keys opens the checklist; removing a pending one, or
    // anybody from a team without keys, only shows the toast.
    if (accepted && !store.queries().teamSecrets(team.id()).isEmpty()) {
        // No toast: the checklist says what happened, a moment after the save.
        if (self) {
            // The timer passes from the smart pointer to the sheet as its parent. If the sheet
            // closes during the pause, the timer goes with it and no checklist opens.
            OneShotTimer *pause = self->m_s.makeTimer().release();
            pause->setParent(self);
            TeamSheetModel *sheet = self;
            // With the sheet as context object, the connection ends when the sheet is destroyed,
            // so the raw pointer in the lambda cannot outlive it. The timer is deleted later
            // because it is still sending its own signal here.
            connect(pause, &OneShotTimer::timeout, sheet, [sheet, pause, name] {
                sheet->openChecklist(name);
                pause->deleteLater();
            });
            pause->start(checklistDelay);
        }
        co_return;
    }
    toaster.show(Tr::text("Đã xoá %@ khỏi nhóm", name), removedIcon());
}

void TeamSheetModel::openChecklist(const QString &memberName)
{
    // A new removal replaces the checklist of an earlier one.
    if (m_checklist)
        m_checklist->deleteLater();
    m_checklist =
        new RotateChecklistModel(m_s.store, m_teamID, memberName, m_s.store.clock().now(), m_s.language, this);
    connect(m_checklist, &RotateChecklistModel::closeRequested, this, &TeamSheetModel::closeRotateChecklist);
    Q_EMIT checklistChanged();
}

void TeamSheetModel::closeRotateChecklist()
{
    if (!m_checklist)
        return;
    // Its QML may still be using it for this event.
    m_checklist->deleteLater();
    // Cleared before the signal, so whoever reads the property in answer to it finds no checklist,
    // and a second close request returns at the top.
    m_checklist = nullptr;
    Q_EMIT checklistChanged();
}

void TeamSheetModel::openKey(const QString &id)
{
    const QUuid key(id);
    // Text that is not a valid UUID gives a null one and is ignored; the sheet then stays open.
    if (key.isNull())
        return;
    // Taken before the signal, because no member of this model may be used after it.
    AppRouter &router = m_s.router;
    // The sheet goes first; its presenter may delete this model while it does.
    Q_EMIT closeRequested();
    router.setOpenTab(CYTab::vault);
    router.setSelectedSecret(key);
}

QVariantMap TeamSheetModel::testState() const
{
    // A team that is gone yields just these two entries, as the rest describes a team that exists.
    QVariantMap state{{QStringLiteral("team"), m_teamID}, {QStringLiteral("face"), teamGone() ? QStringLiteral("gone") : QStringLiteral("team")}};
    if (teamGone())
        return state;
    QVariantList members;
    const QVariantList rows = memberRows().toList();
    for (const QVariant &row : rows) {
        QVariantMap map = row.toMap();
        // A pointer to this model is not state, so it is left out of the result.
        map.remove(QStringLiteral("host"));
        QStringList items;
        // The menu is asked for by the row's index, just as the screen does it, so the titles
        // listed are those the current user would see.
        for (const QVariant &section : memberMenu(map.value(QStringLiteral("index")).toInt()))
            for (const QVariant &item : section.toMap().value(QStringLiteral("items")).toList())
                items.append(item.toMap().value(QStringLiteral("title")).toString());
        map.insert(QStringLiteral("menu"), items);
        members.append(map);
    }
    QVariantList keys;
    for (const QVariant &row : keyRows().toList()) {
        const QVariantMap map = row.toMap();
        keys.append(QVariantMap{{QStringLiteral("name"), map.value(QStringLiteral("name"))},
                                {QStringLiteral("envName"), map.value(QStringLiteral("envName"))},
                                {QStringLiteral("symbol"), map.value(QStringLiteral("symbol"))},
                                {QStringLiteral("health"), map.value(QStringLiteral("health"))}});
    }
    // Names the one thing shown over the sheet. The removal question wins over the delete
    // question, and both win over the checklist, which reports "rotate" while a key is being
    // rotated.
    QString presented;
    if (m_askRemove)
        presented = QStringLiteral("remove");
    else if (m_askDelete)
        presented = QStringLiteral("delete");
    else if (m_checklist)
        presented = m_checklist->rotating() ? QStringLiteral("rotate") : QStringLiteral("checklist");
    QStringList headerItems;
    for (const QVariant &section : headerMenu())
        for (const QVariant &item : section.toMap().value(QStringLiteral("items")).toList())
            headerItems.append(item.toMap().value(QStringLiteral("title")).toString());
    state.insert(QStringLiteral("title"), title());
    state.insert(QStringLiteral("subtitle"), subtitle());
    state.insert(QStringLiteral("headerMenu"), headerItems);
    state.insert(QStringLiteral("loading"), m_loading);
    state.insert(QStringLiteral("membersLoading"), membersLoading());
    state.insert(QStringLiteral("members"), members);
    state.insert(QStringLiteral("keys"), keys);
    state.insert(QStringLiteral("emptyKeys"), keys.isEmpty() ? emptyKeysText() : QString());
    state.insert(QStringLiteral("error"), error());
    state.insert(QStringLiteral("renaming"), m_renaming);
    state.insert(QStringLiteral("newName"), m_newName);
    state.insert(QStringLiteral("showManualInvite"), m_showManualInvite);
    state.insert(QStringLiteral("footer"), deleteAction());
    state.insert(QStringLiteral("presented"), presented);
    if (m_askRemove)
        state.insert(QStringLiteral("confirmTitle"), removeTitle());
    else if (m_askDelete)
        state.insert(QStringLiteral("confirmTitle"), deleteTitle());
    if (m_checklist)
        state.insert(QStringLiteral("checklist"), m_checklist->testState());
    // Added only for the owner, so its absence tells a test that the user does not own the team.
    if (isOwner())
        state.insert(QStringLiteral("invite"), inviteTestState());
    return state;
}
