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
#include "Vault/VaultStore.h"

#include <algorithm>

namespace {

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

SafetyModel::SafetyModel(AppServices &services, QObject *parent)
    : SafetyModel(Services{services.store, services.router, {}, QTimeZone::systemTimeZone(), {}, services.minuteTick},
                  parent)
{
}

SafetyModel::SafetyModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_tips(new SecurityTipModel(m_services.draw, this))
{
    VaultStore &store = m_services.store;
    connect(&store, &VaultStore::itemsChanged, this, &SafetyModel::refresh);
    connect(&store, &VaultStore::loadedChanged, this, &SafetyModel::refresh);
    connect(&LanguageSwitcher::shared(), &LanguageSwitcher::languageChanged, this, &SafetyModel::refresh);
    if (m_services.minutes)
        connect(m_services.minutes, &MinuteTick::ticked, this, &SafetyModel::refresh);
    m_overview = derive(store, m_services.locale, m_services.zone);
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
        for (const Exposure &exposure : active) {
            if (!sources.contains(exposure.source))
                sources.append(exposure.source);
        }
        std::sort(sources.begin(), sources.end());
        return L10n::fill(words.exposed, {sources.join(QStringLiteral(", "))});
    }
    case Health::expired:
    case Health::expiringSoon:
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

SafetyModel::Overview SafetyModel::derive(const VaultStore &store, const QString &locale, const QTimeZone &zone)
{
    Overview out;
    const QDateTime now = store.clock().now();
    const QList<Secret> &items = store.items();
    out.total = int(items.size());
    const DateText::Writer dates(locale, zone);
    const RowWords words;
    QList<Row> expiring;
    for (const Secret &secret : items) {
        // Active exposures make a key exposed before any other rule; found once for both.
        const QList<Exposure> active = secret.exposures.isEmpty() ? QList<Exposure>() : secret.activeExposures();
        const int health = active.isEmpty() ? secret.health(now, zone) : Health::exposed;
        if (health == Health::safe) {
            ++out.safeCount;
            continue;
        }
        Row row{secret.id, secret.name, SecretKinds::rawValue(secret.kind), secret.service,
                subtitle(secret, health, active, now, dates, zone, words), health};
        switch (health) {
        case Health::exposed:
            out.exposed.append(std::move(row));
            break;
        case Health::expired:
        case Health::rotationDue:
            ++out.dueCount;
            out.rotate.append(std::move(row));
            break;
        default:
            expiring.append(std::move(row));
            break;
        }
    }
    out.rotate.append(expiring);
    for (const QList<Secret> &group : store.duplicateGroups()) {
        QStringList groupNames;
        groupNames.reserve(group.size());
        for (const Secret &secret : group)
            groupNames.append(secret.name);
        out.duplicateLabels.append(groupNames.join(QStringLiteral(" · ")));
    }
    return out;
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
    if (m_overview.dueCount < 1)
        return Tr::tr("Mọi khoá đều ổn");
    return Tr::text("%lld key cần rotate", qint64(m_overview.dueCount));
}

QString SafetyModel::heroSubtitle() const
{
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
    const bool calm = m_overview.exposed.isEmpty() && m_overview.dueCount == 0;
    return int(calm ? BeChot::Mood::Proud : BeChot::Mood::Worried);
}

QVariantList SafetyModel::rows(const QList<Row> &rows) const
{
    QVariantList out;
    out.reserve(rows.size());
    for (const Row &row : rows) {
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
    const QUuid uuid = QUuid::fromString(id);
    if (uuid == m_rotating)
        return;
    m_rotating = uuid;
    Q_EMIT rotatingChanged();
}

void SafetyModel::openSecret(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return;
    m_services.router.setSelectedSecret(uuid);
    m_services.router.setOpenTab(CYTab::vault);
}

void SafetyModel::refresh()
{
    m_overview = derive(m_services.store, m_services.locale, m_services.zone);
    Q_EMIT changed();
}

QVariantMap SafetyModel::testState() const
{
    QString rotatingName;
    if (!m_rotating.isNull()) {
        if (const std::optional<Secret> secret = m_services.store.secretWithID(m_rotating))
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
