#include "App/RootViewModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/QuickGuide.h"
#include "App/ScreenCatalog.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

// Fake key for the demonstration (never a real one): "export", the variable, and a value of
// the OpenAI project-key shape, 72 bytes in all.
const QString RootViewModel::demonstrationLine =
    QStringLiteral("export OPENAI_API_KEY=\"sk-proj-Tn4Wb8Rq2Hs6Jd1Mx7Cv3Ly9Pg5Ke0Uf2Ya8Zr6B\"");

namespace {

QString screenOf(CYTab tab)
{
    switch (tab) {
    case CYTab::vault:
        // Until the vault screen exists, its list stands alone on the tab.
        return ScreenCatalog::contains(QStringLiteral("VaultView")) ? QStringLiteral("VaultView")
                                                                     : QStringLiteral("VaultListView");
    case CYTab::teams:
        return QStringLiteral("TeamsView");
    case CYTab::safety:
        return QStringLiteral("SafetyView");
    case CYTab::agent:
        return QStringLiteral("AgentView");
    case CYTab::settings:
        return QStringLiteral("SettingsView");
    }
    return QString();
}

} // namespace

RootViewModel::RootViewModel(QObject *parent)
    : RootViewModel(AppServices::current(), parent)
{
}

RootViewModel::RootViewModel(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_tab(services.router.takeResumeTab().value_or(CYTabs::launchTab(services.arguments)))
{
    services.router.setShownTab(m_tab);
    VaultStore &store = services.store;
    // The store counts the keys that need attention at every load and save: the badge reads
    // those counts instead of deriving every key's health again for each of a load's notices.
    connect(&store, &VaultStore::alertCountChanged, this, &RootViewModel::updateBadges);
    connect(&store, &VaultStore::warnCountChanged, this, &RootViewModel::updateBadges);
    connect(&store, &VaultStore::suggestionsChanged, this, &RootViewModel::updateBadges);
    connect(&store, &VaultStore::loadedChanged, this, &RootViewModel::updateBadges);
    AppRouter &router = services.router;
    connect(&router, &AppRouter::openTabChanged, this, &RootViewModel::applyOpenTab);
    connect(&router, &AppRouter::quickSaveChanged, this, &RootViewModel::sheetChanged);
    connect(&router, &AppRouter::showGuideChanged, this, &RootViewModel::sheetChanged);
    updateBadges();
}

QString RootViewModel::tabName() const { return CYTabs::rawValue(m_tab); }

int RootViewModel::tabPosition() const { return int(CYTabs::all().indexOf(m_tab)); }

QString RootViewModel::tabScreen() const { return screenOf(m_tab); }

QVariantList RootViewModel::tabs() const
{
    QVariantList rows;
    const QList<CYTab> all = CYTabs::all();
    for (int i = 0; i < all.size(); ++i) {
        const CYTab tab = all.at(i);
        const int count = badge(tab);
        rows.append(QVariantMap{
            {QStringLiteral("value"), CYTabs::rawValue(tab)},
            {QStringLiteral("title"), CYTabs::title(tab)},
            {QStringLiteral("icon"), CYTabs::icon(tab, false)},
            {QStringLiteral("selectedIcon"), CYTabs::icon(tab, true)},
            {QStringLiteral("shortcut"), QStringLiteral("Ctrl+%1").arg(i + 1)},
            {QStringLiteral("position"), i},
            {QStringLiteral("badge"), count},
            {QStringLiteral("badgeText"), badgeText(count)},
        });
    }
    return rows;
}

QString RootViewModel::sheet() const
{
    // Built behind the lock screen, the view holds no request (a quick save carries a key's
    // value) until it appears.
    if (!m_appeared)
        return QString();
    const AppRouter &router = m_services.router;
    if (router.quickSave() && ScreenCatalog::contains(QStringLiteral("SecretEditorView")))
        return QStringLiteral("quickSave");
    if (router.showGuide() && ScreenCatalog::contains(QStringLiteral("QuickGuideView")))
        return QStringLiteral("guide");
    return QString();
}

int RootViewModel::badge(CYTab tab) const { return tab == CYTab::safety ? m_safetyBadge : 0; }

QString RootViewModel::badgeText(int count)
{
    if (count <= 0)
        return QString();
    if (count < 100)
        return Tr::text("%lld", qlonglong(count));
    return Tr::tr("99+");
}

void RootViewModel::select(const QString &tab)
{
    if (const std::optional<CYTab> chosen = CYTabs::fromRawValue(tab))
        setTab(*chosen);
}

void RootViewModel::selectPosition(int position)
{
    const QList<CYTab> all = CYTabs::all();
    if (position >= 0 && position < all.size())
        setTab(all.at(position));
}

void RootViewModel::appear()
{
    // Once per view: shown again after the lock screen faded in over it, it appears no more.
    if (m_appeared)
        return;
    m_appeared = true;
    // A request made while the lock screen showed is carried out now; left pending, it would
    // swallow every later request for the same tab.
    applyOpenTab();
    if (!sheet().isEmpty())
        Q_EMIT sheetChanged();
    AppRouter &router = m_services.router;
    // The router's timer outlives this view on purpose: the guide is asked for even when the
    // view has gone.
    if (QuickGuide::shouldShow(m_services.arguments, m_services.defaults))
        router.setShowGuideAfter(std::chrono::milliseconds(guideDelayMs));
    if (m_services.arguments.contains(QLatin1String("-quickSave")))
        router.setQuickSave(QuickSaveRequest::withText(demonstrationLine));
}

void RootViewModel::finishQuickSave(const QString &savedSecret)
{
    AppRouter &router = m_services.router;
    router.setQuickSave(std::nullopt);
    const QUuid saved = QUuid::fromString(savedSecret);
    if (saved.isNull())
        return;
    router.setSelectedSecret(saved);
    setTab(CYTab::vault);
}

void RootViewModel::finishGuide() { m_services.router.setShowGuide(false); }

void RootViewModel::applyOpenTab()
{
    AppRouter &router = m_services.router;
    const std::optional<CYTab> requested = router.openTab();
    if (!requested)
        return;
    setTab(*requested);
    // Cleared, so the next request for the same tab is a change again.
    router.setOpenTab(std::nullopt);
}

void RootViewModel::setTab(CYTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_services.router.setShownTab(tab);
    Q_EMIT tabChanged();
}

void RootViewModel::updateBadges()
{
    const VaultStore &store = m_services.store;
    // Exposed, expired and due for rotation are the levels from rotationDue up. The counts
    // outlive a lock (the tray shows them), the keys do not.
    const int attention = store.isLoaded() ? store.alertCount() + store.warnCount() : 0;
    const int count = attention + int(store.queries().suggestions().size());
    if (count == m_safetyBadge)
        return;
    m_safetyBadge = count;
    Q_EMIT tabsChanged();
}
