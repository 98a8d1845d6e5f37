/*
 * Turns the vault's stored keys into the lists, counts and hero texts of the Safety screen. Store
 * changes, language switches and minute ticks lead to rederive, directly or through refresh, and
 * rederive has assemble walk the items in store order. For each item a callback supplies a
 * KeyState, taken from m_keys while it still holds and made by deriveKey otherwise. The static
 * derive runs the same steps with nothing kept. The result lands in m_overview, which the property
 * getters read, and changed is emitted after it is replaced.
 */
#include "Screens/Safety/SafetyModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "DesignSystem/BeChot.h"
#include "DesignSystem/CYStyles.h"
#include "Model/SecretHealth.h"
#include "Screens/Safety/SecurityTipModel.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Text.h"
#include "Vault/VaultStore.h"

#include <algorithm>

namespace {

// QUuid::fromString reads this form back, so an id handed out in a row can return through
// openSecret or setRotating.
QString idText(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }

QStringList names(const QList<SafetyModel::Row> &rows)
{
    QStringList out;
    out.reserve(rows.size());
    for (const SafetyModel::Row &row : rows)
        out.append(row.name);
    return out;
}

} // namespace

SafetyModel::SafetyModel(QObject *parent)
    : SafetyModel(AppServices::current(), parent)
{
}

// Services is filled by position here, so reordering its fields means reordering this list: store,
// router, locale, zone, draw, minutes, language.
SafetyModel::SafetyModel(AppServices &services, QObject *parent)
    : SafetyModel(Services{services.store, services.router, {}, QTimeZone::systemTimeZone(), {}, services.minuteTick,
                           &services.language},
                  parent)
{
}

// The tips model reads m_services, not the parameter, which has been moved from by then. This
// relies on m_services being declared before m_tips in the class.
SafetyModel::SafetyModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_tips(new SecurityTipModel(m_services.draw, m_services.language, this))
{
    VaultStore &store = m_services.store;
    connect(&store, &VaultStore::itemsChanged, this, [this] { rederive(); });
    connect(&store, &VaultStore::loadedChanged, this, &SafetyModel::refresh);
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &SafetyModel::refresh);
    // The health of a key moves with the clock only at its own dates: kept results stay.
    if (m_services.minutes)
        connect(m_services.minutes, &MinuteTick::ticked, this, [this] { rederive(); });
    // The first derivation runs here, so the getters have an overview before any signal arrives.
    rederive();
}

namespace {

// The row texts' formats, looked up once per derivation rather than once per row.
struct RowWords {
    QString exposed = Tr::tr("Lộ trong %@");
    QString expires = Tr::tr("Hết hạn %@");
    QString expired = Tr::tr("Đã hết hạn %@");
    QString overdue = Tr::tr("Quá hạn rotate từ %@");
};

QString subtitle(const Secret &secret, int health, const QList<Exposure> &active, const QDateTime &now,
                 const DateText::Writer &dates, const QTimeZone &zone, const RowWords &words)
{
    switch (health) {
    case Health::exposed: {
        QStringList sources;
        // Each source is named once, however many exposures it has: exposures in b, a and b again
        // read "a, b".
        for (const Exposure &exposure : active) {
            if (!sources.contains(exposure.source))
                sources.append(exposure.source);
        }
        // Sorting keeps the line independent of the order of the exposures, so a mere reordering
        // does not make the row differ.
        std::sort(sources.begin(), sources.end());
        return L10n::fill(words.exposed, {sources.join(QStringLiteral(", "))});
    }
    case Health::expired:
    case Health::expiringSoon:
        // rowSubtitle takes the health from its caller, so it may not match the key's dates. A
        // missing date gives an empty line instead of reading an empty optional.
        if (secret.expiresAt)
            return L10n::fill(health == Health::expired ? words.expired : words.expires,
                              {dates.relative(*secret.expiresAt, now)});
        return {};
    case Health::rotationDue:
        if (secret.rotateEveryDays) {
            // Calendar days in the zone, as the health rule counts them: across a clock change
            // the due date stays the same day of the calendar.
            const QDateTime due = secret.rotatedAt.toTimeZone(zone).addDays(*secret.rotateEveryDays);
            return L10n::fill(words.overdue, {dates.abbreviated(due)});
        }
        return {};
    default:
        return {};
    }
}

} // namespace

namespace {

// The first of the dates at which the health rules compare `now` that is not before it: until
// then every comparison comes out as it does at `now`. None when there is no such date.
std::optional<QDateTime> nextHealthMove(const Secret &secret, const QDateTime &now, const QTimeZone &zone)
{
    std::optional<QDateTime> next;
    const auto consider = [&](const QDateTime &date) {
        // A date equal to now is kept on purpose: the comparison may come out differently a moment
        // later, and with `until` equal to now stillHolds refuses the state at the next look.
        if (date.isValid() && date >= now && (!next || date < *next))
            next = date;
    };
    if (secret.expiresAt) {
        // Both ends of the expiring window count. Before the window its start is the nearer date,
        // inside it only the expiry is left, and after the expiry neither is.
        consider(*secret.expiresAt);
        consider(secret.expiresAt->addMSecs(-Health::expiringSoonSeconds * 1000));
    }
    // The same calendar arithmetic as the due date in subtitle. Counting in plain seconds instead
    // could put `until` an hour away from that date across a clock change.
    if (secret.rotateEveryDays)
        consider(secret.rotatedAt.toTimeZone(zone).addDays(*secret.rotateEveryDays));
    return next;
}

SafetyModel::KeyState deriveKey(const Secret &secret, const QDateTime &now, const QTimeZone &zone,
                                const DateText::Writer &dates, const RowWords &words)
{
    SafetyModel::KeyState state;
    // Active exposures make a key exposed before any other rule; found once for both.
    const QList<Exposure> active = secret.exposures.isEmpty() ? QList<Exposure>() : secret.activeExposures();
    state.health = active.isEmpty() ? secret.health(now, zone) : Health::exposed;
    // Normalized so that a letter with an accent groups with the same letter stored as two code
    // points. The stored value itself is not altered.
    state.canonicalValue = Text::nfc(secret.value);
    state.from = now;
    // An exposure stays until the key changes, whatever the clock does.
    if (state.health != Health::exposed)
        state.until = nextHealthMove(secret, now, zone);
    // These two lines are relative to now, so their wording can age while the health stays the
    // same. The rotation line names a calendar date and does not.
    state.timeWorded = state.health == Health::expired || state.health == Health::expiringSoon;
    // A safe key keeps an empty row, which assemble does not read. The `secret` and `walk` fields
    // are left for rederive to fill, since derive has no use for them.
    if (state.health != Health::safe)
        state.row = SafetyModel::Row{secret.id, secret.name, SecretKinds::rawValue(secret.kind), secret.service,
                                     subtitle(secret, state.health, active, now, dates, zone, words), state.health};
    return state;
}

// A kept state still holds at `now`: the clock has not gone back, has not reached the next
// date the health depends on, and the line does not count from now.
bool stillHolds(const SafetyModel::KeyState &state, const QDateTime &now)
{
    // Reused only when a second derivation runs at the very same instant, for example after
    // another key changed.
    if (state.timeWorded)
        return state.from == now;
    // For a state derived at 12:00 with `until` at 15:00, 14:59 still holds, while 15:00 and 11:59
    // do not. Going back matters because dates already past at 12:00 were left out of `until`.
    return state.from <= now && (!state.until || now < *state.until);
}

// The overview of the store's items from each one's state, in their order; groups of two or
// more keys with one value (canonically) in the order of their first key.
SafetyModel::Overview assemble(const QList<Secret> &items, const std::function<const SafetyModel::KeyState &(qsizetype)> &stateOf)
{
    SafetyModel::Overview out;
    out.total = int(items.size());
    QList<SafetyModel::Row> expiring;
    QHash<QString, QList<qsizetype>> byValue;
    byValue.reserve(items.size());
    QList<QString> valueOrder;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // This reference is good only until the next stateOf call, which may overwrite the state
        // or move it within the hash. Whatever is needed from it has to be copied in this pass.
        const SafetyModel::KeyState &state = stateOf(i);
        QList<qsizetype> &holders = byValue[state.canonicalValue];
        // QHash has no order of its own, so the first sight of each value is recorded here to
        // order the groups.
        if (holders.isEmpty())
            valueOrder.append(state.canonicalValue);
        holders.append(i);
        switch (state.health) {
        case Health::safe:
            ++out.safeCount;
            break;
        case Health::exposed:
            out.exposed.append(state.row);
            break;
        case Health::expired:
        case Health::rotationDue:
            // Counts only expired and due keys. Expiring ones share the rotate list but not this
            // number, so dueCount can be smaller than the list.
            ++out.dueCount;
            out.rotate.append(state.row);
            break;
        default:
            expiring.append(state.row);
            break;
        }
    }
    // Appended after the loop so that store order cannot mix the two kinds: A expiring, B due and
    // C expired give B, C, A, with a dueCount of 2.
    out.rotate.append(expiring);
    for (const QString &value : std::as_const(valueOrder)) {
        const QList<qsizetype> &holders = byValue.value(value);
        // Keys A, B and C with values x, y and x give the single label "A · C"; y has one holder
        // and is passed over.
        if (holders.size() < 2)
            continue;
        QStringList groupNames;
        groupNames.reserve(holders.size());
        for (const qsizetype i : holders)
            groupNames.append(items.at(i).name);
        out.duplicateLabels.append(groupNames.join(QStringLiteral(" · ")));
    }
    return out;
}

} // namespace

// Shares deriveKey and assemble with rederive, so a change to the rules in either helper reaches
// both paths.
SafetyModel::Overview SafetyModel::derive(const VaultStore &store, const QString &locale, const QTimeZone &zone)
{
    const QDateTime now = store.clock().now();
    const QList<Secret> &items = store.queries().items();
    const DateText::Writer dates(locale, zone);
    const RowWords words;
    KeyState state;
    return assemble(items, [&](qsizetype i) -> const KeyState & {
        state = deriveKey(items.at(i), now, zone, dates, words);
        return state;
    });
}

QString SafetyModel::rowSubtitle(const Secret &secret, int health, const QDateTime &now, const QString &locale,
                                 const QTimeZone &zone)
{
    return subtitle(secret, health, health == Health::exposed ? secret.activeExposures() : QList<Exposure>(), now,
                    DateText::Writer(locale, zone), zone, RowWords());
}

QString SafetyModel::heroTitle() const
{
    const qint64 exposed = m_overview.exposed.size();
    if (exposed >= 1)
        return Tr::text("%lld key bị lộ", exposed);
    // Expiring keys do not disturb the hero: with two of them and nothing worse, dueCount is 0 and
    // the title is the calm one, although allClear is false.
    if (m_overview.dueCount < 1)
        return Tr::tr("Mọi khoá đều ổn");
    return Tr::text("%lld key cần rotate", qint64(m_overview.dueCount));
}

QString SafetyModel::heroSubtitle() const
{
    // Exposed, due and expiring keys are part of the total but not of the safe count, so the two
    // differ whenever any key is listed above.
    return Tr::count("%n khoá · %lld an toàn", nullptr, qint64(m_overview.total), qint64(m_overview.safeCount));
}

int SafetyModel::heroStyle() const
{
    if (!m_overview.exposed.isEmpty())
        return CYCardStyle::Danger;
    return m_overview.dueCount >= 1 ? CYCardStyle::Sand : CYCardStyle::Mint;
}

int SafetyModel::heroMood() const
{
    // The same two conditions choose the title and the card style, so a change to one of the three
    // belongs in all of them.
    const bool calm = m_overview.exposed.isEmpty() && m_overview.dueCount == 0;
    return int(calm ? BeChot::Mood::Proud : BeChot::Mood::Worried);
}

QVariantList SafetyModel::rows(const QList<Row> &rows) const
{
    QVariantList out;
    out.reserve(rows.size());
    for (const Row &row : rows) {
        // The cast is needed because rows() is const while openSecret and rotate, which a row
        // reaches through its host, are not.
        out.append(QVariantMap{{QStringLiteral("host"), QVariant::fromValue(const_cast<SafetyModel *>(this))},
                               {QStringLiteral("id"), idText(row.id)},
                               {QStringLiteral("name"), row.name},
                               {QStringLiteral("kind"), row.kind},
                               {QStringLiteral("service"), row.service},
                               {QStringLiteral("subtitle"), row.subtitle},
                               {QStringLiteral("health"), row.health}});
    }
    return out;
}

QVariant SafetyModel::exposedRows() const { return rows(m_overview.exposed); }
QVariant SafetyModel::rotateRows() const { return rows(m_overview.rotate); }

QString SafetyModel::rotating() const { return m_rotating.isNull() ? QString() : idText(m_rotating); }

void SafetyModel::setRotating(const QString &id)
{
    // Text that is not a UUID parses to the null id, which stands for no open sheet, so passing ""
    // closes it. The id is not looked up in the store.
    const QUuid uuid = QUuid::fromString(id);
    if (uuid == m_rotating)
        return;
    m_rotating = uuid;
    Q_EMIT rotatingChanged();
}

void SafetyModel::openSecret(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    // An unreadable id leaves both the selection and the open tab as they were.
    if (uuid.isNull())
        return;
    m_services.router.setSelectedSecret(uuid);
    m_services.router.setOpenTab(CYTab::vault);
}

void SafetyModel::refresh()
{
    // stillHolds looks only at the clock, so without this a row worded in the previous language
    // would be reused.
    m_keys.clear();
    // The hero's words are looked up at each reading: a new language shows even when the
    // overview is the same.
    rederive(true);
}


void SafetyModel::rederive(bool notify)
{
    const VaultStore &store = m_services.store;
    const QList<Secret> &items = store.queries().items();
    const QDateTime now = store.clock().now();
    // Incremented before use, so the first walk is 1 and 0 stays free to mark an entry that has
    // not been derived.
    const quint64 walk = ++m_walk;
    // Made only when a key needs it: writing dates sets up the locale's formatters.
    std::optional<DateText::Writer> dates;
    std::optional<RowWords> words;
    KeyState twin;
    Overview overview = assemble(items, [&](qsizetype i) -> const KeyState & {
        const Secret &secret = items.at(i);
        const auto derived = [&] {
            if (!dates) {
                dates.emplace(m_services.locale, m_services.zone);
                words.emplace();
            }
            KeyState state = deriveKey(secret, now, m_services.zone, *dates, *words);
            state.secret = secret;
            state.walk = walk;
            return state;
        };
        // Inserts an empty entry with walk 0 for a key seen for the first time, which the test
        // below then fills.
        KeyState &state = m_keys[secret.id];
        // A second item with the same identity is derived on its own, never kept.
        if (state.walk == walk) {
            // Held outside the lambda so that the returned reference outlives the call. Storing it
            // in m_keys would overwrite the first item's state, and the two would replace each
            // other at every derivation.
            twin = derived();
            return twin;
        }
        // The comparison of the whole key comes last, so it is skipped when the clock alone
        // already rules out reuse.
        if (state.walk == 0 || !stillHolds(state, now) || !(state.secret == secret))
            state = derived();
        // Reused states are stamped too; otherwise the removal below would drop them and the next
        // derivation would start over.
        state.walk = walk;
        return state;
    });
    // Keys no longer stored are not kept.
    m_keys.removeIf([walk](const QHash<QUuid, KeyState>::iterator &it) { return it->walk != walk; });
    // The kept states are already up to date here, so leaving early only spares the screen a
    // signal.
    if (overview == m_overview && !notify)
        return;
    // Replaced before the signal, because listeners read the new values through the getters while
    // it is being delivered.
    m_overview = std::move(overview);
    Q_EMIT changed();
}

QVariantMap SafetyModel::testState() const
{
    QString rotatingName;
    if (!m_rotating.isNull()) {
        // m_rotating is not cleared when its key leaves the store; the name reported is then
        // empty, as it is with no sheet open.
        if (const std::optional<Secret> secret = m_services.store.queries().secretWithID(m_rotating))
            rotatingName = secret->name;
    }
    return {
        {QStringLiteral("hero"),
         QVariantMap{{QStringLiteral("title"), heroTitle()},
                     {QStringLiteral("subtitle"), heroSubtitle()},
                     {QStringLiteral("style"), QString::fromLatin1(QMetaEnum::fromType<CYCardStyle::Style>().valueToKey(heroStyle()))},
                     {QStringLiteral("mood"), QString::fromLatin1(QMetaEnum::fromType<BeChot::Mood>().valueToKey(heroMood()))}}},
        {QStringLiteral("exposed"), names(m_overview.exposed)},
        {QStringLiteral("rotate"), names(m_overview.rotate)},
        {QStringLiteral("allClear"), allClear()},
        {QStringLiteral("duplicates"), m_overview.duplicateLabels},
        {QStringLiteral("rotating"), rotatingName},
        {QStringLiteral("tip"), QVariantMap{{QStringLiteral("index"), m_tips->index()}, {QStringLiteral("hidden"), m_tips->hidden()}}},
    };
}
