/*
 * Filters the vault store's items and pending suggestions down to one scan source and turns the
 * result into rows for QML. refresh() alone fills the two lists, after a new source or a signal
 * from the store or the language switcher, and its one signal covers every property except
 * rotating. A row carries its position, which saveUnknown() and dismissUnknown() take back, so a
 * position holds only until the next refresh. Saving goes out through the router and dismissing
 * through the store; neither edits the lists here.
 */
#include "Screens/Safety/SourceFindingsModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Model/MaskedPreview.h"
#include "Screens/Safety/ScanFindings.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

SourceFindingsModel::SourceFindingsModel(QObject *parent)
    : SourceFindingsModel(AppServices::current(), parent)
{
}

// Services holds references and a pointer into the AppServices object, which therefore has to
// outlive the model.
SourceFindingsModel::SourceFindingsModel(AppServices &services, QObject *parent)
    : SourceFindingsModel(Services{services.store, services.router, &services.language}, parent)
{
}

SourceFindingsModel::SourceFindingsModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    // No refresh() follows the connections: without a source both lists are empty anyway, and
    // setSource() does the first derivation.
    VaultStore &store = m_services.store;
    connect(&store, &VaultStore::itemsChanged, this, &SourceFindingsModel::refresh);
    connect(&store, &VaultStore::suggestionsChanged, this, &SourceFindingsModel::refresh);
    connect(&store, &VaultStore::loadedChanged, this, &SourceFindingsModel::refresh);
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &SourceFindingsModel::refresh);
}

// A key with three active exposures, one of them from this source, is listed with that one alone;
// a key with none from here is left out. The order of the items is kept.
QList<SourceFindingsModel::Exposed> SourceFindingsModel::exposedHere(const ScanSource &source, const QList<Secret> &items)
{
    QList<Exposed> out;
    for (const Secret &secret : items) {
        QList<Exposure> kept;
        for (const Exposure &exposure : secret.activeExposures()) {
            if (ScanFindings::matchesSource(source, exposure.source))
                kept.append(exposure);
        }
        if (!kept.isEmpty())
            out.append({secret, kept});
    }
    return out;
}

QList<SourceFindingsModel::Unknown> SourceFindingsModel::unknownHere(const ScanSource &source,
                                                                     const QList<SecretSuggestion> &suggestions)
{
    QList<Unknown> out;
    for (const SecretSuggestion &suggestion : suggestions) {
        // get_if yields null for a suggestion of another origin, which is passed over. The
        // location is stored beside the suggestion so that the rows need not open the variant
        // again.
        const auto *history = std::get_if<SecretSuggestion::AgentHistory>(&suggestion.origin);
        if (history && ScanFindings::matchesSource(source, history->source))
            out.append({suggestion, history->location});
    }
    return out;
}

void SourceFindingsModel::setSource(const QString &id)
{
    // The comparison is with the source actually held. After an unknown id that is the empty one,
    // so setting the same unknown id again derives again, while setting "" returns here.
    if (id == m_source.id)
        return;
    const ScanSource *source = ScanSource::find(id);
    m_source = source ? *source : ScanSource{};
    refresh();
}

void SourceFindingsModel::refresh()
{
    // Without a source the lists are emptied instead of left standing, so the findings of the
    // previous source do not linger.
    if (m_source.id.isEmpty()) {
        m_exposed.clear();
        m_unknown.clear();
    } else {
        m_exposed = exposedHere(m_source, m_services.store.queries().items());
        m_unknown = unknownHere(m_source, m_services.store.queries().suggestions());
    }
    // Emitted even when both lists come out the same, because a language switch or a new source
    // changes the texts alone.
    Q_EMIT changed();
}

QString SourceFindingsModel::subtitle() const
{
    if (empty())
        return Tr::tr("Không có vấn đề nào");
    // The first number counts keys, not places: one key seen in five places counts as 1. When just
    // one list has entries, the other is still named, with 0.
    return Tr::count("%n key bị lộ", "findings", qint64(m_exposed.size())) + QStringLiteral(" · ")
           + Tr::count("%n key chưa lưu", "findings", qint64(m_unknown.size()));
}

QString SourceFindingsModel::mood() const { return empty() ? QStringLiteral("proud") : QStringLiteral("worried"); }

QString SourceFindingsModel::emptyText() const
{
    return Tr::text("Không tìm thấy key nào trong lịch sử %@.", m_source.name);
}

QVariant SourceFindingsModel::exposedRows() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_exposed.size(); ++i) {
        const auto &[secret, exposures] = m_exposed.at(i);
        QStringList locations;
        for (qsizetype j = 0; j < exposures.size() && j < shownLocations; ++j)
            locations.append(exposures.at(j).location);
        // Five exposures show three locations and give 2 here; three give 0 and one gives -2, and
        // both of these leave the text empty.
        const qsizetype more = exposures.size() - shownLocations;
        // The row carries the model itself so that its receiver can call back into it. The getter
        // is const but the variant needs a non-const pointer, hence the cast.
        out.append(QVariantMap{
            {QStringLiteral("host"), QVariant::fromValue(const_cast<SourceFindingsModel *>(this))},
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("id"), secret.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), secret.name},
            {QStringLiteral("kind"), SecretKinds::rawValue(secret.kind)},
            {QStringLiteral("service"), secret.service},
            {QStringLiteral("locations"), locations},
            {QStringLiteral("more"), more > 0 ? Tr::count("+%n chỗ khác", nullptr, qint64(more)) : QString()},
            {QStringLiteral("last"), i == m_exposed.size() - 1},
        });
    }
    return out;
}

QVariant SourceFindingsModel::unknownRows() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_unknown.size(); ++i) {
        const auto &[suggestion, location] = m_unknown.at(i);
        // The index is what saveUnknown() and dismissUnknown() expect, not the id. The detected
        // value passes through maskedPreview() before it enters the row.
        out.append(QVariantMap{
            {QStringLiteral("host"), QVariant::fromValue(const_cast<SourceFindingsModel *>(this))},
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("id"), suggestion.id()},
            {QStringLiteral("title"), ScanFindings::detectionTitle(suggestion.detection)},
            {QStringLiteral("masked"), maskedPreview(suggestion.detection.value)},
            {QStringLiteral("location"), location},
            {QStringLiteral("symbol"), ScanFindings::kindSymbol(suggestion.detection.kind)},
            {QStringLiteral("last"), i == m_unknown.size() - 1},
        });
    }
    return out;
}

void SourceFindingsModel::setRotating(const QString &id)
{
    // Setting the same key again emits nothing. refresh() does not touch this id, so it outlasts a
    // change of the lists or of the source.
    if (id == m_rotating)
        return;
    m_rotating = id;
    Q_EMIT rotatingChanged();
}

void SourceFindingsModel::saveUnknown(int index)
{
    // The index comes from a row drawn earlier and may lie past the end of a list that has shrunk
    // since. An index still in range means whichever suggestion stands there now.
    if (index < 0 || index >= m_unknown.size())
        return;
    // A copy, because a handler of closeRequested can run before the emit returns and may change
    // the source, which replaces the list under a reference.
    const SecretSuggestion suggestion = m_unknown.at(index).first;
    Q_EMIT closeRequested();
    QuickSaveRequest request = QuickSaveRequest::withSuggestion(suggestion);
    // The editor gets the full value here, which the rows hold only in masked form.
    request.text = suggestion.detection.value;
    m_services.router.setQuickSaveAfter(std::move(request), saveDelay);
}

void SourceFindingsModel::dismissUnknown(int index)
{
    if (index < 0 || index >= m_unknown.size())
        return;
    // Copied for the same reason: the store may announce the change during the call, and refresh()
    // then replaces m_unknown.
    const SecretSuggestion suggestion = m_unknown.at(index).first;
    m_services.store.dismissSuggestion(suggestion);
}

QVariantMap SourceFindingsModel::testState() const
{
    QVariantList exposed;
    for (const auto &[secret, exposures] : m_exposed) {
        QStringList locations;
        // All locations are listed here, without the limit of three that exposedRows() applies.
        for (const Exposure &exposure : exposures)
            locations.append(exposure.location);
        exposed.append(QVariantMap{{QStringLiteral("name"), secret.name}, {QStringLiteral("locations"), locations}});
    }
    QVariantList unknown;
    for (const auto &[suggestion, location] : m_unknown)
        unknown.append(QVariantMap{{QStringLiteral("fingerprint"), suggestion.id()},
                                   {QStringLiteral("title"), ScanFindings::detectionTitle(suggestion.detection)},
                                   {QStringLiteral("location"), location}});
    return {{QStringLiteral("source"), m_source.id},
            {QStringLiteral("title"), title()},
            {QStringLiteral("subtitle"), subtitle()},
            {QStringLiteral("mood"), mood()},
            {QStringLiteral("exposed"), exposed},
            {QStringLiteral("unknown"), unknown},
            {QStringLiteral("rotating"), m_rotating}};
}
