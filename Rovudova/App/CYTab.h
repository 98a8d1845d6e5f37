#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The main window's tabs, in the order of the sidebar rows and of the Ctrl+1 … Ctrl+5
// shortcuts. The raw values are the words of links ("rovudova://safety") and of "-tab".
enum class CYTab { vault, teams, safety, agent, settings };

namespace CYTabs {

QList<CYTab> all();
QString rawValue(CYTab tab);
// Exact raw values only: "Safety" is no tab.
std::optional<CYTab> fromRawValue(const QString &raw);
// The localized title ("Kho khoá", "Nhóm", ...).
QString title(CYTab tab);
// The symbol of the sidebar row, filled while the tab is selected (the agent tab has one).
QString icon(CYTab tab, bool selected);
// The tab named after the first "-tab" among `arguments`; vault when "-tab" is absent, is the
// last argument or names no tab.
CYTab launchTab(const QStringList &arguments);

} // namespace CYTabs
