/*
 * Presents the vault's keys as a flat, filtered list in the store's order, along with the filter
 * menu, the filter chips, the banners and the suggestion actions. A row holds just an identity and
 * a position in the store's list; data() reads the key itself from the store at each call. Each
 * change of query, filter, scope, store or minute ends in refresh(), which takes the wanted
 * positions from filteredPositions() and turns the present rows into them with the smallest
 * signals it can. Search texts are cached per key and have to be dropped before refresh() runs
 * whenever a key or a team has changed.
 */
#include "Screens/Vault/VaultListModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Detection/ServiceProvider.h"
#include "Model/MaskedPreview.h"
#include "Screens/Vault/SecretLook.h"
#include "Support/Localization.h"
#include "Support/Text.h"
#include "Vault/SecretSuggestion.h"
#include "Vault/VaultStore.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <type_traits>

namespace {

// More moves than this after a change of the store's order redraw the whole list instead.
constexpr int maxMoves = 64;

// `needle` in `haystack`, both composed: a match whose last character goes on with a
// combining mark (a letter that only its accent tells apart) does not count.
bool containsWhole(const QString &haystack, const QString &needle)
{
    // Each refused match moves the search on by one character. Looking for x in x, a combining
    // mark, x: the match at 0 is followed by the mark and refused, the one at 2 ends the text and
    // counts.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            return false;
        const qsizetype end = at + needle.size();
        if (end >= haystack.size() || !haystack.at(end).isMark())
            return true;
        from = at + 1;
    }
}

QString capitalizedWords(const QString &text)
{
    // Splitting keeps empty parts, so doubled spaces survive the join unchanged.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = Text::upper(Text::prefix(word, 1)) + Text::lower(Text::dropPrefix(word, 1));
    }
    return words.join(QLatin1Char(' '));
}

// Picks the best name for a suggestion: the recognised name, the provider's, the variable's, and
// last the label of the kind. Empty strings are passed over like absent ones. With nothing but the
// variable MY_API_KEY, the underscores become spaces and the result is "My Api Key".
QString displayName(const Detection &detection)
{
    if (detection.name && !detection.name->isEmpty())
        return *detection.name;
    if (detection.provider)
        return detection.provider->name;
    if (detection.envName && !detection.envName->isEmpty())
        return capitalizedWords(QString(*detection.envName).replace(QLatin1Char('_'), QLatin1Char(' ')));
    return SecretKinds::label(detection.kind);
}

} // namespace

VaultListModel::VaultListModel(QObject *parent)
    : VaultListModel(AppServices::current(), parent)
{
}

VaultListModel::VaultListModel(AppServices &services, QObject *parent)
    : QAbstractListModel(parent)
    , m_services(services)
{
    // The services are held by reference and have to outlive this model.
    VaultStore &store = m_services.store;
    connect(&store, &VaultStore::itemsChanged, this, &VaultListModel::itemsChanged);
    connect(&store, &VaultStore::teamsChanged, this, &VaultListModel::teamsChanged);
    connect(&store, &VaultStore::suggestionsChanged, this, &VaultListModel::suggestionsChanged);
    // The vault section and a team's chip follow the teams while the popover is open.
    connect(&store, &VaultStore::teamsChanged, this, &VaultListModel::filterRowsChanged);
    connect(&m_services.language, &LanguageSwitcher::languageChanged, this, &VaultListModel::retranslate);
    // A row's health and the banners move with time as well as with changes: an expiry or a
    // rotation date passes while the list shows.
    if (m_services.minuteTick)
        connect(m_services.minuteTick, &MinuteTick::ticked, this, &VaultListModel::minutePassed);
    // The baseline for touchedSinceSeen(): without it the first change of the store would report
    // every key as new.
    m_seen = store.queries().items();
    refresh(true);
    updateBanners();
}

int VaultListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Reads through to the store, so nothing about a key is copied into the row and health is worked
// out at the time of the read.
QVariant VaultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const QList<Secret> &items = m_services.store.queries().items();
    // The store's list can already differ from the rows while a change is being worked in, and
    // refresh() marks removed keys with position -1. Checking the identity as well as the range
    // keeps a stale row from showing another key's data.
    if (row.position < 0 || row.position >= items.size() || items.at(row.position).id != row.id)
        return {};
    const Secret &secret = items.at(row.position);
    switch (role) {
    case SecretRole:
        return SecretLook::row(secret, m_services.store.queries(), m_services.store.clock());
    case IdRole:
        return secret.id.toString(QUuid::WithoutBraces);
    case NameRole:
    case Qt::DisplayRole:
        return secret.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> VaultListModel::roleNames() const
{
    return {{SecretRole, "secret"}, {IdRole, "secretId"}, {NameRole, "name"}};
}

void VaultListModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refresh(false);
}

void VaultListModel::setFilter(VaultFilter filter)
{
    if (filter == m_filter)
        return;
    // Has to be read before the filter is assigned, so that activeFilterChanged comes just when
    // the answer flips and not on a switch from one active filter to another.
    const bool wasActive = hasActiveFilter();
    m_filter = filter;
    Q_EMIT filterChanged();
    Q_EMIT filterRowsChanged();
    if (wasActive != hasActiveFilter())
        Q_EMIT activeFilterChanged();
    refresh(false);
}

void VaultListModel::setFilterName(const QString &raw)
{
    // An unknown name leaves the current filter in place rather than falling back to all.
    if (const std::optional<VaultFilter> filter = VaultFilters::fromRawValue(raw))
        setFilter(*filter);
}

// The scope has three states: none lets every vault through, an empty string means the personal
// keys, anything else is a team's key. Callers must keep none and empty apart.
void VaultListModel::setScope(const std::optional<QString> &scope)
{
    if (scope == m_scope)
        return;
    const bool wasActive = hasActiveFilter();
    m_scope = scope;
    Q_EMIT scopeChanged();
    Q_EMIT filterRowsChanged();
    if (wasActive != hasActiveFilter())
        Q_EMIT activeFilterChanged();
    refresh(false);
}

QVariant VaultListModel::scopeOrNull() const
{
    // A null variant reaches QML as null, which stays distinct from the empty string of the
    // personal scope.
    return m_scope ? QVariant(*m_scope) : QVariant::fromValue(nullptr);
}

void VaultListModel::setScopeValue(const QVariant &value)
{
    // Both null and undefined from QML clear the scope; an empty string goes on as the personal
    // one.
    if (value.isNull() || !value.isValid())
        setScope(std::nullopt);
    else
        setScope(value.toString());
}

void VaultListModel::setShowFilter(bool show)
{
    if (show == m_showFilter)
        return;
    m_showFilter = show;
    Q_EMIT showFilterChanged();
}

void VaultListModel::setSelection(const QString &id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

QVariantList VaultListModel::filters() const
{
    QVariantList out;
    for (VaultFilter filter : VaultFilters::allCases()) {
        out.append(QVariantMap{{QStringLiteral("value"), VaultFilters::rawValue(filter)},
                               {QStringLiteral("title"), VaultFilters::label(filter)}});
    }
    return out;
}

namespace {

// One row of the filter popover. The action and value are the two arguments activate() dispatches
// on, and the host is the model to call it on.
QVariantMap menuRow(QObject *host, const QString &title, const QString &icon, bool selected, const QString &action,
                    const QString &value = {})
{
    return {{QStringLiteral("host"), QVariant::fromValue(host)},
            {QStringLiteral("title"), title},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("action"), action},
            {QStringLiteral("value"), value}};
}

// A chip carries no value, since the actions given to it only clear something.
QVariantMap chip(QObject *host, const QString &icon, const QString &title, const QString &action)
{
    return {{QStringLiteral("host"), QVariant::fromValue(host)},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("title"), title},
            {QStringLiteral("accessibleName"), Tr::text("Bỏ lọc %@", title)},
            {QStringLiteral("action"), action}};
}

} // namespace

QVariantList VaultListModel::kindRows() const
{
    QVariantList out;
    for (VaultFilter filter : VaultFilters::allCases()) {
        // The getter is const but a QObject pointer in a variant is not, hence the cast; the model
        // itself is not changed here.
        out.append(menuRow(const_cast<VaultListModel *>(this), VaultFilters::label(filter), {}, filter == m_filter, QStringLiteral("setFilter"),
                           VaultFilters::rawValue(filter)));
    }
    return out;
}

QVariantList VaultListModel::vaultRows() const
{
    // Without teams there is no vault to choose between, so the section is empty rather than
    // showing two rows of the same meaning.
    const QList<Team> &teams = m_services.store.queries().teams();
    if (teams.isEmpty())
        return {};
    auto *host = const_cast<VaultListModel *>(this);
    QVariantList out{
        menuRow(host, Tr::tr("Mọi kho"), QStringLiteral("square.stack"), !m_scope, QStringLiteral("clearScope")),
        menuRow(host, Tr::tr("Cá nhân"), QStringLiteral("person.fill"), m_scope && m_scope->isEmpty(),
                QStringLiteral("setPersonalScope")),
    };
    for (const Team &team : teams) {
        const QString key = team.id();
        out.append(menuRow(host, team.name, QStringLiteral("person.2.fill"), m_scope == key, QStringLiteral("setTeamScope"), key));
    }
    return out;
}

QVariantList VaultListModel::chips() const
{
    QVariantList out;
    auto *host = const_cast<VaultListModel *>(this);
    // Chips depend on the filter and scope alone, not on the menu's rows, so a scope can still be
    // cleared here when the last team has gone and vaultRows() is empty.
    if (m_filter != VaultFilter::all)
        out.append(chip(host, QStringLiteral("line.3.horizontal.decrease"), VaultFilters::label(m_filter),
                        QStringLiteral("clearKindFilter")));
    if (m_scope) {
        if (m_scope->isEmpty()) {
            out.append(chip(host, QStringLiteral("person.fill"), Tr::tr("Cá nhân"), QStringLiteral("clearScope")));
        } else {
            // A team no longer here is named by its key, and can still be cleared.
            const std::optional<Team> team = m_services.store.queries().teamForKey(*m_scope);
            out.append(chip(host, QStringLiteral("person.2.fill"), team ? team->name : *m_scope, QStringLiteral("clearScope")));
        }
    }
    return out;
}

void VaultListModel::clearFilters()
{
    // Each setter refreshes the list by itself and returns early when nothing changes, so clearing
    // both takes two refreshes at most.
    setFilter(VaultFilter::all);
    setScope(std::nullopt);
}

void VaultListModel::clearFiltersAndClose()
{
    clearFilters();
    setShowFilter(false);
}

void VaultListModel::activate(const QString &action, const QString &value)
{
    // The names must match those put into the rows by vaultRows(), kindRows() and chips(); a name
    // not listed here does nothing.
    if (action == QLatin1String("setFilter"))
        setFilterName(value);
    else if (action == QLatin1String("setTeamScope"))
        setTeamScope(value);
    else if (action == QLatin1String("setPersonalScope"))
        setPersonalScope();
    else if (action == QLatin1String("clearScope"))
        clearScope();
    else if (action == QLatin1String("clearKindFilter"))
        clearKindFilter();
    else if (action == QLatin1String("clearFilters"))
        clearFilters();
    else if (action == QLatin1String("clearFiltersAndClose"))
        clearFiltersAndClose();
}

// Counts the whole store, whatever the filter and the query leave visible.
int VaultListModel::totalCount() const { return int(m_services.store.queries().items().size()); }

QString VaultListModel::countText() const { return Tr::count("%n khoá", nullptr, qint64(totalCount())); }

QString VaultListModel::content() const { return m_content; }

bool VaultListModel::hasSuggestion() const { return !m_services.store.queries().suggestions().isEmpty(); }

QList<QUuid> VaultListModel::rowIDs() const
{
    QList<QUuid> out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.append(row.id);
    return out;
}

QStringList VaultListModel::rowNames() const
{
    QStringList out;
    out.reserve(m_rows.size());
    // Goes through data(), so a row whose key no longer matches the store gives an empty name
    // instead of a wrong one.
    for (int i = 0; i < m_rows.size(); ++i)
        out.append(data(index(i), NameRole).toString());
    return out;
}

// Trims spaces and tabs from both ends, then brings the rest to the form the cached texts have: "
// \tAPI " becomes "api". A query of blanks alone becomes empty, which filteredPositions() takes as
// no query at all.
QString VaultListModel::normalizedQuery(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return searchForm(query.mid(begin, end - begin));
}

// Query and texts must both pass through here, or equal words could differ in case or composition.
// Accents are kept: ã is composed to one character, so "ma" does not find "mã".
QString VaultListModel::searchForm(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Lower-casing can decompose (İ becomes i and a combining dot): compose afterwards.
    return Text::nfc(Text::lower(Text::nfc(text)));
}

QString VaultListModel::suggestionTitle(const SecretSuggestion &suggestion)
{
    const QString name = displayName(suggestion.detection);
    return std::visit(
        [&name](const auto &origin) -> QString {
            using T = std::decay_t<decltype(origin)>;
            // The origins are different types with different members, so the choice has to be made
            // at compile time: a plain if would not compile, as origin.path is missing in some of
            // them. The last branch takes every origin not named before it.
            if constexpr (std::is_same_v<T, SecretSuggestion::AgentHistory>)
                return Tr::text("%@ chưa lưu, nằm trong %@", name, origin.source);
            else if constexpr (std::is_same_v<T, SecretSuggestion::DownloadedFile>)
                return Tr::text("%@ trong tệp tải về %@", name, QFileInfo(origin.path).fileName());
            else if constexpr (std::is_same_v<T, SecretSuggestion::Agent>)
                return Tr::text("%@ đề nghị lưu %@", origin.name, name);
            else
                return Tr::text("Vừa copy %@ — lưu lại nhé?", name);
        },
        suggestion.origin);
}

void VaultListModel::startQuickSave() { m_services.router.setQuickSave(QuickSaveRequest::withText(std::nullopt)); }

void VaultListModel::saveSuggestion()
{
    const QList<SecretSuggestion> &suggestions = m_services.store.queries().suggestions();
    if (suggestions.isEmpty())
        return;
    QuickSaveRequest request = QuickSaveRequest::withSuggestion(suggestions.first());
    // The recognised value goes along as the text, next to the suggestion it came from. The first
    // suggestion is the one the banner shows, so the two agree.
    request.text = suggestions.first().detection.value;
    m_services.router.setQuickSave(std::move(request));
}

void VaultListModel::dismissSuggestion()
{
    const QList<SecretSuggestion> &suggestions = m_services.store.queries().suggestions();
    if (!suggestions.isEmpty()) {
        // A copy, because the list belongs to the store and may change during the dismissal, which
        // would leave a reference into it dangling.
        const SecretSuggestion first = suggestions.first();
        m_services.store.dismissSuggestion(first);
    }
}

// Compares the store's keys with those of the last call and gives the identities added, changed or
// removed; a key that merely moved is not among them. It also takes the new list as the next
// baseline, so it must run once per change: a second call finds nothing.
QSet<QUuid> VaultListModel::touchedSinceSeen()
{
    const QList<Secret> &items = m_services.store.queries().items();
    QSet<QUuid> touched;
    // Most changes leave every key where it was, or move a few: the keys are compared where
    // they stood, and looked up only where that is another key.
    QHash<QUuid, qsizetype> seenAt;
    bool aligned = true;
    qsizetype found = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Secret &secret = items.at(i);
        const Secret *before = nullptr;
        if (i < m_seen.size() && m_seen.at(i).id == secret.id) {
            before = &m_seen.at(i);
        } else {
            // Runs at the first key out of place and builds the index just once; a change that
            // leaves the keys where they stood never pays for it.
            if (std::exchange(aligned, false)) {
                seenAt.reserve(m_seen.size());
                // The first of two with one identity, as the store finds it.
                for (qsizetype k = m_seen.size() - 1; k >= 0; --k)
                    seenAt.insert(m_seen.at(k).id, k);
            }
            const qsizetype k = seenAt.value(secret.id, -1);
            before = k >= 0 ? &m_seen.at(k) : nullptr;
        }
        if (before)
            ++found;
        // No earlier version means a new key; otherwise the whole key is compared, so any
        // difference its equality sees counts.
        if (!before || !(*before == secret))
            touched.insert(secret.id);
    }
    // Keys gone: their rows go and their texts are dropped. Each key seen found again (a key
    // moved, none removed) needs no search for them.
    if (aligned) {
        // With every key still in its place, the removed ones can only be the tail of the old
        // list: five seen and three stored leaves those at 3 and 4.
        for (qsizetype k = items.size(); k < m_seen.size(); ++k)
            touched.insert(m_seen.at(k).id);
    } else if (found < m_seen.size()) {
        QSet<QUuid> stored;
        stored.reserve(items.size());
        for (const Secret &secret : items)
            stored.insert(secret.id);
        for (const Secret &secret : std::as_const(m_seen)) {
            if (!stored.contains(secret.id))
                touched.insert(secret.id);
        }
    }
    m_seen = items;
    return touched;
}

void VaultListModel::itemsChanged()
{
    // The texts of touched keys have to go before refresh(), which would otherwise filter by the
    // old ones. The other keys keep theirs, and just the list by position is built again.
    const QSet<QUuid> touched = touchedSinceSeen();
    for (const QUuid &id : touched)
        m_prepared.remove(id);
    m_preparedValid = false;
    refresh(true, &touched);
    updateBanners();
}

void VaultListModel::teamsChanged()
{
    // Each cached entry may contain its team's name, so all are dropped. refresh() gets no set of
    // touched keys and therefore reports every row as changed.
    m_prepared.clear();
    m_preparedValid = false;
    refresh(true);
    updateBanners();
}

void VaultListModel::suggestionsChanged() { updateBanners(); }

void VaultListModel::minutePassed()
{
    // The attention filter depends on the clock, so rows can come or go although the store has not
    // changed. Rows that stay are then announced too, since their health may have moved.
    refresh(false);
    updateBanners();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SecretRole});
}

void VaultListModel::retranslate()
{
    updateBanners();
    // The health label inside the row's map is translated when read, so the rows have to be read
    // again.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SecretRole});
    Q_EMIT languageChanged();
    Q_EMIT filterRowsChanged();
}

void VaultListModel::updateBanners()
{
    const VaultStore &store = m_services.store;
    // One banner at a time: exposed keys are the more urgent and hide the count of those due.
    if (const int exposed = store.queries().exposedCount(); exposed > 0)
        m_dueBanner = Tr::text("%lld key bị lộ — rotate ngay", qint64(exposed));
    else if (const qsizetype due = store.queries().attentionSecrets().size(); due > 0)
        m_dueBanner = Tr::text("%lld key đến hạn rotate", qint64(due));
    else
        m_dueBanner.clear();

    const QList<SecretSuggestion> &suggestions = store.queries().suggestions();
    if (suggestions.isEmpty()) {
        m_suggestionTitle.clear();
        m_suggestionPreview.clear();
    } else {
        m_suggestionTitle = suggestionTitle(suggestions.first());
        m_suggestionPreview = maskedPreview(suggestions.first().detection.value);
        // The preview shows the first suggestion and counts the others: three of them end in " ·
        // +2".
        if (suggestions.size() > 1)
            m_suggestionPreview += QStringLiteral(" · +%1").arg(suggestions.size() - 1);
    }
    // Sent on every call, even when the texts came out the same.
    Q_EMIT storeChanged();
}

// The texts by position, parallel to the store's items, so the filter can index them without a
// lookup per key. Valid until the next change of items or teams.
const QList<VaultListModel::Prepared> &VaultListModel::preparedTexts()
{
    if (m_preparedValid)
        return m_preparedAt;
    const QList<Secret> &items = m_services.store.queries().items();
    m_preparedAt.clear();
    m_preparedAt.reserve(items.size());
    // Two items with one identity share their texts: the first one's, as the store finds it.
    for (const Secret &secret : items)
        m_preparedAt.append(prepared(secret));
    m_preparedValid = true;
    return m_preparedAt;
}

// Makes the search texts of a key or takes them from the cache. The reference points into the hash
// and may not survive the next insertion, so it has to be copied before another call. The key's
// value is not among the texts, so a search cannot match it.
const VaultListModel::Prepared &VaultListModel::prepared(const Secret &secret)
{
    auto found = m_prepared.find(secret.id);
    if (found != m_prepared.end())
        return *found;
    const VaultStore &store = m_services.store;
    Prepared entry;
    if (secret.team) {
        if (const std::optional<Team> team = store.queries().teamForKey(*secret.team))
            entry.texts.append(searchForm(team->name));
    }
    entry.texts.append(searchForm(secret.name));
    entry.texts.append(searchForm(secret.envName));
    if (const std::optional<ServiceProvider> provider = ServiceProvider::forID(secret.service))
        entry.texts.append(searchForm(provider->name));
    entry.texts.append(searchForm(secret.note));
    return *m_prepared.insert(secret.id, std::move(entry));
}

// Gives the positions that pass filter, scope and query, in ascending order; refresh() relies on
// that order for its merge.
QList<qsizetype> VaultListModel::filteredPositions()
{
    const QList<Secret> &items = m_services.store.queries().items();
    const QString needle = normalizedQuery(m_query);
    // Texts are prepared only for a query that is not blank, so plain filtering costs no text
    // work.
    const QList<Prepared> *texts = needle.isEmpty() ? nullptr : &preparedTexts();
    const Clock &clock = m_services.store.clock();
    QList<qsizetype> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Secret &secret = items.at(i);
        if (!VaultFilters::matches(m_filter, secret, clock))
            continue;
        // A key without a team counts as the empty string, which is the personal scope.
        if (m_scope && secret.team.value_or(QString()) != *m_scope)
            continue;
        if (texts) {
            const QStringList &candidates = texts->at(i).texts;
            if (std::none_of(candidates.cbegin(), candidates.cend(),
                             [&needle](const QString &text) { return containsWhole(text, needle); }))
                continue;
        }
        out.append(i);
    }
    return out;
}

// Rebuilds all rows in one reset. Views then read everything afresh, so no further signal about
// rows is needed, though they may lose their scroll position.
void VaultListModel::setRowsAsReset(const QList<qsizetype> &positions)
{
    const QList<Secret> &items = m_services.store.queries().items();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(positions.size());
    for (qsizetype position : positions)
        m_rows.append({items.at(position).id, position});
    endResetModel();
}

// Turns the present rows into the wanted ones in up to four steps: drop keys no longer stored,
// move the rest into the store's order, merge with the wanted positions, announce changed keys.
// With storeChanged false the rows' positions still hold and the merge alone is enough. Every edit
// of m_rows has to stand between its begin and end calls, or attached views lose track of the
// rows.
void VaultListModel::refresh(bool storeChanged, const QSet<QUuid> *touched)
{
    const QList<Secret> &items = m_services.store.queries().items();
    const QList<qsizetype> wanted = filteredPositions();

    // Where each key stands now, and the rows that come in (and read their key afresh).
    QHash<QUuid, qsizetype> positions;
    QSet<QUuid> arrived;
    if (storeChanged && !m_rows.isEmpty()) {
        positions.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            positions.insert(items.at(i).id, i);
        // A key no longer stored goes at once.
        for (Row &row : m_rows)
            row.position = positions.value(row.id, -1);
        // Walks backwards so that removals do not shift rows still to be checked, and takes
        // neighbours as one run. With positions 0, -1, -1, 4, rows 1 to 2 go in one signal and the
        // walk goes on at row 0.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (m_rows.at(i).position >= 0)
                continue;
            qsizetype first = i;
            while (first > 0 && m_rows.at(first - 1).position < 0)
                --first;
            beginRemoveRows({}, int(first), int(i));
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
        // The store's order changed: the rows follow it by moves, or all at once when many.
        int moves = 0;
        // An insertion sort in which rows before k are already in order. Positions 0, 3, 1, 2 take
        // two moves: 1 goes to row 1, giving 0, 1, 3, 2, and then 2 goes to row 2.
        for (qsizetype k = 1; k < m_rows.size(); ++k) {
            if (m_rows.at(k).position > m_rows.at(k - 1).position)
                continue;
            if (++moves > maxMoves) {
                // The rows may be half sorted by now, which does not matter as the reset replaces
                // them all.
                setRowsAsReset(wanted);
                emitContentIfChanged();
                return;
            }
            const auto target = std::upper_bound(m_rows.cbegin(), m_rows.cbegin() + k, m_rows.at(k).position,
                                                 [](qsizetype p, const Row &row) { return p < row.position; });
            const qsizetype to = target - m_rows.cbegin();
            beginMoveRows({}, int(k), int(k), {}, int(to));
            m_rows.move(k, to);
            endMoveRows();
        }
    }

    // Both lists now follow the store's order: one walk removes and inserts runs.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < m_rows.size() || j < wanted.size()) {
        // Positions are compared, so both lists must be ascending. Rows at 0, 2, 5 against wanted
        // 0, 3, 5: 0 stays, 2 is smaller than 3 and goes, 3 is inserted before 5, and 5 stays.
        if (i < m_rows.size() && j < wanted.size() && m_rows.at(i).position == wanted.at(j)) {
            ++i;
            ++j;
        } else if (i < m_rows.size() && (j == wanted.size() || m_rows.at(i).position < wanted.at(j))) {
            // The index i stays put after a removal, because the next row slides into its place.
            qsizetype last = i;
            while (last + 1 < m_rows.size() && (j == wanted.size() || m_rows.at(last + 1).position < wanted.at(j)))
                ++last;
            beginRemoveRows({}, int(i), int(last));
            m_rows.remove(i, last - i + 1);
            endRemoveRows();
        } else {
            qsizetype last = j;
            while (last + 1 < wanted.size() && (i == m_rows.size() || wanted.at(last + 1) < m_rows.at(i).position))
                ++last;
            QList<Row> added;
            added.reserve(last - j + 1);
            for (qsizetype k = j; k <= last; ++k) {
                added.append({items.at(wanted.at(k)).id, wanted.at(k)});
                if (touched)
                    arrived.insert(added.constLast().id);
            }
            beginInsertRows({}, int(i), int(i + added.size() - 1));
            // Opens the gap with blank rows and fills it at once, so the run is inserted as one
            // block before the views are told.
            m_rows.insert(i, added.size(), Row{});
            std::copy(added.cbegin(), added.cend(), m_rows.begin() + i);
            endInsertRows();
            i += added.size();
            j = last + 1;
        }
    }
    // Rows that came in read their key afresh; those that were there are told only when
    // their key changed.
    if (storeChanged && !positions.isEmpty())
        rowsChanged(touched, arrived, positions);
    emitContentIfChanged();
}

// Tells the views which of the rows that stayed show a changed key. Without a set of touched keys,
// all rows are announced.
void VaultListModel::rowsChanged(const QSet<QUuid> *touched, const QSet<QUuid> &arrived,
                                 const QHash<QUuid, qsizetype> &positions)
{
    if (m_rows.isEmpty())
        return;
    const QList<int> roles{SecretRole, NameRole};
    if (!touched) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), roles);
        return;
    }
    // The rows follow the store's order: each touched key's row is found by its position.
    QList<int> changed;
    for (const QUuid &id : *touched) {
        // Keys that just came in were read on insertion, and removed ones have no position;
        // neither needs a signal.
        const qsizetype position = arrived.contains(id) ? -1 : positions.value(id, -1);
        if (position < 0)
            continue;
        const auto row = std::lower_bound(m_rows.cbegin(), m_rows.cend(), position,
                                          [](const Row &r, qsizetype p) { return r.position < p; });
        // A touched key may be hidden by the filter; the search then lands on the next row, which
        // the identity check refuses.
        if (row != m_rows.cend() && row->id == id)
            changed.append(int(row - m_rows.cbegin()));
    }
    // The set has no order, and the runs below can only be found in sorted rows. Rows 1, 2, 3 and
    // 7 give two signals, one for 1 to 3 and one for 7.
    std::sort(changed.begin(), changed.end());
    for (qsizetype i = 0; i < changed.size(); ++i) {
        qsizetype last = i;
        while (last + 1 < changed.size() && changed.at(last + 1) == changed.at(last) + 1)
            ++last;
        Q_EMIT dataChanged(index(changed.at(i)), index(changed.at(last)), roles);
        i = last;
    }
}

void VaultListModel::emitContentIfChanged()
{
    // An empty store is tested first, so it shows as such even under a query; noMatch means there
    // are keys but none passes.
    const QString content = m_services.store.queries().items().isEmpty() ? QStringLiteral("firstKey")
                            : m_rows.isEmpty()                  ? QStringLiteral("noMatch")
                                                                : QStringLiteral("rows");
    if (content == m_content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
}
