#pragma once

#include <QObject>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class OneShotTimer;
class SuggestionPanel;
class UserDefaults;

// The sizes of the file system that holds the user's home, in bytes.
struct DiskSpace {
    // What the user may still write (the blocks available to unprivileged users).
    qint64 available = 0;
    qint64 total = 0;
    friend bool operator==(const DiskSpace &, const DiskSpace &) = default;
};

// Keeps the free and total space of the home file system up to date for the rest of the
// application (the tray's level and disk entry, the safety screen's disk card, the disk
// cleaner after a move to the Trash), and offers the low-disk card of the suggestion panel at
// most once a calendar day while the disk is nearly full.
//
// The day is remembered under "diskLowAlertedDay" as the start of the local day (seconds since
// 1970), stored before the card is shown, so a restart on the same day does not offer it again;
// a time-zone change that moves the start of the day offers it once more.
//
// Every size notifies only on a real change. Main thread only.
class DiskMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 available READ available NOTIFY availableChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool isLow READ isLow NOTIFY sizesChanged)
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY sizesChanged)
public:
    static constexpr const char *alertedDayKey = "diskLowAlertedDay";
    // Decimal, as disk makers count: less than this is low whatever the disk's size.
    static constexpr qint64 lowBytes = 15'000'000'000;
    static constexpr double lowFraction = 0.1;
    static constexpr std::chrono::seconds refreshInterval{600};

    // The sizes of the home file system; none when it cannot be read.
    using StorageReader = std::function<std::optional<DiskSpace>()>;
    using TimeZoneSource = std::function<QTimeZone()>;

    // The collaborators must outlive the monitor.
    struct Services {
        UserDefaults &defaults;
        const Clock &clock;
        // Armed again at each firing: the repeating refresh.
        OneShotTimer &timer;
        SuggestionPanel &panel;
        StorageReader storage;
        // The zone whose days count; the system's at each call unless a test gives one.
        TimeZoneSource timeZone = {};
    };

    explicit DiskMonitor(Services services, QObject *parent = nullptr);

    // Set by a test run (tests/isolated.sh): the disk the programs it starts see instead of any
    // real one, "AVAILABLE TOTAL" in bytes.
    static constexpr const char *testDiskVariable = "ROVUDOVA_TEST_DISK";

    // The sizes of the file system that holds `folder`, read through QStorageInfo.
    static std::optional<DiskSpace> readStorage(const QString &folder);
    // What a monitor of `folder`'s file system reads: readStorage(folder), or in a test run the
    // disk that testDiskVariable gives (none when it is no pair of sizes).
    static StorageReader storageOf(const QString &folder);

    qint64 available() const { return m_space.available; }
    qint64 total() const { return m_space.total; }
    bool isLow() const { return isLow(m_space); }
    double usedFraction() const { return usedFraction(m_space); }

    static bool isLow(const DiskSpace &space);
    static double usedFraction(const DiskSpace &space);

    // Refreshes now and, the first time only, starts the repeating refresh.
    void start();
    bool isStarted() const { return m_started; }
    // Reads the sizes and offers the low-disk card when it is due. A file system that cannot
    // be read changes nothing.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void availableChanged();
    void totalChanged();
    // Either size changed (once per refresh).
    void sizesChanged();

private:
    void alertOncePerDay();

    UserDefaults &m_defaults;
    const Clock &m_clock;
    OneShotTimer &m_timer;
    SuggestionPanel &m_panel;
    StorageReader m_storage;
    TimeZoneSource m_timeZone;
    DiskSpace m_space;
    bool m_started = false;
};
