/*
 * Decides what the vault tab shows as the layout, the router's selection and the store change.
 * Taps and deletions enter through choose() and detailDeleted(), which act on the router when wide
 * and on the path of pages when narrow. Router and store signals come back through
 * selectionChanged(), updateDetail() and storeLoaded(). The list selection and detail id are
 * computed afresh on each read, and the copies kept in members serve only to tell whether a change
 * needs announcing. appear() has to run before the first key is chosen or a request is turned into
 * a page.
 */
#include "Screens/Vault/VaultScreenModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "DesignSystem/CYLayout.h"
#include "Vault/VaultStore.h"

#include <algorithm>
#include <utility>

namespace {

QString text(const std::optional<QUuid> &id) { return id ? id->toString(QUuid::WithoutBraces) : QString(); }

} // namespace

VaultScreenModel::VaultScreenModel(QObject *parent)
    : VaultScreenModel(AppServices::current(), parent)
{
}

VaultScreenModel::VaultScreenModel(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&m_services.router, &AppRouter::selectedSecretChanged, this, &VaultScreenModel::selectionChanged);
    // A selected key deleted or arriving elsewhere changes what the pane shows.
    connect(&m_services.store, &VaultStore::itemsChanged, this, &VaultScreenModel::updateDetail);
    connect(&m_services.store, &VaultStore::loadedChanged, this, &VaultScreenModel::storeLoaded);
    // Seeded with the present values, so the first signal is sent only for a real difference.
    m_listSelection = listSelection();
    m_detailId = detailId();
}

// The layout turns wide where the narrowest column and the detail fit.
static_assert(CYLayoutAttached::wideFrom == VaultScreenModel::minColumnWidth + VaultScreenModel::columnGap + VaultScreenModel::minDetailWidth);

qreal VaultScreenModel::columnWidthFor(qreal layoutWidth)
{
    // At 1000 the share is 420; at 790 the detail's need wins, 790 - 32 - 430 = 328 against 331.8;
    // at 1200 the 504 is cut to 440. Below 782 the column stays at 320 and the detail pane gets
    // less than its minimum.
    const qreal share = std::min(0.42 * layoutWidth, layoutWidth - columnGap - minDetailWidth);
    return std::clamp(share, minColumnWidth, maxColumnWidth);
}

void VaultScreenModel::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    Q_EMIT wideChanged();
    // listSelection() depends on m_wide, so this comparison must follow the assignment: the same
    // router value reads as "" when narrow.
    if (m_listSelection != listSelection()) {
        m_listSelection = listSelection();
        Q_EMIT listSelectionChanged();
    }
    if (m_appeared)
        layoutAppeared();
}

void VaultScreenModel::setLayoutWidth(qreal width)
{
    if (qFuzzyCompare(width, m_layoutWidth))
        return;
    m_layoutWidth = width;
    Q_EMIT layoutWidthChanged();
}

QStringList VaultScreenModel::pathTexts() const
{
    QStringList out;
    out.reserve(m_path.size());
    for (const QUuid &id : m_path)
        out.append(id.toString(QUuid::WithoutBraces));
    return out;
}

QString VaultScreenModel::listSelection() const { return m_wide ? text(m_services.router.selectedSecret()) : QString(); }

QString VaultScreenModel::detailId() const
{
    // A selection whose key is not in the store gives "", and the router keeps it, so the detail
    // appears once the key arrives.
    const std::optional<QUuid> selected = m_services.router.selectedSecret();
    if (!selected || !m_services.store.queries().secretWithID(*selected))
        return {};
    return text(selected);
}

void VaultScreenModel::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    // What another screen asked for before this one existed is opened as a change would be:
    // the request is never left standing. A later switch to the narrow layout keeps the
    // router's value, which was the wide layout's selection and no request.
    if (!m_wide)
        pushSelectedSecret();
    layoutAppeared();
}

void VaultScreenModel::layoutAppeared()
{
    // The window comes on screen as the vault is still being read: the first key is chosen
    // once it has been.
    m_selectWhenLoaded = m_wide && !m_services.store.isLoaded();
    if (m_wide)
        selectFirstIfNone();
}

void VaultScreenModel::storeLoaded()
{
    updateDetail();
    // The loaded test comes first, so a signal sent while not loaded leaves the flag set. The
    // exchange then uses it up, and later loads choose nothing.
    if (!m_services.store.isLoaded() || !std::exchange(m_selectWhenLoaded, false))
        return;
    if (m_wide)
        selectFirstIfNone();
}

void VaultScreenModel::choose(const QString &id)
{
    if (m_wide)
        selectInList(id);
    else
        pushDetail(id);
}

void VaultScreenModel::detailDeleted()
{
    if (m_wide)
        clearSelection();
    else
        popToList();
}

void VaultScreenModel::selectInList(const QString &id)
{
    // Text that is no UUID parses to a null one and is ignored.
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull())
        m_services.router.setSelectedSecret(uuid);
}

void VaultScreenModel::pushDetail(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return;
    // Worked on as a copy because setPath() compares with m_path to decide whether to signal.
    QList<QUuid> path = m_path;
    path.append(uuid);
    setPath(std::move(path));
}

void VaultScreenModel::clearSelection() { m_services.router.setSelectedSecret(std::nullopt); }

void VaultScreenModel::popToList() { setPath({}); }

void VaultScreenModel::popDetail()
{
    if (m_path.isEmpty())
        return;
    QList<QUuid> path = m_path;
    path.removeLast();
    setPath(std::move(path));
}

void VaultScreenModel::selectFirstIfNone()
{
    if (m_services.router.selectedSecret())
        return;
    const QList<Secret> &items = m_services.store.queries().items();
    if (!items.isEmpty())
        m_services.router.setSelectedSecret(items.first().id);
}

void VaultScreenModel::pushSelectedSecret()
{
    if (m_wide)
        return;
    const std::optional<QUuid> requested = m_services.router.selectedSecret();
    if (!requested)
        return;
    // Replaces the whole stack: with pages A and B open, a request for C leaves only C. If the
    // reset below signals again, the nested call finds no request and stops.
    setPath({*requested});
    m_services.router.setSelectedSecret(std::nullopt);
}

void VaultScreenModel::selectionChanged()
{
    if (m_listSelection != listSelection()) {
        m_listSelection = listSelection();
        Q_EMIT listSelectionChanged();
    }
    updateDetail();
    // Before appear() a request stays in the router, and appear() picks it up.
    if (m_appeared && !m_wide)
        pushSelectedSecret();
}

void VaultScreenModel::setPath(QList<QUuid> path)
{
    if (path == m_path)
        return;
    m_path = std::move(path);
    Q_EMIT pathChanged();
}

void VaultScreenModel::updateDetail()
{
    const QString id = detailId();
    if (id == m_detailId)
        return;
    m_detailId = id;
    Q_EMIT detailIdChanged();
}
