// The detail page's model. Longer than a file here usually is: the page's parts (header,
// banner, info rows, fields, exposures, previous values, the menu) are each short, and each
// reads the key through the one look-up (secret()) and acts through the one copy routine and
// `changed`, so they read best beside them. The exposures' list model is the one part that
// could stand alone; it stays here while only this page shows it.

#include "Screens/Vault/SecretDetailModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Core/Toaster.h"
#include "DesignSystem/BeChot.h"
#include "DesignSystem/CYStyles.h"
#include "Detection/ServiceProvider.h"
#include "Model/MaskedPreview.h"
#include "Model/SecretHealth.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Support/Clock.h"
#include "Support/DateText.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDesktopServices>

namespace {

// Binds the page to the services of the running app, for the constructor that takes only a parent.
// The initialisers are positional, so they must keep the order in which Services declares its
// members.
SecretDetailModel::Services windowServices()
{
    AppServices &services = AppServices::current();
    return {services.store,
            services.clipboard,
            services.toaster,
            services.router,
            services.defaults,
            services.installCLI,
            services.timers,
            [](const QUrl &url) { QDesktopServices::openUrl(url); },
            [](const QString &service) -> std::optional<QUrl> {
                // A service that is not known and a known one without a rotateURL both come out as
                // nullopt, so callers have a single case to handle.
                const std::optional<ServiceProvider> provider = ServiceProvider::forID(service);
                return provider ? provider->rotateURL : std::nullopt;
            },
            QString(),
            QTimeZone::systemTimeZone(),
            [&lock = services.lock](QString reason) { return lock.authenticate(std::move(reason)); },
            services.isCLIInstalled,
            services.minuteTick,
            &services.language};
}

// The keys are plain strings, so renaming one here breaks whoever reads the rows without any
// compile error. The chevron stays off unless the caller asks for it.
QVariantMap infoRow(const QString &symbol, const QString &title, const QString &value, bool chevron = false)
{
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("title"), title},
            {QStringLiteral("value"), value}, {QStringLiteral("chevron"), chevron}};
}

} // namespace

SecretDetailModel::SecretDetailModel(QObject *parent)
    : SecretDetailModel(windowServices(), parent)
{
}

SecretExposureList::SecretExposureList(StateText stateText, QObject *parent)
    : QAbstractListModel(parent)
    , m_stateText(std::move(stateText))
{
}

// A flat list: rows exist only under the invalid root index, so asking for the children of a row
// gives 0.
int SecretExposureList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant SecretExposureList::data(const QModelIndex &index, int role) const
{
    // Turns away indexes out of range or with a parent before at() is reached, which would assert
    // on a bad row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.exposure.id.toString(QUuid::WithoutBraces);
    case SourceRole:
        return row.exposure.source;
    case LocationRole:
        return row.exposure.location;
    case ActiveRole:
        return row.active;
    case StateRole:
        // The text is made on each read and not stored in the row, because it depends on the clock
        // and the language as well as on the exposure.
        return m_stateText(row);
    case LastRole:
        // Derived from the position, so it needs no upkeep: with three rows only row 2 answers
        // true.
        return index.row() == m_rows.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> SecretExposureList::roleNames() const
{
    return {{IdRole, "exposureId"}, {SourceRole, "source"}, {LocationRole, "location"},
            {ActiveRole, "active"}, {StateRole, "stateText"}, {LastRole, "last"}};
}

// Takes the new rows and tells views as little as will do: equal rows refresh the state text
// alone, and different ones reset the whole model.
void SecretExposureList::update(QList<Row> rows)
{
    // Equal rows can still read differently, since "detected 5 minutes ago" ages without the
    // exposure changing. The emptiness check matters because index(count() - 1) would be index(-1)
    // on an empty list.
    if (rows == m_rows) {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(count() - 1), {StateRole});
        return;
    }
    // Worked out before the move below, after which the old size is gone. countChanged then waits
    // until the reset has ended, so listeners read the new count.
    const bool counted = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}

// Wires up the page's refresh chain. Store, language and minute signals lead to changed; changed
// and revealedChanged lead to shownValueChanged; that one runs compareRows(), which decides
// whether the field rows and the exposures need an update of their own.
SecretDetailModel::SecretDetailModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_exposures(new SecretExposureList([this](const SecretExposureList::Row &row) { return exposureState(row); }, this))
{
    VaultStore &store = m_services.store;
    // Goes through the itemsChanged() slot and not straight to changed, because the store's signal
    // also fires for keys this page does not show.
    connect(&store, &VaultStore::itemsChanged, this, &SecretDetailModel::itemsChanged);
    connect(&store, &VaultStore::teamsChanged, this, &SecretDetailModel::changed);
    connect(&store, &VaultStore::loadedChanged, this, &SecretDetailModel::changed);
    // The language and the minute tick are pointers that may be null, in which case the page
    // simply does not follow them.
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &SecretDetailModel::changed);
    if (m_services.minutes)
        connect(m_services.minutes, &MinuteTick::ticked, this, &SecretDetailModel::changed);
    // Whatever the reason, the page now shows the key as stored.
    connect(this, &SecretDetailModel::changed, this, [this] { m_shown = secret(); });
    // Qt calls slots in the order they were connected, so the lambda above has already refreshed
    // m_shown when this passes the signal on.
    connect(this, &SecretDetailModel::changed, this, &SecretDetailModel::shownValueChanged);
    connect(this, &SecretDetailModel::revealedChanged, this, &SecretDetailModel::shownValueChanged);
    connect(this, &SecretDetailModel::shownValueChanged, this, &SecretDetailModel::compareRows);
}

SecretDetailModel::~SecretDetailModel() = default;

void SecretDetailModel::itemsChanged()
{
    // Another key's change leaves this page as it is.
    std::optional<Secret> now = secret();
    // m_shown is the key as the page last presented it. The comparison covers the case of a
    // deleted key too: a value against nullopt differs and so emits changed.
    if (now == m_shown)
        return;
    m_shown = std::move(now);
    Q_EMIT changed();
}

QString SecretDetailModel::secretId() const { return m_id.isNull() ? QString() : m_id.toString(QUuid::WithoutBraces); }

// Switches the page to another key and drops everything that belonged to the former one: a pending
// unlock, the hide timer and the revealed state. Text that is not a UUID parses to the null id,
// which leaves the page without a key.
void SecretDetailModel::setSecretId(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid == m_id)
        return;
    m_id = uuid;
    // Makes an unlock asked for the former key worthless. Asked at generation 4 and answered at 5,
    // it no longer matches and reveals nothing.
    ++m_generation;
    if (m_hideTimer)
        m_hideTimer->stop();
    // Must come before the signals below, or listeners would read the new key's value while the
    // page still counts as revealed.
    setRevealed(false);
    Q_EMIT secretIdChanged();
    Q_EMIT changed();
}

// The one look-up behind the getters and actions. It asks the store each time and returns a copy,
// so a result is current when taken but does not follow later changes; a null id or an unknown key
// gives nullopt.
std::optional<Secret> SecretDetailModel::secret() const
{
    return m_id.isNull() ? std::nullopt : m_services.store.queries().secretWithID(m_id);
}

void SecretDetailModel::setRevealed(bool revealed)
{
    // Setting the same state again emits nothing, so callers can hide the value without checking
    // whether it was shown.
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    Q_EMIT revealedChanged();
}

QString SecretDetailModel::name() const
{
    const std::optional<Secret> s = secret();
    return s ? s->name : QString();
}

QString SecretDetailModel::kindLine() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    // The provider part has three steps: the known provider's name, else the service text as
    // stored, else "Tự do" when the service is empty.
    QString provider;
    if (const std::optional<ServiceProvider> known = ServiceProvider::forID(s->service))
        provider = known->name;
    else
        provider = s->service.isEmpty() ? Tr::tr("Tự do") : s->service;
    return Tr::text("%@ · %@", SecretKinds::label(s->kind), provider);
}

int SecretDetailModel::health() const
{
    const std::optional<Secret> s = secret();
    // Without a key the answer is safe, so the functions that switch on health() fall into their
    // quiet branches.
    return s ? s->health(m_services.store.clock(), m_services.zone) : Health::safe;
}

int SecretDetailModel::cardStyle() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return CYCardStyle::Outlined;
    // Exposure wins over the kind: an exposed API key gets Danger, not Mint.
    if (health() == Health::exposed)
        return CYCardStyle::Danger;
    switch (s->kind) {
    case SecretKind::apiKey:
        return CYCardStyle::Mint;
    case SecretKind::token:
        return CYCardStyle::Sky;
    case SecretKind::password:
        return CYCardStyle::Sand;
    case SecretKind::sshKey:
        return CYCardStyle::Lilac;
    case SecretKind::other:
        break;
    }
    return CYCardStyle::Outlined;
}

int SecretDetailModel::mood() const
{
    // Relies on the numeric order of Health: states from rotationDue upwards look worried. Where a
    // new state is placed among the values therefore decides the mood it gets.
    return int(health() >= Health::rotationDue ? BeChot::Mood::Worried : BeChot::Mood::Happy);
}

bool SecretDetailModel::favorite() const
{
    const std::optional<Secret> s = secret();
    return s && s->isFavorite;
}

QString SecretDetailModel::envName() const
{
    const std::optional<Secret> s = secret();
    return s ? s->envName : QString();
}

QString SecretDetailModel::teamChip() const
{
    const std::optional<Secret> s = secret();
    // Two ways lead to no team: the key has none, or the store does not know the one it names.
    // Both leave the chip empty.
    const std::optional<Team> team = s && s->team ? m_services.store.queries().teamForKey(*s->team) : std::nullopt;
    if (!team)
        return {};
    return team->canEdit ? team->name : Tr::text("%@ · chỉ xem", team->name);
}

QString SecretDetailModel::teamHelp() const
{
    const std::optional<Secret> s = secret();
    const std::optional<Team> team = s && s->team ? m_services.store.queries().teamForKey(*s->team) : std::nullopt;
    return team ? Tr::text("Kho nhóm %@", team->name) : QString();
}

QString SecretDetailModel::shownValue() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    // The only switch between clear and masked text for the main value. It depends on both the key
    // and m_revealed, which is why both of their signals feed shownValueChanged.
    return m_revealed ? s->value : maskedPreview(s->value);
}

// A personal key can be changed at once. A team's key can be changed only if the store knows the
// team and its canEdit is set, so a team that cannot be found counts as read-only.
bool SecretDetailModel::editable() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return false;
    if (!s->team)
        return true;
    const std::optional<Team> team = m_services.store.queries().teamForKey(*s->team);
    return team && team->canEdit;
}

// Returns a template for some states: the %@ in the exposed and expiringSoon texts is left in
// place, and bannerArgs() supplies what belongs there. The two switches must be changed together.
QString SecretDetailModel::bannerText() const
{
    switch (health()) {
    case Health::exposed:
        return Tr::tr("**Key này đã lộ** trong %@. Rotate ngay nhé!");
    case Health::expired:
        return Tr::tr("Key này **đã hết hạn**. Tạo key mới rồi dán vào đây để cập nhật.");
    case Health::rotationDue:
        // The dereference needs no check because health() gives rotationDue only for a key that
        // was found. The day count is filled in here, so this state needs no entry in
        // bannerArgs().
        return Tr::count("Đã %n ngày chưa đổi key này. Đến lúc rotate rồi.", nullptr, daysSinceRotation(*secret()));
    case Health::expiringSoon:
        return Tr::tr("Key sẽ hết hạn %@. Chuẩn bị key mới nhé.");
    default:
        return {};
    }
}

qint64 SecretDetailModel::daysSinceRotation(const Secret &secret) const
{
    // Whole days gone by on the calendar of the zone: 23 hours across a midnight are none.
    const QDateTime from = secret.rotatedAt.toTimeZone(m_services.zone);
    const QDateTime to = m_services.store.clock().now().toTimeZone(m_services.zone);
    // daysTo() counts date changes, not full days. From 1 March 18:00 to 4 March 09:00 it gives 3,
    // but three days after the start is 4 March 18:00, still ahead, so the check below brings it
    // down to 2.
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to)
        --days;
    // A rotation time ahead of the clock gives a negative count, which is shown as 0.
    return qMax<qint64>(0, days);
}

QVariantList SecretDetailModel::bannerArgs() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    switch (health()) {
    case Health::exposed: {
        // An empty list still yields one argument, so the single placeholder in the exposed text
        // always has something to take.
        const QList<Exposure> active = s->activeExposures();
        return {active.isEmpty() ? QString() : active.first().source};
    }
    case Health::expiringSoon:
        return {s->expiresAt ? relativeDate(*s->expiresAt) : QString()};
    default:
        return {};
    }
}

// Names the banner's buttons for the state. Rotating needs a key that can be edited, while
// dismissing an exposure is offered for a read-only team key as well. The other states,
// expiringSoon among them, have no button.
QStringList SecretDetailModel::bannerActions() const
{
    const bool rotate = editable();
    switch (health()) {
    case Health::exposed:
        return rotate ? QStringList{QStringLiteral("rotateNow"), QStringLiteral("dismiss")}
                      : QStringList{QStringLiteral("dismiss")};
    case Health::expired:
    case Health::rotationDue:
        return rotate ? QStringList{QStringLiteral("rotate")} : QStringList{};
    default:
        return {};
    }
}

std::optional<QUrl> SecretDetailModel::providerPage(const Secret &secret) const
{
    return m_services.providerPage ? m_services.providerPage(secret.service) : std::nullopt;
}

// Time now comes from the store's clock and the zone from the services, the same sources health()
// uses, so the texts and the health state go by one clock.
QString SecretDetailModel::relativeDate(const QDateTime &date) const
{
    return DateText::relative(date, m_services.store.clock().now(), m_services.dateLocale, m_services.zone);
}

QString SecretDetailModel::abbreviatedDate(const QDateTime &date) const
{
    return DateText::abbreviated(date, m_services.dateLocale, m_services.zone);
}

// Builds the rows in display order. The last rotation is always there; the reminder, the expiry
// and the provider page appear only when the key has them.
QVariantList SecretDetailModel::infoRows() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    QVariantList rows;
    rows.append(infoRow(QStringLiteral("arrow.triangle.2.circlepath"), Tr::tr("Đổi key lần cuối"), relativeDate(s->rotatedAt)));
    if (s->rotateEveryDays)
        rows.append(infoRow(QStringLiteral("bell.badge"), Tr::tr("Nhắc rotate"), Tr::count("Mỗi %n ngày", nullptr, *s->rotateEveryDays)));
    if (s->expiresAt) {
        // A date gone by reads "Expired", not "Expires".
        const bool past = *s->expiresAt < m_services.store.clock().now();
        rows.append(infoRow(QStringLiteral("hourglass"), past ? Tr::tr("Đã hết hạn") : Tr::tr("Hết hạn"),
                            abbreviatedDate(*s->expiresAt)));
    }
    // Only the host is shown, in its encoded ASCII form. This is the one row with a chevron.
    if (const std::optional<QUrl> page = providerPage(*s))
        rows.append(infoRow(QStringLiteral("arrow.up.right.square"), Tr::tr("Trang quản lý key"), page->host(QUrl::FullyEncoded), true));
    return rows;
}

QString SecretDetailModel::footnote() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    // The creation date is always the first part, so the separator appears only when a copy or an
    // agent use follows it.
    QStringList parts{Tr::text("Tạo %@", abbreviatedDate(s->createdAt))};
    if (s->lastCopiedAt)
        parts.append(Tr::text("chép %@", relativeDate(*s->lastCopiedAt)));
    if (s->lastAgentUseAt)
        parts.append(Tr::text("agent dùng %@", relativeDate(*s->lastAgentUseAt)));
    return parts.join(QStringLiteral(" · "));
}

QString SecretDetailModel::note() const
{
    const std::optional<Secret> s = secret();
    return s ? s->note : QString();
}

bool SecretDetailModel::hasNote() const { return !note().isEmpty(); }

// Read from the settings on every call, with the default when nothing is stored, so the delay
// named in a toast or menu follows a changed setting.
qint64 SecretDetailModel::clipboardSeconds() const
{
    return m_services.defaults.intOrDefault(QLatin1String(Clipboard::secondsKey), Clipboard::secondsDefault);
}

// The copy routine for the key's formats. It copies first and reports afterwards, and it takes a
// key the caller has already looked up.
void SecretDetailModel::copy(const Secret &secret, CopyFormat format)
{
    const QString text = CopyFormats::text(format, secret);
    // The command line names the key without holding its value, so it leaves early: no clearing,
    // no copy time, and a toast that mentions no delay.
    if (format == CopyFormat::cyRun) {
        m_services.clipboard.copyPlain(text);
        m_services.toaster.show(Tr::tr("Đã chép lệnh — dán cho agent thoải mái"), QStringLiteral("checkmark.shield.fill"));
        return;
    }
    m_services.clipboard.copy(text);
    m_services.store.markCopied(secret.id);
    const qint64 seconds = clipboardSeconds();
    m_services.toaster.show(Tr::text("Đã chép %@ · tự xoá sau %llds", CopyFormats::label(format).toLower(), seconds),
                            QStringLiteral("checkmark.circle.fill"));
}

void SecretDetailModel::copyValue() { copyAs(int(CopyFormat::raw)); }

void SecretDetailModel::copyAs(int format)
{
    const std::optional<Secret> s = secret();
    // The format arrives as a bare number, and the cast below would accept any. A number outside
    // CopyFormats::all() copies nothing.
    if (!s || !CopyFormats::all().contains(CopyFormat(format)))
        return;
    copy(*s, CopyFormat(format));
}

void SecretDetailModel::copyEnvName()
{
    // The stored name, which may be empty, and not the derived one that runHint() shows. It is not
    // a secret, hence the plain copy.
    const QString name = envName();
    if (!name.isEmpty())
        m_services.clipboard.copyPlain(name);
}

// Hiding takes effect at once, while showing has to pass the unlock prompt first. The task from
// reveal() can be dropped because a QCoro task runs without being awaited.
void SecretDetailModel::toggleReveal()
{
    if (m_revealed)
        setRevealed(false);
    else
        reveal();
}

// Checks whether asking makes sense and starts the prompt. It is no coroutine itself: the waiting
// is done in the overload below, which reaches the page only through a QPointer. Without a key,
// without a way to authenticate or with a prompt already open it returns a finished false.
QCoro::Task<bool> SecretDetailModel::reveal()
{
    const std::optional<Secret> s = secret();
    if (!s || !m_services.authenticate || m_asking)
        return []() -> QCoro::Task<bool> { co_return false; }();
    // Set before the prompt is started, so a second click while it is open does not ask again.
    m_asking = true;
    // m_generation is handed over by value, as it stands when the question is asked.
    return reveal(QPointer(this), m_services.authenticate(Tr::text("Hiện %@", s->name)), m_generation);
}

QCoro::Task<bool> SecretDetailModel::reveal(QPointer<SecretDetailModel> self, QCoro::Task<bool> asked, quint64 generation)
{
    const bool proved = co_await std::move(asked);
    // The page may have been destroyed while the prompt was open. Nothing of it may be touched
    // before this check.
    if (!self)
        co_return false;
    // Cleared whatever the answer was. If it came after the returns below, one refusal would block
    // all later reveals.
    self->m_asking = false;
    // A yes counts only for the same visit to the same key: the generation moves on when the key
    // is switched or the page disappears, and the key may have been deleted meanwhile.
    if (!proved || self->m_generation != generation || !self->exists())
        co_return false;
    self->setRevealed(true);
    self->startHiding();
    co_return true;
}

void SecretDetailModel::startHiding()
{
    // The timer is made on the first reveal and then kept, so the connection is made once.
    // Connecting on every reveal would pile up handlers.
    if (!m_hideTimer) {
        m_hideTimer = m_services.makeTimer();
        connect(m_hideTimer.get(), &OneShotTimer::timeout, this, [this] { setRevealed(false); });
    }
    // Started over: the time counts from the latest reveal.
    m_hideTimer->start(revealTime);
}

// Leaving the page hides the value but keeps the key. The new generation also stops an unlock
// still being asked from revealing the value after the page has gone.
void SecretDetailModel::pageDisappeared()
{
    ++m_generation;
    if (m_hideTimer)
        m_hideTimer->stop();
    setRevealed(false);
}

void SecretDetailModel::toggleFavorite()
{
    // Works on a copy, so the page shows the new flag only once the store has taken it and
    // reported the change.
    std::optional<Secret> s = secret();
    if (!s)
        return;
    s->isFavorite = !s->isFavorite;
    m_services.store.update(*s);
}

// Goes to the key's team in two steps: the teams tab first, then after teamPause the team itself.
// The second step must not depend on this page being alive.
void SecretDetailModel::openTeam()
{
    const std::optional<Secret> s = secret();
    const std::optional<Team> team = s && s->team ? m_services.store.queries().teamForKey(*s->team) : std::nullopt;
    if (!team)
        return;
    AppRouter &router = m_services.router;
    router.setOpenTab(CYTab::teams);
    // The tab switch may take this page away: the pause belongs to the router.
    OneShotTimer *pause = m_services.makeTimer().release();
    pause->setParent(&router);
    // Only the router, the timer and a copy of the team's id are captured, nothing of this page.
    // deleteLater() is needed because the timer is still emitting its signal when the handler
    // runs.
    connect(pause, &OneShotTimer::timeout, &router, [&router, pause, id = team->id()] {
        router.setOpenTeam(id);
        pause->deleteLater();
    });
    pause->start(teamPause);
}

void SecretDetailModel::dismissExposures()
{
    if (exists())
        m_services.store.dismissExposures(m_id);
}

void SecretDetailModel::openProviderPage()
{
    const std::optional<Secret> s = secret();
    const std::optional<QUrl> page = s ? providerPage(*s) : std::nullopt;
    // Both the page address and the means to open it are optional; without either the call does
    // nothing.
    if (page && m_services.openURL)
        m_services.openURL(*page);
}

// Returns true only if the store removed the key, and deleted is emitted only then. A missing key
// gives false in silence, while a failed removal is explained in a toast.
bool SecretDetailModel::deleteSecret()
{
    if (!exists())
        return false;
    VaultStore &store = m_services.store;
    if (!store.deleteSecret(m_id)) {
        // The store's own error text is preferred, with a general message when it has none.
        const QString cause = store.loadErrorText().isEmpty() ? Tr::tr("Không xoá được key") : store.loadErrorText();
        m_services.toaster.show(cause, QStringLiteral("exclamationmark.triangle.fill"));
        return false;
    }
    Q_EMIT deleted();
    return true;
}

void SecretDetailModel::copyRunCommand() { copyAs(int(CopyFormat::cyRun)); }

void SecretDetailModel::installAndCopy() { installThenCopy(); }

QCoro::Task<bool> SecretDetailModel::installThenCopy()
{
    const std::optional<Secret> s = secret();
    if (!s)
        return []() -> QCoro::Task<bool> { co_return false; }();
    // The installer and the key are passed by value, so the coroutine owns its copies and can
    // finish even if this page is destroyed while it waits.
    return installThenCopy(QPointer(this), m_services.installCLI, *s);
}

// Copies the run command only after an installation that succeeded. The command is built from the
// key as it was when the user asked, not looked up again afterwards.
QCoro::Task<bool> SecretDetailModel::installThenCopy(QPointer<SecretDetailModel> self, Installer install, Secret secret)
{
    if (!install)
        co_return false;
    const bool installed = co_await install();
    // A page that went while the dialog was open copies nothing: its key may have gone too.
    if (!installed || !self)
        co_return false;
    self->copy(secret, CopyFormat::cyRun);
    co_return true;
}

QString SecretDetailModel::runLine() const
{
    const std::optional<Secret> s = secret();
    return s ? CopyFormats::text(CopyFormat::cyRun, *s) : QString();
}

// Lists the key's extra fields. Only secret fields are masked, and the reveal that shows the main
// value shows them too, so one unlock covers the whole page.
QVariantList SecretDetailModel::fieldRows() const
{
    const std::optional<Secret> s = secret();
    QVariantList rows;
    if (!s || !s->fields)
        return rows;
    for (const SecretField &field : *s->fields) {
        const QString value = field.isSecret && !m_revealed ? maskedPreview(field.value) : field.value;
        rows.append(QVariantMap{
            {QStringLiteral("id"), field.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("symbol"), field.isSecret ? QStringLiteral("lock.fill") : QStringLiteral("tag")},
            {QStringLiteral("title"), field.label.isEmpty() ? field.envName : field.label},
            {QStringLiteral("envName"), field.envName},
            {QStringLiteral("value"), value},
            {QStringLiteral("secret"), field.isSecret},
            {QStringLiteral("help"), Tr::text("Sao chép %@", field.label)},
        });
    }
    return rows;
}

namespace {

// Condenses the rows to a SHA-256 hash. That is enough to notice a change, and the page need not
// keep a second copy of the field values for comparing.
QByteArray digest(const QVariantList &rows)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << rows;
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // The serialised rows hold the values in clear while the page is revealed, so the buffer is
    // overwritten before it is released.
    bytes.fill('\0');
    return hash;
}

} // namespace

// Runs after every shownValueChanged, minute ticks included. fieldRowsChanged goes out only when
// the rows differ from the last ones, so a tick does not make the page rebuild its fields.
void SecretDetailModel::compareRows()
{
    QByteArray fields = digest(fieldRows());
    if (fields != m_fieldRowsDigest) {
        m_fieldRowsDigest = std::move(fields);
        Q_EMIT fieldRowsChanged();
    }
    // Passed on every time, without a comparison here: update() does its own and must run even for
    // equal rows to refresh their relative times.
    m_exposures->update(sortedExposures());
}

QString SecretDetailModel::runHint() const
{
    const std::optional<Secret> s = secret();
    // The name the run line really takes: a key without a name of its own runs under the
    // derived one.
    return s ? Tr::count("cy run %@ -- … xuất cả %n biến.", nullptr, qint64(s->envVars().size()), s->effectiveEnvName())
             : QString();
}

// Pairs each exposure with whether it still matters, newest first. Active means not dismissed and
// found with the value the key has now; once the value changes, the fingerprint differs and old
// findings turn inactive by themselves.
QList<SecretExposureList::Row> SecretDetailModel::sortedExposures() const
{
    const std::optional<Secret> s = secret();
    QList<SecretExposureList::Row> rows;
    if (!s || s->exposures.isEmpty())
        return rows;
    const QString current = s->fingerprint();
    rows.reserve(s->exposures.size());
    for (const Exposure &exposure : s->exposures)
        rows.append({exposure, !exposure.dismissed && exposure.fingerprint == current});
    // Stable, so exposures detected at the same moment keep their stored order instead of changing
    // places between refreshes.
    std::stable_sort(rows.begin(), rows.end(), [](const SecretExposureList::Row &a, const SecretExposureList::Row &b) {
        return a.exposure.detectedAt > b.exposure.detectedAt;
    });
    return rows;
}

QString SecretDetailModel::exposureState(const SecretExposureList::Row &row) const
{
    // The order of the checks counts. An inactive row was either dismissed or belongs to an
    // earlier value, so after the dismissed check only the rotated case is left. A row that is
    // both reads as dismissed.
    if (row.active)
        return Tr::text("Phát hiện %@", relativeDate(row.exposure.detectedAt));
    if (row.exposure.dismissed)
        return Tr::tr("Đã bỏ qua");
    return Tr::tr("Đã rotate — key cũ không còn dùng được");
}

QVariantList SecretDetailModel::exposureRows() const
{
    QVariantList rows;
    // Uses the rows the list model already holds, so both views of the exposures agree in content
    // and order.
    for (const SecretExposureList::Row &row : m_exposures->rows()) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), row.exposure.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("source"), row.exposure.source},
            {QStringLiteral("location"), row.exposure.location},
            {QStringLiteral("active"), row.active},
            {QStringLiteral("state"), exposureState(row)},
        });
    }
    return rows;
}

// False means just one thing: there is a key, but the command line tool is not known to be
// installed, and nothing was copied. A key that has gone gives true although nothing is copied.
bool SecretDetailModel::copyAgentCommand()
{
    if (!exists())
        return true;
    if (!m_services.isCLIInstalled || !m_services.isCLIInstalled())
        return false;
    copyRunCommand();
    return true;
}

namespace {

QVariantMap menuItem(const QString &title, const QString &icon, const QString &detail, bool destructive,
                     const QString &action, const QString &target = {})
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}, {QStringLiteral("detail"), detail},
            {QStringLiteral("destructive"), destructive}, {QStringLiteral("action"), action},
            {QStringLiteral("target"), target}};
}

QVariantMap menuSection(const QString &header, const QVariantList &items)
{
    return {{QStringLiteral("header"), header}, {QStringLiteral("items"), items}};
}

} // namespace

// Builds the menu from what the user may do: copying is there for any key, moving and deleting
// only for an editable one. The action names are the strings menuAction() compares against.
QVariantList SecretDetailModel::menuSections() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    QVariantList sections{menuSection(
        Tr::text("Chép kèm giá trị · tự xoá sau %llds", clipboardSeconds()),
        {menuItem(CopyFormats::label(CopyFormat::dotenv), QStringLiteral("doc.plaintext"), {}, false, QStringLiteral("dotenv")),
         menuItem(CopyFormats::label(CopyFormat::exportLine), QStringLiteral("terminal"), {}, false, QStringLiteral("export"))})};
    // A key of a team the user may only read can be neither moved nor deleted here.
    if (!editable())
        return sections;
    QVariantList moves;
    for (const Team &team : m_services.store.queries().teams()) {
        // Leaves out read-only teams and the one the key is in. A personal key has no team, and
        // nullopt equals no id, so it is offered every team that can be edited.
        if (team.canEdit && std::optional(team.id()) != s->team)
            moves.append(menuItem(team.name, QStringLiteral("person.2.fill"), Tr::tr("cả nhóm sẽ thấy"), false,
                                  QStringLiteral("move"), team.id()));
    }
    // The way back to the personal vault makes sense only for a team's key. Its empty target is
    // what moveTo() reads as no team.
    if (s->team)
        moves.append(menuItem(Tr::tr("Kho cá nhân"), QStringLiteral("person.fill"), Tr::tr("gỡ khỏi nhóm"), false,
                              QStringLiteral("move"), QString()));
    if (!moves.isEmpty())
        sections.append(menuSection(Tr::tr("Chuyển vào"), moves));
    sections.append(menuSection({}, {menuItem(Tr::tr("Xoá"), QStringLiteral("trash"), {}, true, QStringLiteral("delete"))}));
    return sections;
}

// Maps the menu's action names to calls. Any other name, "delete" included, does nothing here;
// removing the key is the work of deleteSecret().
void SecretDetailModel::menuAction(const QString &action, const QString &target)
{
    if (action == QLatin1String("dotenv"))
        copyAs(int(CopyFormat::dotenv));
    else if (action == QLatin1String("export"))
        copyAs(int(CopyFormat::exportLine));
    else if (action == QLatin1String("move"))
        moveTo(target);
}

bool SecretDetailModel::moveTo(const QString &team)
{
    const std::optional<Secret> s = secret();
    if (!s)
        return false;
    const std::optional<QString> destination = team.isEmpty() ? std::nullopt : std::optional(team);
    const std::optional<Secret> moved = m_services.store.moveToTeam(s->id, destination);
    if (!moved)
        return false;
    // Selects the id of the key the store returned instead of assuming that the move kept the old
    // one.
    m_services.router.setSelectedSecret(moved->id);
    const std::optional<Team> known = destination ? m_services.store.queries().teamForKey(*destination) : std::nullopt;
    m_services.toaster.show(Tr::text("Đã chuyển %@ vào %@", s->name, known ? known->name : Tr::tr("kho cá nhân")),
                            QStringLiteral("person.2.fill"));
    return true;
}

// A row's id: the value's place in the stored list and when it was set aside, so a list that
// changed under the page names nothing rather than another value.
static QString previousRowId(qsizetype index, const PreviousValue &previous)
{
    // The third value set aside at 1700000000000 ms gets "2:1700000000000". If an earlier entry is
    // dropped it moves to index 1, and the old id no longer matches it.
    return QStringLiteral("%1:%2").arg(index).arg(previous.setAsideAt.toMSecsSinceEpoch());
}

QVariantList SecretDetailModel::previousRows() const
{
    const std::optional<Secret> s = secret();
    if (!s)
        return {};
    QVariantList rows;
    // Runs from the end so the value stored last comes first, while i remains the stored index
    // that previousValue() needs to find the row again. With no values i starts at -1 and the loop
    // is skipped.
    for (qsizetype i = s->previousValues.size() - 1; i >= 0; --i) {
        const PreviousValue &previous = s->previousValues.at(i);
        rows.append(QVariantMap{
            {QStringLiteral("id"), previousRowId(i, previous)},
            {QStringLiteral("kept"), Tr::text("Giữ lại %@", relativeDate(previous.setAsideAt))},
            {QStringLiteral("preview"), maskedPreview(previous.value)},
        });
    }
    return rows;
}

// Rebuilds each row's id and compares it with the one given, instead of taking the id apart.
// Malformed or outdated ids therefore just find nothing.
std::optional<PreviousValue> SecretDetailModel::previousValue(const Secret &secret, const QString &rowId) const
{
    for (qsizetype i = 0; i < secret.previousValues.size(); ++i)
        if (previousRowId(i, secret.previousValues.at(i)) == rowId)
            return secret.previousValues.at(i);
    return std::nullopt;
}

void SecretDetailModel::copyPreviousValue(const QString &rowId)
{
    const std::optional<Secret> s = secret();
    const std::optional<PreviousValue> previous = s ? previousValue(*s, rowId) : std::nullopt;
    if (!previous)
        return;
    // Cleared after the delay like the current value, but markCopied() is not called, so the key's
    // copy time does not change.
    m_services.clipboard.copy(previous->value);
    m_services.toaster.show(Tr::text("Đã chép giá trị cũ · tự xoá sau %llds", clipboardSeconds()),
                            QStringLiteral("checkmark.circle.fill"));
}

bool SecretDetailModel::restorePreviousValue(const QString &rowId)
{
    const std::optional<Secret> s = secret();
    // Restoring changes the key and so needs edit rights, unlike copying an old value. The value
    // is looked up again by id, since the list may have changed since the page drew it.
    const std::optional<PreviousValue> previous = s && editable() ? previousValue(*s, rowId) : std::nullopt;
    if (!previous)
        return false;
    if (!m_services.store.restorePreviousValue(s->id, *previous)) {
        m_services.toaster.show(Tr::tr("Không khôi phục được giá trị cũ"), QStringLiteral("exclamationmark.triangle.fill"));
        return false;
    }
    m_services.toaster.show(Tr::tr("Đã khôi phục giá trị cũ — giá trị vừa thay được giữ lại"),
                            QStringLiteral("checkmark.circle.fill"));
    return true;
}

void SecretDetailModel::copyField(const QString &fieldId)
{
    const std::optional<Secret> s = secret();
    if (!s || !s->fields)
        return;
    const QUuid id = QUuid::fromString(fieldId);
    for (const SecretField &field : *s->fields) {
        if (field.id != id)
            continue;
        // A field that is not secret is copied plainly, with no clearing, copy time or toast.
        if (!field.isSecret) {
            m_services.clipboard.copyPlain(field.value);
            return;
        }
        m_services.clipboard.copy(field.value);
        // The copy time belongs to the whole key, so copying one secret field marks the key as
        // copied.
        m_services.store.markCopied(s->id);
        m_services.toaster.show(Tr::text("Đã chép %@ · tự xoá sau %llds", field.label, clipboardSeconds()),
                                QStringLiteral("checkmark.circle.fill"));
        return;
    }
}
