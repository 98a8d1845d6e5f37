/*
 * Backs a team list with its join field, create sheet and open team, turning store, router and
 * language signals into property notifications. A join goes from the field's text through a
 * coroutine to a toast and then to the open team; a creation goes through the sheet's callback and
 * a short timer to the same setter. Rows and the open team's name are computed from the store at
 * each read. The private setters and setInviteLink() compare before they store, so setting an
 * equal value emits nothing.
 */
#include "Screens/Agent/TeamsScreenModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Screens/Agent/TeamText.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamService.h"
#include "Vault/VaultStore.h"

#include <QVariantMap>

TeamService &teamsOf(AppServices &app)
{
    // Services holds the team service by reference, so a missing one has to end the program here,
    // before it is dereferenced.
    if (!app.teams)
        qFatal("the team screens need the program's team service (AppServices::teams)");
    return *app.teams;
}

namespace {

TeamsScreenModel::Services installedServices()
{
    AppServices &app = AppServices::current();
    return TeamsScreenModel::Services{app.store, app.router, app.toaster, app.clipboard, teamsOf(app), app.timers,
                                      &app.language};
}

} // namespace

TeamsScreenModel::TeamsScreenModel(QObject *parent) : TeamsScreenModel(installedServices(), parent) {}

TeamsScreenModel::TeamsScreenModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    connect(&m_s.store, &VaultStore::teamsChanged, this, [this] {
        Q_EMIT teamsChanged();
        // A renamed or removed team shows as it is now.
        Q_EMIT openChanged();
        // A request for a team the store did not know stays pending in the router, so each change
        // of the teams tries it again.
        takeRouterRequest();
    });
    // Each row's detail holds a key count, so a change of items also makes the rows be read again.
    connect(&m_s.store, &VaultStore::itemsChanged, this, &TeamsScreenModel::teamsChanged);
    if (m_s.language) {
        connect(m_s.language, &LanguageSwitcher::languageChanged, this, [this] {
            Q_EMIT teamsChanged();
            // An error on show is worded again in the new language.
            Q_EMIT joinErrorChanged();
            if (m_createSheet)
                Q_EMIT m_createSheet->errorChanged();
        });
    }
    connect(&m_s.router, &AppRouter::openTeamChanged, this, &TeamsScreenModel::takeRouterRequest);
    // A request that came while no screen was shown, or for a team not yet known, is taken now.
    takeRouterRequest();
}

TeamsScreenModel::~TeamsScreenModel() = default;

QString TeamsScreenModel::teamDetail(const Team &team, qsizetype keyCount)
{
    // The count goes to %n and the role to %@, so a role "R" with 3 keys reads "R · 3 key" in the
    // source text.
    return Tr::count("%@ · %n key", nullptr, qlonglong(keyCount), team.roleLabel());
}

QVariantList TeamsScreenModel::teams() const
{
    const VaultQueries &vault = m_s.store.queries();
    const QList<Team> &all = vault.teams();
    QVariantList rows;
    rows.reserve(all.size());
    for (const Team &team : all) {
        const QString key = team.id();
        // The divider is on for each row but the last: keys a, b, c give true, true, false.
        rows.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("name"), team.name},
                                {QStringLiteral("detail"), teamDetail(team, vault.teamSecrets(key).size())},
                                {QStringLiteral("divider"), key != all.last().id()}});
    }
    return rows;
}

void TeamsScreenModel::setInviteLink(const QString &link)
{
    if (link == m_inviteLink)
        return;
    // joinEnabled() is derived from the text and the joining flag, so it is read before and after
    // the change. Going from one usable link to another sends inviteLinkChanged alone.
    const bool could = joinEnabled();
    m_inviteLink = link;
    Q_EMIT inviteLinkChanged();
    if (could != joinEnabled())
        Q_EMIT joinEnabledChanged();
}

bool TeamsScreenModel::joinEnabled() const { return !m_joining && joinableLink(m_inviteLink).has_value(); }

QString TeamsScreenModel::joinPlaceholder()
{
    return QStringLiteral("https://%1/share/…").arg(TeamService::shareHost());
}

QString TeamsScreenModel::openName() const
{
    if (!m_open)
        return {};
    // The store's current name comes first, so a rename shows; the copy kept at opening still
    // names a team that has since left the store.
    const std::optional<Team> current = m_s.store.queries().teamForKey(m_open->id());
    return current ? current->name : m_open->name;
}

std::optional<QString> TeamsScreenModel::clipboardLink(const std::optional<QString> &clipboardText)
{
    if (!clipboardText)
        return std::nullopt;
    // Line breaks at the ends go too, unlike in the field's own reading, which trims only spaces
    // and tabs: a link copied with its line end is still recognised.
    const QString trimmed = clipboardText->trimmed();
    const std::optional<QUrl> url = TeamText::strictUrl(trimmed);
    if (!url || !TeamService::isShareURL(*url))
        return std::nullopt;
    return trimmed;
}

std::optional<QUrl> TeamsScreenModel::joinableLink(const QString &fieldText)
{
    // The button's state and startJoin() both read the field through here, so the link joined is
    // the one the button was judged by.
    const std::optional<QUrl> url = TeamText::strictUrl(TeamText::trimSpacesAndTabs(fieldText));
    if (!url || !TeamService::isShareURL(*url))
        return std::nullopt;
    return url;
}

void TeamsScreenModel::fillFromClipboard()
{
    // What the user typed or pasted is never replaced.
    if (!m_inviteLink.isEmpty())
        return;
    if (const std::optional<QString> link = clipboardLink(m_s.clipboard.text()))
        setInviteLink(*link);
}

void TeamsScreenModel::startJoin()
{
    // Return in the field while a join runs starts another one, as the button alone is off.
    const std::optional<QUrl> link = joinableLink(m_inviteLink);
    if (!link)
        return;
    // Both are set before the task starts, because the task's ending sets them as well and has to
    // come after.
    setJoining(true);
    setJoinError({});
    Async::start(joinTask(*link));
}

QCoro::Task<> TeamsScreenModel::joinTask(QUrl link)
{
    // The model may be deleted while the join waits, so it is reached only through this pointer
    // afterwards. The toaster is taken by reference now, since m_s goes away with the model and
    // the toast must still show.
    const QPointer<TeamsScreenModel> self(this);
    Toaster &toaster = m_s.toaster;
    std::optional<Team> joined;
    CloudFailure failure;
    try {
        joined = co_await m_s.teams.join(std::move(link));
    } catch (...) {
        failure = CloudFailure::current();
    }
    if (joined) {
        // The pointer is tested before each use rather than once: the setters send signals, and a
        // handler could delete the model in between.
        if (self)
            self->setInviteLink({});
        toaster.show(Tr::text("Đã vào nhóm %@", joined->name), QStringLiteral("person.2.fill"));
        if (self)
            self->setOpen(joined);
    } else if (self) {
        self->setJoinError(failure);
    }
    // Both outcomes end here, so a failed join with its link still in the field turns the button
    // on again. After a success the emptied field keeps it off.
    if (self)
        self->setJoining(false);
}

void TeamsScreenModel::showCreate()
{
    if (m_createSheet)
        return;
    // A creation can finish after the screen is gone; the guarded pointer then makes the callback
    // do nothing.
    const QPointer<TeamsScreenModel> self(this);
    m_createSheet = new CreateTeamModel(
        m_s.teams,
        [self](std::optional<Team> team) {
            if (self)
                self->createSheetDone(std::move(team));
        },
        this);
    Q_EMIT createSheetChanged();
}

void TeamsScreenModel::createSheetDone(std::optional<Team> team)
{
    if (m_createSheet) {
        // The sheet's QML may still be using it for this event: gone once the event is over.
        m_createSheet->deleteLater();
        // Cleared by hand because the QPointer turns null only at the actual deletion, while the
        // createSheetChanged below must already read null.
        m_createSheet = nullptr;
        Q_EMIT createSheetChanged();
    }
    if (!team)
        return;
    // The create sheet goes first; the new team's sheet follows once it has.
    OneShotTimer *pause = m_s.makeTimer().release();
    // release() gave up ownership, so the parent takes it: a screen closed during the pause
    // deletes the timer, and the team never opens.
    pause->setParent(this);
    // The team is copied into the handler, as the argument is gone when the timer fires. The timer
    // is still sending its signal there, hence deleteLater().
    connect(pause, &OneShotTimer::timeout, this, [this, pause, team = *team] {
        setOpen(team);
        pause->deleteLater();
    });
    pause->start(openCreatedDelay);
}

void TeamsScreenModel::openTeam(const QString &key)
{
    // An unknown key leaves the sheet that is open as it is.
    if (const std::optional<Team> team = m_s.store.queries().teamForKey(key))
        setOpen(team);
}

void TeamsScreenModel::closeTeamSheet() { setOpen(std::nullopt); }

void TeamsScreenModel::takeRouterRequest()
{
    const std::optional<QString> key = m_s.router.openTeam();
    if (!key)
        return;
    const std::optional<Team> team = m_s.store.queries().teamForKey(*key);
    if (!team)
        return;
    setOpen(team);
    // Cleared only once the team has been opened. An openTeamChanged sent by this comes back here,
    // finds no key and returns.
    m_s.router.setOpenTeam(std::nullopt);
}

void TeamsScreenModel::setJoining(bool joining)
{
    if (joining == m_joining)
        return;
    // With a usable link, the end of a join takes joinEnabled from false to true; with an empty
    // field it is false both times and only joiningChanged is sent.
    const bool could = joinEnabled();
    m_joining = joining;
    Q_EMIT joiningChanged();
    if (could != joinEnabled())
        Q_EMIT joinEnabledChanged();
}

void TeamsScreenModel::setJoinError(const CloudFailure &error)
{
    if (error == m_joinError)
        return;
    m_joinError = error;
    Q_EMIT joinErrorChanged();
}

void TeamsScreenModel::setOpen(std::optional<Team> team)
{
    if (team == m_open)
        return;
    m_open = std::move(team);
    Q_EMIT openChanged();
}

QVariantMap TeamsScreenModel::testState() const
{
    QVariantList rows;
    for (const QVariant &row : teams()) {
        const QVariantMap map = row.toMap();
        rows.append(QVariantMap{{QStringLiteral("name"), map.value(QStringLiteral("name"))},
                                {QStringLiteral("detail"), map.value(QStringLiteral("detail"))}});
    }
    return {{QStringLiteral("teams"), rows},
            {QStringLiteral("inviteLink"), m_inviteLink},
            {QStringLiteral("joinEnabled"), joinEnabled()},
            {QStringLiteral("joining"), m_joining},
            {QStringLiteral("joinError"), joinError()},
            {QStringLiteral("createSheet"), m_createSheet ? QVariant(m_createSheet->testState()) : QVariant()},
            {QStringLiteral("open"), openKey()},
            {QStringLiteral("openName"), openName()}};
}
