#include "RootViewModel.h"

#include "AppServices.h"
#include "Localization.h"
#include "VaultStore.h"

namespace {

struct TabRow {
    const char *value;
    struct {
        const char *source;
        const char *comment;
    } title;
    const char *icon;
    const char *selectedIcon;
    const char *screen;
};

// The order of the rows and of their Ctrl+digit shortcuts.
const TabRow tabRows[] = {
    {"vault", QT_TRANSLATE_NOOP3("Rovudova", "Kho khoá", "sidebar tab"), "key", "key.fill", "VaultView"},
    {"teams", QT_TRANSLATE_NOOP3("Rovudova", "Nhóm", "sidebar tab"), "person.2", "person.2.fill", "TeamsView"},
    {"safety", QT_TRANSLATE_NOOP3("Rovudova", "An toàn", "sidebar tab"), "checkmark.shield", "checkmark.shield.fill", "SafetyView"},
    {"agent", QT_TRANSLATE_NOOP3("Rovudova", "Agent", "sidebar tab"), "sparkles", "sparkles", "AgentView"},
    {"settings", QT_TRANSLATE_NOOP3("Rovudova", "Cài đặt", "sidebar tab"), "gearshape", "gearshape.fill", "SettingsView"},
};

int positionOf(const QString &tab)
{
    for (int i = 0; i < int(std::size(tabRows)); ++i) {
        if (tab == QLatin1String(tabRows[i].value))
            return i;
    }
    return -1;
}

// The tab named after "-tab" on the command line; the vault tab otherwise.
QString launchTab(const QStringList &arguments)
{
    const qsizetype flag = arguments.indexOf(QLatin1String("-tab"));
    if (flag < 0 || flag + 1 >= arguments.size())
        return QStringLiteral("vault");
    const QString named = arguments.at(flag + 1);
    return positionOf(named) >= 0 ? named : QStringLiteral("vault");
}

} // namespace

RootViewModel::RootViewModel(QObject *parent)
    : RootViewModel(AppServices::current(), parent)
{
}

RootViewModel::RootViewModel(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_tab(launchTab(services.arguments))
{
    VaultStore &store = services.store;
    connect(&store, &VaultStore::itemsChanged, this, &RootViewModel::updateBadges);
    connect(&store, &VaultStore::suggestionsChanged, this, &RootViewModel::updateBadges);
    connect(&store, &VaultStore::loadedChanged, this, &RootViewModel::updateBadges);
    updateBadges();
}

int RootViewModel::tabPosition() const { return positionOf(m_tab); }

QString RootViewModel::tabScreen() const
{
    const int position = tabPosition();
    return position < 0 ? QString() : QString::fromLatin1(tabRows[position].screen);
}

QVariantList RootViewModel::tabs() const
{
    QVariantList rows;
    for (int i = 0; i < int(std::size(tabRows)); ++i) {
        const TabRow &row = tabRows[i];
        const QString value = QString::fromLatin1(row.value);
        const int count = badge(value);
        rows.append(QVariantMap{
            {QStringLiteral("value"), value},
            {QStringLiteral("title"), Tr::tr(row.title.source, row.title.comment)},
            {QStringLiteral("icon"), QString::fromLatin1(row.icon)},
            {QStringLiteral("selectedIcon"), QString::fromLatin1(row.selectedIcon)},
            {QStringLiteral("shortcut"), QStringLiteral("Ctrl+%1").arg(i + 1)},
            {QStringLiteral("position"), i},
            {QStringLiteral("badge"), count},
            {QStringLiteral("badgeText"), badgeText(count)},
        });
    }
    return rows;
}

int RootViewModel::badge(const QString &tab) const
{
    return tab == QLatin1String("safety") ? m_safetyBadge : 0;
}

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
    if (positionOf(tab) >= 0)
        setTab(tab);
}

void RootViewModel::selectPosition(int position)
{
    if (position >= 0 && position < int(std::size(tabRows)))
        setTab(QString::fromLatin1(tabRows[position].value));
}

void RootViewModel::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void RootViewModel::updateBadges()
{
    const VaultStore &store = m_services.store;
    const int count = int(store.attentionSecrets().size() + store.suggestions().size());
    if (count == m_safetyBadge)
        return;
    m_safetyBadge = count;
    Q_EMIT tabsChanged();
}
