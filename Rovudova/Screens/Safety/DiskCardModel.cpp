/*
 * Turns what the disk monitor reports into the texts, styles and bar width of one card. The
 * constructors delegate to the last one, which funnels the monitor's and the language's signals
 * into the single changed() signal. Apart from the bar's width nothing is stored here: each getter
 * asks the monitor again, and title and styles all branch on low(), so they switch together.
 */
#include "Screens/Safety/DiskCardModel.h"

#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "DesignSystem/CYStyles.h"
#include "Suggestions/SuggestionCards.h"
#include "Support/Localization.h"
#include "Watchers/DiskMonitor.h"

#include <algorithm>
#include <cmath>

DiskCardModel::DiskCardModel(QObject *parent)
    : DiskCardModel(AppServices::current(), parent)
{
}

DiskCardModel::DiskCardModel(AppServices &services, QObject *parent)
    : DiskCardModel(services.diskMonitor, &services.language, parent)
{
}

DiskCardModel::DiskCardModel(DiskMonitor *monitor, LanguageSwitcher *language, QObject *parent)
    : QObject(parent)
    , m_monitor(monitor)
{
    // Connected before the early return below, so the texts follow a language switch even without
    // a monitor.
    if (language)
        connect(language, &LanguageSwitcher::languageChanged, this, &DiskCardModel::changed);
    if (!m_monitor)
        return;
    connect(m_monitor, &DiskMonitor::availableChanged, this, &DiskCardModel::changed);
    connect(m_monitor, &DiskMonitor::totalChanged, this, &DiskCardModel::changed);
    // The card is made each time the Safety tab shows: each showing reads the disk afresh.
    m_monitor->refresh();
}

bool DiskCardModel::low() const { return m_monitor && m_monitor->isLow(); }

QString DiskCardModel::title() const { return low() ? Tr::tr("Ổ đĩa sắp đầy") : Tr::tr("Ổ đĩa"); }

QString DiskCardModel::freeText() const
{
    // Without a monitor the text shows the size for zero bytes.
    return Tr::text("Còn %@", SuggestionCards::byteCount(m_monitor ? m_monitor->available() : 0));
}

int DiskCardModel::cardStyle() const { return low() ? CYCardStyle::Sand : CYCardStyle::Surface; }

int DiskCardModel::buttonKind() const { return low() ? CYPillButtonStyle::Primary : CYPillButtonStyle::Outline; }

double DiskCardModel::usedFraction() const { return m_monitor ? m_monitor->usedFraction() : 0; }

double DiskCardModel::usedWidth(double fraction, double barWidth)
{
    // For a bar 200 wide, 0.5 gives 100, 0.01 gives 2 and is raised to 8, and 1.2 gives 240 and is
    // cut to 200. The cut to the bar comes last, so a bar only 5 wide gives 5, not 8.
    const double width = std::max(0.0, barWidth);
    // A fraction that is not a number (a monitor that never read) counts as nothing used.
    const double used = std::isfinite(fraction) ? fraction * width : 0;
    return std::min(std::max(used, minimumUsedWidth), width);
}

void DiskCardModel::setBarWidth(double width)
{
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    Q_EMIT changed();
}

QVariantMap DiskCardModel::testState() const
{
    return {{QStringLiteral("title"), title()},
            {QStringLiteral("freeText"), freeText()},
            {QStringLiteral("low"), low()},
            {QStringLiteral("fraction"), usedFraction()}};
}
