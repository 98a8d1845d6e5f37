/*
 * Runs the Qt Quick tests of the disk card and cleanup sheet against a C++ driver that QML can
 * script. The driver owns a real disk monitor with a fixed reading and a fake cleaner, and puts
 * pointers to both into the fixture's services, so the QML under test and the test itself work on
 * the same objects. A test sets the cleaner's state through the invokable methods and reads the
 * recorded calls back through the properties. Since the driver lives across test functions,
 * calling reset first keeps one test's records out of the next.
 */
#include "AppQuickTestSetup.h"

#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Safety/FakeCleanupService.h"
#include "Suggestions/SuggestionPanel.h"
#include "Watchers/DiskMonitor.h"

#include <QtQuickTest>

// The disk card and the cleanup sheet over a disk monitor whose readings are counted and a
// fake cleaner, both installed in the window's services.
class CleanupDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(int reads READ reads NOTIFY changed)
    Q_PROPERTY(int measureCalls READ measureCalls NOTIFY changed)
    Q_PROPERTY(int chooseCalls READ chooseCalls NOTIFY changed)
    // The keys of the moves asked for, in order.
    Q_PROPERTY(QStringList trashKeys READ trashKeys NOTIFY changed)
    Q_PROPERTY(QStringList revealed READ revealed NOTIFY changed)
    Q_PROPERTY(QStringList revealedFiles READ revealedFiles NOTIFY changed)
public:
    explicit CleanupDriver(AppFixture &f)
        : m_panel({f.defaults(), m_sounds}, std::make_unique<FakeOneShotTimer>())
        , m_monitor({f.defaults(), f.vault.clock, m_timer, m_panel, [this] {
                         ++m_reads;
                         // 400 GB free of 1 TB is 40 %, so the card shows its normal face, not the
                         // low one.
                         return std::optional<DiskSpace>(DiskSpace{400'000'000'000, 1'000'000'000'000});
                     }})
    {
        f.services.diskMonitor = &m_monitor;
        f.services.cleanup = &m_cleaner;
        // One signal serves every property: a change in the cleaner makes QML read them all again.
        connect(&m_cleaner, &CleanupService::changed, this, &CleanupDriver::changed);
    }

    int reads() const { return m_reads; }
    int measureCalls() const { return m_cleaner.measureCalls; }
    int chooseCalls() const { return m_cleaner.chooseCalls; }
    QStringList trashKeys() const
    {
        QStringList keys;
        // Key and file count joined, so moving a whole item of 13 files reads "leaks:13".
        for (const FakeCleanupService::TrashCall &call : m_cleaner.trashCalls)
            keys.append(call.key + QLatin1Char(':') + QString::number(call.paths.size()));
        return keys;
    }
    QStringList revealed() const { return m_cleaner.revealed; }
    QStringList revealedFiles() const { return m_cleaner.revealedFiles; }

    // No access, nothing found, nothing asked.
    Q_INVOKABLE void reset()
    {
        // The read count is not reset, so a test compares it with a value taken beforehand.
        m_cleaner.setItems({});
        m_cleaner.setBusy({});
        m_cleaner.setMeasuring(false);
        m_cleaner.setWriteAccess(false);
        m_cleaner.setReadAccess(false);
        m_cleaner.chooseAnswer = false;
        m_cleaner.chooseCalls = m_cleaner.measureCalls = 0;
        m_cleaner.trashCalls.clear();
        m_cleaner.revealed.clear();
        m_cleaner.revealedFiles.clear();
        Q_EMIT changed();
    }
    Q_INVOKABLE void setAccess(bool write, bool read)
    {
        m_cleaner.setWriteAccess(write);
        m_cleaner.setReadAccess(read);
    }
    Q_INVOKABLE void setChooseAnswer(bool answer) { m_cleaner.chooseAnswer = answer; }
    // Items of that many files each: {"leaks": 13, "claude-old": 2}; "claude-old" is
    // recommended. A file's path is "/home/dev/.<id>/f<n>".
    Q_INVOKABLE void setItems(const QVariantMap &counts)
    {
        QList<CleanupItem> items;
        // A QVariantMap iterates in key order, so "claude-old" comes before "leaks" however the
        // test wrote them.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            CleanupItem item;
            item.id = it.key();
            item.title = item.id;
            item.why = QStringLiteral("Why ") + item.id;
            item.icon = QStringLiteral("sparkles");
            item.recommended = item.id == QLatin1String("claude-old");
            const int files = it.value().toInt();
            for (int n = 0; n < files; ++n) {
                const QString path = QStringLiteral("/home/dev/.") + item.id + QStringLiteral("/f") + QString::number(n);
                // Sizes fall with n, largest first: 3 files get 3000, 2000 and 1000 bytes, and the
                // item 6000.
                item.files.append(CleanupFile{QUrl::fromLocalFile(path), 1000 * (files - n), QDateTime::currentDateTimeUtc()});
                item.bytes += 1000 * (files - n);
            }
            items.append(item);
        }
        m_cleaner.setItems(items);
    }
    // An item's id marks its whole card as busy, a file's path only that row.
    Q_INVOKABLE void setBusy(const QStringList &keys) { m_cleaner.setBusy(QSet<QString>(keys.cbegin(), keys.cend())); }

Q_SIGNALS:
    void changed();

private:
    // Order matters: the panel takes the sounds, and the monitor takes the timer, the panel and a
    // reader that increments m_reads, so each must be declared before its user.
    FakeSystemSounds m_sounds;
    FakeOneShotTimer m_timer;
    SuggestionPanel m_panel;
    int m_reads = 0;
    DiskMonitor m_monitor;
    FakeCleanupService m_cleaner;
};

struct Setup : AppQuickTestSetup<CleanupDriver> {
    Setup() : AppQuickTestSetup("CleanupTest", Start::Unlocked) {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_cleanup_qml, Setup)

#include "tst_cleanup_qml.moc"
