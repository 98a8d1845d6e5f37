/*
 * Reads the size of one file system through a replaceable reader function and turns each reading
 * into change signals and, when space is low, an offer on the suggestion panel. Both start() and
 * the timer lead to refresh(), which stores the reading, emits what changed and then tests for low
 * space. A failed reading ends there, so the last good sizes stay in force. The once-a-day limit
 * lives in the settings, not in the object.
 */
#include "Watchers/DiskMonitor.h"

#include "Platform/Timer/OneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"

#include <QDateTime>
#include <QStorageInfo>

DiskMonitor::DiskMonitor(Services services, QObject *parent)
    : QObject(parent)
    , m_defaults(services.defaults)
    , m_clock(services.clock)
    , m_timer(services.timer)
    , m_panel(services.panel)
    , m_storage(std::move(services.storage))
    , m_timeZone(services.timeZone ? std::move(services.timeZone) : TimeZoneSource([] { return QTimeZone::systemTimeZone(); }))
{
    // The timer fires once per start, so each firing has to arm the next or the refreshes would
    // end.
    connect(&m_timer, &OneShotTimer::timeout, this, [this] {
        m_timer.start(refreshInterval);
        refresh();
    });
}

DiskMonitor::StorageReader DiskMonitor::storageOf(const QString &folder)
{
    if (!qEnvironmentVariableIsSet(testDiskVariable))
        return [folder] { return readStorage(folder); };
    // A test's disk is the same however full the machine's is.
    const QStringList sizes = qEnvironmentVariable(testDiskVariable).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool availableOk = false;
    bool totalOk = false;
    const qint64 available = sizes.value(0).toLongLong(&availableOk);
    const qint64 total = sizes.value(1).toLongLong(&totalOk);
    // Stays empty unless the text is a sensible pair: "50 100" gives 50 of 100 bytes, while "100
    // 50", a single number or a word gives none, and refresh() then changes nothing.
    std::optional<DiskSpace> space;
    if (sizes.size() == 2 && availableOk && totalOk && available >= 0 && total >= available)
        space = DiskSpace{available, total};
    return [space] { return space; };
}

std::optional<DiskSpace> DiskMonitor::readStorage(const QString &folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    // bytesAvailable is f_bavail: what the user may still write. Linux keeps no figure of space
    // the system could free on demand, so there is nothing to add.
    const qint64 available = storage.bytesAvailable();
    const qint64 total = storage.bytesTotal();
    if (available < 0 || total < 0)
        return std::nullopt;
    return DiskSpace{available, total};
}

bool DiskMonitor::isLow(const DiskSpace &space)
{
    // Sizes are zero until the first successful reading; that counts as not low and avoids
    // dividing by zero.
    if (space.total <= 0)
        return false;
    if (space.available < lowBytes)
        return true;
    // With 90 GB free of 1000 GB the share is 0.09, which is low; exactly 0.1 is not. A disk with
    // 14 GB free of 100 GB was already caught by the byte limit above.
    return double(space.available) / double(space.total) < lowFraction;
}

double DiskMonitor::usedFraction(const DiskSpace &space)
{
    if (space.total <= 0)
        return 0;
    return 1.0 - double(space.available) / double(space.total);
}

void DiskMonitor::start()
{
    // Comes before the started check, so a repeated call still reads the sizes but leaves the
    // running timer alone.
    refresh();
    if (m_started)
        return;
    m_started = true;
    m_timer.start(refreshInterval);
}

void DiskMonitor::refresh()
{
    const std::optional<DiskSpace> read = m_storage ? m_storage() : std::nullopt;
    if (!read)
        return;
    const DiskSpace before = m_space;
    // Both sizes are replaced before any signal, so a slot that reads the other property sees the
    // same reading.
    m_space = *read;
    if (m_space.available != before.available)
        Q_EMIT availableChanged();
    if (m_space.total != before.total)
        Q_EMIT totalChanged();
    if (m_space != before)
        Q_EMIT sizesChanged();
    // Tested on every good reading, not only when the disk becomes low, so a disk that stays low
    // is offered again on the next day.
    if (isLow())
        alertOncePerDay();
}

void DiskMonitor::alertOncePerDay()
{
    const QTimeZone zone = m_timeZone();
    const QDateTime now = m_clock.now().toTimeZone(zone);
    const double today = double(now.date().startOfDay(zone).toSecsSinceEpoch());
    if (m_defaults.doubleValue(QLatin1String(alertedDayKey)).value_or(0) == today)
        return;
    // Stored first: a card that is never seen is not offered again the same day.
    m_defaults.setValue(QLatin1String(alertedDayKey), today);
    m_panel.showDiskLow(m_space.available);
}
