/*
 * Maps the main window's tabs to raw names, translated titles and icon names, and picks the tab to
 * start on. rawValue() is the one table of names: fromRawValue() searches it through all(), and
 * launchTab() reads the command line through fromRawValue(). Nothing is cached, so titles are
 * looked up on each call.
 */
#include "App/CYTab.h"

#include "Support/Localization.h"

namespace CYTabs {

// A tab left out of this list can't be found by fromRawValue(), and so can't be reached with
// "-tab".
QList<CYTab> all() { return {CYTab::vault, CYTab::teams, CYTab::safety, CYTab::agent, CYTab::settings}; }

QString rawValue(CYTab tab)
{
    switch (tab) {
    case CYTab::vault:
        return QStringLiteral("vault");
    case CYTab::teams:
        return QStringLiteral("teams");
    case CYTab::safety:
        return QStringLiteral("safety");
    case CYTab::agent:
        return QStringLiteral("agent");
    case CYTab::settings:
        return QStringLiteral("settings");
    }
    return {};
}

std::optional<CYTab> fromRawValue(const QString &raw)
{
    for (const CYTab tab : all()) {
        // Exact, case-sensitive match: "safety" is found, while "Safety" and the empty string give
        // none.
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString title(CYTab tab)
{
    // "An toàn" elsewhere names a key's health ("Safe"); as a tab it is the safety screen.
    switch (tab) {
    case CYTab::vault:
        return Tr::tr("Kho khoá", "sidebar tab");
    case CYTab::teams:
        return Tr::tr("Nhóm", "sidebar tab");
    case CYTab::safety:
        return Tr::tr("An toàn", "sidebar tab");
    case CYTab::agent:
        return Tr::tr("Agent", "sidebar tab");
    case CYTab::settings:
        return Tr::tr("Cài đặt", "sidebar tab");
    }
    return {};
}

QString icon(CYTab tab, bool selected)
{
    switch (tab) {
    case CYTab::vault:
        return selected ? QStringLiteral("key.fill") : QStringLiteral("key");
    case CYTab::teams:
        return selected ? QStringLiteral("person.2.fill") : QStringLiteral("person.2");
    case CYTab::safety:
        return selected ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("checkmark.shield");
    case CYTab::agent:
        return QStringLiteral("sparkles");
    case CYTab::settings:
        return selected ? QStringLiteral("gearshape.fill") : QStringLiteral("gearshape");
    }
    return {};
}

CYTab launchTab(const QStringList &arguments)
{
    // Only the first "-tab" counts. With {"-tab", "safety"}, at is 0 and index 1 names the tab;
    // with "-tab" as the last word there is no name to read, so the vault opens.
    const qsizetype at = arguments.indexOf(QLatin1String("-tab"));
    if (at < 0 || at + 1 >= arguments.size())
        return CYTab::vault;
    return fromRawValue(arguments.at(at + 1)).value_or(CYTab::vault);
}

} // namespace CYTabs
