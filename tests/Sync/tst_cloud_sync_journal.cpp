// The files cloud sync keeps between whole writes: a journal of steps beside each file, read
// back after a crash at any point, never applied to a file it does not belong to.

#include "Sync/CloudSyncCache.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace CloudSyncCache;
using ck::PendingRecordZoneChange;
using ck::SyncEngineState;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

PendingRecordZoneChange saveOf(const QString &name)
{
    return {PendingRecordZoneChange::SaveRecord, ck::RecordID{name, ck::ZoneID{QStringLiteral("Vault"), QStringLiteral("__defaultOwner__")}}};
}

// The engine's update after the state's last changes, with its steps.
ck::SyncEngineEvent::StateUpdate updateOf(SyncEngineState &state)
{
    return {state.serialization(), state.takeRecordSteps()};
}

} // namespace

class TestCloudSyncJournal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Saves append what changed and leave the file alone; a crash keeps every whole step, and
    // the next load writes them into the file and drops the journal. A step cut short, and
    // anything after it, is not taken.
    void byteMapStepsSurviveACrash_data()
    {
        QTest::addColumn<int>("cut"); // bytes cut off the journal's end; -1: half its last line
        QTest::newRow("whole journal") << 0;
        QTest::newRow("last step cut short") << -1;
    }

    void byteMapStepsSurviveACrash()
    {
        QFETCH(int, cut);
        const QString file = path(QStringLiteral("fields-%1.plist").arg(QTest::currentDataTag()));
        JournaledByteMap map(file);
        map.load();
        map.insert(QStringLiteral("A"), "a1");
        map.insert(QStringLiteral("B"), "b1");
        map.fold();
        const QByteArray whole = contentsOf(file);
        map.insert(QStringLiteral("A"), "a2");
        map.remove(QStringLiteral("B"));
        map.save();
        map.insert(QStringLiteral("C"), "c1");
        map.save();
        QCOMPARE(contentsOf(file), whole);
        const QString journal = file + QStringLiteral(".journal");
        QByteArray steps = contentsOf(journal);
        QCOMPARE(steps.count('\n'), 3);
        QHash<QString, QByteArray> expected{{QStringLiteral("A"), "a2"}, {QStringLiteral("C"), "c1"}};
        if (cut < 0) {
            steps.chop(steps.size() - steps.lastIndexOf('\n', steps.size() - 2) - 8);
            writeFile(journal, steps);
            expected = {{QStringLiteral("A"), "a2"}};
        }

        JournaledByteMap after(file);
        after.load();
        QCOMPARE(after.map(), expected);
        QVERIFY(!QFile::exists(journal));
        JournaledByteMap again(file);
        again.load();
        QCOMPARE(again.map(), expected);
    }

    // A journal left beside a file written whole after it (a crash before it went) names the
    // file before: it is not applied, so nothing taken out since comes back.
    void aJournalOfAnEarlierFileIsNotApplied()
    {
        const QString file = path(QStringLiteral("stale.plist"));
        JournaledByteMap map(file);
        map.load();
        map.insert(QStringLiteral("A"), "a1");
        map.save();
        const QByteArray journal = contentsOf(file + QStringLiteral(".journal"));
        QVERIFY(!journal.isEmpty());
        map.remove(QStringLiteral("A"));
        map.insert(QStringLiteral("B"), "b1");
        map.fold();
        writeFile(file + QStringLiteral(".journal"), journal);

        JournaledByteMap after(file);
        after.load();
        QCOMPARE(after.map(), (QHash<QString, QByteArray>{{QStringLiteral("B"), "b1"}}));
    }

    // A journal grows only as large as the file it belongs to (or a small floor) before the file
    // is written whole again: what a long send writes stays in proportion to what it sends.
    void theJournalIsFoldedOnceItOutgrowsTheFile()
    {
        const QString file = path(QStringLiteral("big.plist"));
        JournaledByteMap map(file);
        map.load();
        qint64 largest = 0;
        for (int i = 0; i < 4000; ++i) {
            map.insert(QStringLiteral("record-%1").arg(i), QByteArray(40, char('a' + i % 26)));
            if (i % 100 == 99) {
                map.save();
                largest = std::max(largest, QFileInfo(file + QStringLiteral(".journal")).size());
            }
        }
        QVERIFY(largest > 0);
        QVERIFY2(largest < std::max<qint64>(QFileInfo(file).size(), 64 * 1024) + 20 * 1024,
                 qPrintable(QString::number(largest)));
        JournaledByteMap after(file);
        after.load();
        QCOMPARE(after.map(), map.map());
    }

    // An engine's updates are appended as steps; the state loaded after a crash is the last
    // update's, whether the file was written whole before or never. An update without steps (the
    // account changed) is written whole.
    void stateStepsSurviveACrash_data()
    {
        QTest::addColumn<bool>("fileFirst");
        QTest::newRow("steps after a whole file") << true;
        QTest::newRow("steps of a state never written whole") << false;
    }

    void stateStepsSurviveACrash()
    {
        QFETCH(bool, fileFirst);
        const QString file = path(QStringLiteral("state-%1.bin").arg(fileFirst));
        JournaledState stored(file);
        QVERIFY(!stored.load());
        SyncEngineState state;
        state.add({saveOf(QStringLiteral("A")), saveOf(QStringLiteral("B")), saveOf(QStringLiteral("C"))});
        if (fileFirst) {
            stored.write(state.serialization());
            state.takeRecordSteps();
        } else {
            stored.update(updateOf(state));
        }
        const QByteArray whole = contentsOf(file);
        state.removeRecordChange(saveOf(QStringLiteral("A")), *state.versionOf(saveOf(QStringLiteral("A"))));
        state.setDatabaseChangeToken(QStringLiteral("token-2"));
        stored.update(updateOf(state));
        state.add({{PendingRecordZoneChange::DeleteRecord, saveOf(QStringLiteral("B")).recordID}, saveOf(QStringLiteral("D"))});
        stored.update(updateOf(state));
        QCOMPARE(contentsOf(file), whole);
        QVERIFY(QFile::exists(stored.journalPath()));

        JournaledState after(file);
        const std::optional<SyncEngineState::Serialization> loaded = after.load();
        QVERIFY(loaded);
        QCOMPARE(loaded->toJson(), state.serialization().toJson());
        QVERIFY(!QFile::exists(stored.journalPath()));
        QCOMPARE(contentsOf(file), state.serialization().toJson());

        state.reset();
        after.update(updateOf(state));
        QCOMPARE(contentsOf(file), state.serialization().toJson());
        QVERIFY(!QFile::exists(stored.journalPath()));
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncJournal)
#include "tst_cloud_sync_journal.moc"
