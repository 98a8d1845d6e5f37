// Whole scan runs over a temporary Home with small histories, a vault seeded through the fake
// key store, the recording notification centre and a panel on silent sounds: the guards, the
// needles and the secrets hash, the cursors and the history, the live fields of a manual run,
// skip and stop, what the merge counts, and the cursor file kept between sources.

#include "Model/Fingerprint.h"
#include "Model/MaskedPreview.h"
#include "ScannerFixture.h"
#include "Support/Async.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <functional>

using namespace std::chrono_literals;
using SourceState = LeakScanner::SourceState;
using Kind = ScanRecord::Finding::Kind;

namespace {

// Where each source of the table is written in these tests (none under the config folder).
const QString claudeFile = QStringLiteral(".claude/history.jsonl"); // 0 claude-code
const QString codexFile = QStringLiteral(".codex/history.jsonl");   // 2 codex
const QString geminiFile = QStringLiteral(".gemini/tmp/chat.json"); // 3 gemini
const QString aiderFile = QStringLiteral(".aider.input.history");   // 6 aider
const QString shellFile = QStringLiteral(".zsh_history");           // 7 shell

// A GitHub token no vault holds: what the search reports as an unknown key.
QString unknownKey(int seed)
{
    QRandomGenerator random{quint32(seed)};
    static const char alnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString key = QStringLiteral("ghp_");
    for (int i = 0; i < 36; ++i)
        key.append(QLatin1Char(alnum[random.bounded(62)]));
    return key;
}

QByteArray line(const QString &text) { return "echo " + text.toUtf8() + "\n"; }

QStringList findingTitles(const ScanRecord &record, Kind kind)
{
    QStringList titles;
    for (const ScanRecord::Finding &finding : record.findings) {
        if (finding.kind == kind)
            titles.append(finding.title);
    }
    return titles;
}

QList<QString> states(const ScanRecord &record)
{
    QList<QString> out;
    for (const ScanRecord::SourceResult &source : record.sources)
        out.append(source.state + (source.count ? QString::number(source.count) : QString()));
    return out;
}

qsizetype exposures(const ScannerFixture &f, const Secret &secret)
{
    const std::optional<Secret> stored = f.store->queries().secretWithID(secret.id);
    return stored ? stored->exposures.size() : -1;
}

// Calls `action` each time the source becomes the one being read.
QMetaObject::Connection whenReading(ScannerFixture &f, const QString &id, std::function<void()> action)
{
    return QObject::connect(f.scanner.get(), &LeakScanner::sourceStatesChanged, f.scanner.get(), [&f, id, action] {
        if (f.scanner->currentSourceID() == id && f.scanner->sourceStates().value(id) == SourceState::scanning())
            action();
    });
}

enum class Guard { scanningOffAutomatic, scanningOffManual, noHome, locked, duringARun };

} // namespace

Q_DECLARE_METATYPE(Guard)
Q_DECLARE_METATYPE(LeakScan::SourceState)
Q_DECLARE_METATYPE(QList<std::chrono::milliseconds>)

class TestScanRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void guards_data()
    {
        QTest::addColumn<Guard>("guard");
        QTest::addColumn<bool>("runs");
        QTest::newRow("scanning off, automatic") << Guard::scanningOffAutomatic << false;
        QTest::newRow("scanning off, manual") << Guard::scanningOffManual << true;
        QTest::newRow("no Home") << Guard::noHome << false;
        QTest::newRow("locked") << Guard::locked << false;
        QTest::newRow("asked for during a run") << Guard::duringARun << false;
    }

    // A refused run changes nothing at all: no field, no file, no vault.
    void guards()
    {
        QFETCH(Guard, guard);
        QFETCH(bool, runs);
        ScannerFixture f;
        const Secret stored = f.add(QStringLiteral("Stripe"), QStringLiteral("sk_live_0123456789abcdef"));
        f.write(shellFile, line(stored.value));
        if (guard != Guard::noHome)
            f.grantHome();
        if (guard == Guard::scanningOffAutomatic || guard == Guard::scanningOffManual)
            QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::scanEnabledKey), false));
        LeakScanner &scanner = f.make();
        const bool manual = guard != Guard::scanningOffAutomatic;

        std::optional<SearchPoolBlock> block;
        if (guard == Guard::duringARun) {
            // The first run waits for its listing of the files; the second comes meanwhile.
            block.emplace();
            Async::start(scanner.scan(true));
            QVERIFY(scanner.isScanning());
        }
        if (guard == Guard::locked)
            f.lock.setLocked(true);

        QSignalSpy scanning(&scanner, &LeakScanner::isScanningChanged);
        QSignalSpy manualScan(&scanner, &LeakScanner::isManualScanChanged);
        QSignalSpy sourceStates(&scanner, &LeakScanner::sourceStatesChanged);
        QCoro::waitFor(scanner.scan(manual));
        QCOMPARE(f.requests.last(), manual);

        if (guard == Guard::duringARun) {
            QCOMPARE(scanning.count(), 0);
            QCOMPARE(manualScan.count(), 0);
            QCOMPARE(sourceStates.count(), 0);
            block->release();
            QTRY_VERIFY(!scanner.isScanning());
            // Only the first run's record and exposure.
            QCOMPARE(scanner.history().size(), 1);
            QCOMPARE(exposures(f, stored), 1);
            return;
        }
        QCOMPARE(scanning.count(), runs ? 2 : 0);
        QCOMPARE(scanner.lastScan().has_value(), runs);
        QCOMPARE(scanner.history().size(), runs ? 1 : 0);
        QCOMPARE(QFile::exists(f.dataFile("scan-cursors.json")), runs);
        QCOMPARE(f.notifications.posted.size(), runs ? 1 : 0);
        if (guard == Guard::locked) {
            // Not loaded again behind the lock.
            QVERIFY(!f.store->isLoaded());
            f.lock.setLocked(false);
        }
        QCOMPARE(exposures(f, stored), runs ? 1 : 0);
    }

    // The lock closing during a run stops its reading; nothing it read is recorded or counted
    // as read, so the first run after unlocking finds it.
    void lockedDuringARun()
    {
        ScannerFixture f;
        const Secret stored = f.add(QStringLiteral("Stripe"), QStringLiteral("sk_live_0123456789abcdef"));
        f.write(codexFile, line(stored.value));
        f.write(shellFile, line(QStringLiteral("ls")));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);
        QCOMPARE(exposures(f, stored), 1);
        const QByteArray cursorsBefore = f.readData("scan-cursors.json");
        const std::optional<QDateTime> lastScan = scanner.lastScan();
        f.write(codexFile, line(unknownKey(1)), true);
        f.write(shellFile, line(unknownKey(2)), true);
        f.clock.advanceSeconds(120);

        QObject::connect(&scanner, &LeakScanner::sourceScanned, &scanner, [&f](const QString &id) {
            if (id == QLatin1String("codex"))
                f.lock.setLocked(true);
        });
        f.run(false);
        QVERIFY(!scanner.isScanning());
        QVERIFY(!f.store->isLoaded());
        QCOMPARE(ScanCodec::decodeCursors(f.readData("scan-cursors.json")), ScanCodec::decodeCursors(cursorsBefore));
        QCOMPARE(scanner.lastScan(), lastScan);
        QCOMPARE(f.notifications.posted.size(), 1);
        QCOMPARE(scanner.history().size(), 1);
        QVERIFY(f.store->queries().suggestions().isEmpty());

        QObject::disconnect(&scanner, &LeakScanner::sourceScanned, nullptr, nullptr);
        f.lock.setLocked(false);
        QVERIFY(f.load());
        f.run(false);
        QCOMPARE(scanner.lastResult()->newSuggestions, 2);
        QCOMPARE(scanner.lastResult()->filesScanned, 2);
    }

    void needles_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fieldIsSecret");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("newExposures");
        QTest::addColumn<int>("newSuggestions");
        const QString key = unknownKey(7);
        QTest::newRow("empty vault: unknown keys only") << QString() << QString() << true << key << 0 << 1;
        QTest::newRow("9 characters") << QStringLiteral("abcdefgh9") << QString() << true << QStringLiteral("abcdefgh9") << 0 << 0;
        QTest::newRow("10 characters") << QStringLiteral("abcdefgh10") << QString() << true << QStringLiteral("abcdefgh10") << 1 << 0;
        // "é" written as e and a combining accent: 10 code units, 9 characters.
        QTest::newRow("9 characters in 10 code units")
            << QStringLiteral("abcdefghe\u0301") << QString() << true << QStringLiteral("abcdefghe\u0301") << 0 << 0;
        QTest::newRow("trimmed") << QStringLiteral(" \t0123456789abcdef\n") << QString() << true << QStringLiteral("0123456789abcdef") << 1 << 0;
        QTest::newRow("secret field") << QStringLiteral("short") << QStringLiteral("field-secret-98765") << true
                                       << QStringLiteral("field-secret-98765") << 1 << 0;
        QTest::newRow("public field") << QStringLiteral("short") << QStringLiteral("field-public-98765") << false
                                      << QStringLiteral("field-public-98765") << 0 << 0;
        // A stored value is never an unknown key.
        QTest::newRow("stored key") << key << QString() << true << key << 1 << 0;
    }

    void needles()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(bool, fieldIsSecret);
        QFETCH(QString, written);
        QFETCH(int, newExposures);
        QFETCH(int, newSuggestions);
        ScannerFixture f;
        std::optional<Secret> stored;
        if (!value.isNull()) {
            QList<SecretField> fields;
            if (!field.isNull())
                fields.append(SecretField{QUuid::createUuid(), QStringLiteral("part"), QString(), field, fieldIsSecret});
            stored = f.add(QStringLiteral("API"), value, fields);
        }
        f.write(shellFile, line(written));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(true);

        QCOMPARE(scanner.lastResult()->newExposures, newExposures);
        QCOMPARE(scanner.lastResult()->newSuggestions, newSuggestions);
        const ScanRecord record = scanner.history().first();
        QCOMPARE(record.newFindings, newExposures + newSuggestions);
        if (stored)
            QCOMPARE(exposures(f, *stored), newExposures);
        else
            QCOMPARE(scanner.cursorSecretsHash(), QString());
        if (newExposures) {
            const ScanRecord::Finding finding = record.findings.first();
            QCOMPARE(finding.kind, Kind::exposed);
            // The secret's own value is what the finding shows, also for a hit on a field.
            QCOMPARE(finding.masked, maskedPreview(stored->value));
            QCOMPARE(finding.source, QStringLiteral("Shell"));
            QCOMPARE(finding.location, QStringLiteral("~/.zsh_history"));
        }
        if (newSuggestions) {
            const ScanRecord::Finding finding = record.findings.first();
            QCOMPARE(finding.kind, Kind::unsaved);
            QCOMPARE(finding.title, QStringLiteral("GitHub"));
            QCOMPARE(finding.masked, maskedPreview(written));
            const SecretSuggestion suggestion = f.store->queries().suggestions().first();
            QCOMPARE(suggestion.origin, SecretSuggestion::Origin(SecretSuggestion::AgentHistory{
                                            QStringLiteral("Shell"), QStringLiteral("~/.zsh_history")}));
        }
    }

    void secretsHash_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changesHash");
        QTest::newRow("a value") << "value" << true;
        QTest::newRow("a secret field") << "field" << true;
        QTest::newRow("a secret added") << "add" << true;
        QTest::newRow("a secret deleted") << "delete" << true;
        QTest::newRow("a name") << "name" << false;
        QTest::newRow("the order") << "order" << false;
        QTest::newRow("a note") << "note" << false;
        QTest::newRow("a public field") << "public" << false;
    }

    // The hash names the needle set: a changed set makes the next automatic run read every
    // file again, anything else leaves the cursors in use. The file never holds a fingerprint.
    void secretsHash()
    {
        QFETCH(QString, change);
        QFETCH(bool, changesHash);
        ScannerFixture f;
        const Secret alpha = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        const Secret bravo = f.add(QStringLiteral("Bravo"), QStringLiteral("bravo-value-000002"),
                                   {SecretField{QUuid::createUuid(), QStringLiteral("id"), QString(),
                                                QStringLiteral("bravo-field-000003"), true}});
        f.write(codexFile, line(QStringLiteral("ls")));
        f.write(shellFile, line(QStringLiteral("pwd")));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);
        const QString before = scanner.cursorSecretsHash();
        QCOMPARE(before.size(), 64);
        const QByteArray file = f.readData("scan-cursors.json");
        QVERIFY(file.contains(before.toLatin1()));
        for (const Secret &secret : {alpha, bravo})
            QVERIFY(!file.contains(shortFingerprint(secret.value).toLatin1()));

        Secret changed = alpha;
        if (change == QLatin1String("value")) {
            changed.value = QStringLiteral("alpha-value-000009");
        } else if (change == QLatin1String("field")) {
            changed = bravo;
            (*changed.fields)[0].value = QStringLiteral("bravo-field-000009");
        } else if (change == QLatin1String("name")) {
            changed.name = QStringLiteral("Zulu");
        } else if (change == QLatin1String("order")) {
            // Favourites go first: the last one becomes the first.
            changed = f.store->queries().items().last();
            changed.isFavorite = true;
        } else if (change == QLatin1String("note")) {
            changed.note = QStringLiteral("rotated in May");
        } else if (change == QLatin1String("public")) {
            changed.fields = QList{SecretField{QUuid::createUuid(), QStringLiteral("region"), QString(), QStringLiteral("eu-west-1-public"), false}};
        }
        if (change == QLatin1String("add"))
            f.add(QStringLiteral("Charlie"), QStringLiteral("charlie-value-0004"));
        else if (change == QLatin1String("delete"))
            QVERIFY(f.store->deleteSecret(bravo.id));
        else
            QVERIFY(f.store->update(changed));
        if (change == QLatin1String("order"))
            QCOMPARE(f.store->queries().items().first().id, changed.id);

        f.run(false);
        QCOMPARE(scanner.cursorSecretsHash() != before, changesHash);
        QCOMPARE(scanner.lastResult()->filesScanned, changesHash ? 2 : 0);
    }

    // The hash is keyed by the vault key: the same values under another key hash otherwise.
    void secretsHashIsKeyed()
    {
        QStringList hashes;
        for (const char key : {'\x5a', '\x5a', '\x17'}) {
            ScannerFixture f(QByteArray(VaultKey::size, key));
            Secret secret = makeSecret(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
            secret.id = QUuid::fromString(QStringLiteral("6F1C6D8E-3B7A-4C1E-9A4B-2F1E0D9C8B7A"));
            QVERIFY(f.store->add(secret));
            f.grantHome();
            f.make();
            f.run(false);
            hashes.append(f.scanner->cursorSecretsHash());
        }
        QCOMPARE(hashes.at(0), hashes.at(1));
        QVERIFY(hashes.at(0) != hashes.at(2));
    }

    // The compiled search is kept sealed beside the scan files: the next start or unlock with
    // the same values loads it instead of compiling again (a compile would seal the file again
    // under a fresh nonce), and a value added compiles and keeps a new one that finds it. The
    // file holds no piece of a value in clear.
    void engineKeptSealed()
    {
        ScannerFixture f;
        const Secret alpha = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        f.write(shellFile, line(alpha.value));
        f.grantHome();
        f.make();
        f.run(true);
        QCOMPARE(findingTitles(f.scanner->history().first(), Kind::exposed), QStringList{QStringLiteral("Alpha")});
        const QByteArray kept = f.readData("scan-engine.sealed");
        QVERIFY(!kept.isEmpty());
        for (qsizetype at = 0; at + 8 <= alpha.value.size(); ++at)
            QVERIFY(!kept.contains(alpha.value.mid(at, 8).toUtf8()));

        f.lock.setLocked(true);
        f.lock.setLocked(false);
        QVERIFY(f.load());
        f.make();
        f.run(true);
        QCOMPARE(findingTitles(f.scanner->history().first(), Kind::exposed), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(f.readData("scan-engine.sealed"), kept);

        const Secret bravo = f.add(QStringLiteral("Bravo"), QStringLiteral("bravo-value-000002"));
        f.write(shellFile, line(bravo.value), true);
        f.run(true);
        QStringList exposed = findingTitles(f.scanner->history().first(), Kind::exposed);
        exposed.sort();
        QCOMPARE(exposed, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        QVERIFY(f.readData("scan-engine.sealed") != kept);
    }

    // A manual run reads everything again: earlier exposures are findings again, but only the
    // new one is counted, named and notified.
    void manualRunStartsAfresh()
    {
        ScannerFixture f;
        const Secret alpha = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        const Secret bravo = f.add(QStringLiteral("Bravo"), QStringLiteral("bravo-value-000002"));
        f.write(shellFile, line(alpha.value));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);
        QCOMPARE(scanner.lastResult(), (LeakScanner::Result{1, 24, 1, 0}));
        f.write(shellFile, line(bravo.value), true);

        f.run(true);
        QCOMPARE(scanner.lastResult(), (LeakScanner::Result{1, 48, 1, 0}));
        const ScanRecord record = scanner.history().first();
        QVERIFY(record.manual);
        QCOMPARE(record.newFindings, 1);
        QStringList exposed = findingTitles(record, Kind::exposed);
        exposed.sort();
        QCOMPARE(exposed, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        QCOMPARE(exposures(f, alpha), 1);
        QCOMPARE(exposures(f, bravo), 1);
        QCOMPARE(f.notifications.posted.size(), 2);
        QVERIFY(f.notifications.posted.last().body.startsWith(QLatin1String("Bravo ")));
        QCOMPARE(f.panel.card(), std::optional<PanelCard>(ExposureCardContent{{QStringLiteral("Bravo")}, {QStringLiteral("Shell")}}));
        QVERIFY(scanner.showResult());
    }

    // An automatic run with nothing new keeps its cursors and its result, but leaves no record
    // and says nothing.
    void automaticRunWithNothingNew()
    {
        ScannerFixture f;
        const Secret alpha = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        f.write(shellFile, line(alpha.value) + line(unknownKey(3)));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);
        QCOMPARE(scanner.history().size(), 1);
        QVERIFY(!scanner.history().first().manual);
        QCOMPARE(f.notifications.posted.size(), 2);
        QCOMPARE(scanner.lastFoundTotal(), 2);
        QVERIFY(!scanner.showResult());

        QVERIFY(QFile::remove(f.dataFile("scan-cursors.json")));
        f.clock.advanceSeconds(120);
        QSignalSpy history(&scanner, &LeakScanner::historyChanged);
        f.run(false);
        QVERIFY(QFile::exists(f.dataFile("scan-cursors.json")));
        QCOMPARE(scanner.lastScan(), std::optional(f.clock.now()));
        QCOMPARE(scanner.lastResult(), (LeakScanner::Result{0, 0, 0, 0}));
        // The exposure and the suggestion still wait for the user.
        QCOMPARE(scanner.lastFoundTotal(), 2);
        QCOMPARE(history.count(), 0);
        QCOMPARE(f.notifications.posted.size(), 2);
        QVERIFY(!scanner.showResult());
        // A source where the first run found something is still shown so.
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("shell")), SourceState::found(2));
        QCOMPARE(scanner.foundSources(), QSet<QString>{QStringLiteral("shell")});
    }

    // A manual run always leaves a record and its result, also with nothing found; the history
    // keeps the newest 100.
    void manualRunFindingNothing()
    {
        ScannerFixture f;
        f.write(shellFile, line(QStringLiteral("ls")));
        f.write(geminiFile, QByteArray());
        f.grantHome();
        QList<ScanRecord> old;
        for (int i = 0; i < LeakScanner::historyLimit; ++i) {
            ScanRecord record;
            record.date = f.clock.now().addDays(-i - 1);
            old.append(record);
        }
        LeakScanner &scanner = f.make();
        scanner.setHistory(old);

        f.run(true);
        QVERIFY(scanner.showResult());
        QVERIFY(f.notifications.posted.isEmpty());
        QCOMPARE(scanner.history().size(), LeakScanner::historyLimit);
        const ScanRecord record = scanner.history().first();
        QCOMPARE(record.newFindings, 0);
        QVERIFY(record.manual);
        QVERIFY(!record.stopped);
        QCOMPARE(record.date, f.clock.now());
        QCOMPARE(record.files, 1);
        QCOMPARE(states(record), (QList<QString>{"missing", "missing", "missing", "clean", "missing", "missing", "missing", "clean1"}));
        QCOMPARE(scanner.history().at(1), old.first());
        QCOMPARE(scanner.history().last(), old.at(LeakScanner::historyLimit - 2));
        QCOMPARE(ScanCodec::decodeHistory(f.readData("scan-history.json")), std::optional(scanner.history()));
    }

    // With nothing to read anywhere the progress goes by source index; a source that does not
    // exist gets no task and no wait.
    void progressWithoutBytes()
    {
        ScannerFixture f;
        for (const QString &file : {claudeFile, codexFile, aiderFile})
            f.write(file, QByteArray());
        f.grantHome();
        LeakScanner &scanner = f.make();
        QList<double> progress;
        QObject::connect(&scanner, &LeakScanner::progressChanged, &scanner, [&] { progress.append(scanner.progress()); });
        QList<SourceState> codex;
        QObject::connect(&scanner, &LeakScanner::sourceStatesChanged, &scanner,
                         [&] { codex.append(scanner.sourceStates().value(QStringLiteral("codex"))); });
        f.run(true);

        QCOMPARE(scanner.totalBytes(), 0);
        QCOMPARE(progress, (QList<double>{0.125, 0.375, 0.875, 1.0}));
        QCOMPARE(f.pause.delays, (QList<std::chrono::milliseconds>{450ms, 450ms, 450ms}));
        QCOMPARE(codex.first(), SourceState::pending());
        QVERIFY(codex.contains(SourceState::scanning()));
        QCOMPARE(codex.last(), SourceState::clean(0));
        QCOMPARE(states(scanner.history().first()),
                 (QList<QString>{"clean", "missing", "clean", "missing", "missing", "missing", "clean", "missing"}));
        QCOMPARE(scanner.progress(), 1.0);
        QVERIFY(!scanner.currentSourceID());
    }
    // With bytes to read the progress follows them and stays below 1 until the end.
    void progressWithBytes()
    {
        ScannerFixture f;
        f.write(claudeFile, QByteArray(3000, 'a') + "\n");
        f.write(codexFile, QByteArray(5000, 'b') + "\n");
        f.write(shellFile, QByteArray(2000, 'c') + "\n");
        f.grantHome();
        LeakScanner &scanner = f.make();
        QList<double> progress;
        QObject::connect(&scanner, &LeakScanner::progressChanged, &scanner, [&] { progress.append(scanner.progress()); });
        f.run(true);

        QCOMPARE(scanner.totalBytes(), 10003);
        QCOMPARE(progress.last(), 1.0);
        progress.removeLast();
        QVERIFY(!progress.isEmpty());
        for (const double value : std::as_const(progress))
            QVERIFY2(value > 0 && value <= LeakScan::progressCap, qPrintable(QString::number(value)));
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        QCOMPARE(scanner.liveFiles(), 3);
        QCOMPARE(scanner.liveBytes(), 10003);
        QCOMPARE(scanner.lastResult()->bytesScanned, 10003);
    }

    void leastSourceTime_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<qint64>("took");
        QTest::addColumn<QList<std::chrono::milliseconds>>("waits");
        QTest::newRow("manual, at once") << true << qint64(0) << QList<std::chrono::milliseconds>{450ms};
        QTest::newRow("manual, 0.3 s") << true << qint64(300) << QList<std::chrono::milliseconds>{150ms};
        QTest::newRow("manual, 0.45 s") << true << qint64(450) << QList<std::chrono::milliseconds>{};
        QTest::newRow("manual, 2 s") << true << qint64(2000) << QList<std::chrono::milliseconds>{};
        QTest::newRow("automatic") << false << qint64(0) << QList<std::chrono::milliseconds>{};
    }

    // Each source a manual run reads takes at least 0.45 s, the rest waited on the timer.
    void leastSourceTime()
    {
        QFETCH(bool, manual);
        QFETCH(qint64, took);
        QFETCH(QList<std::chrono::milliseconds>, waits);
        ScannerFixture f;
        f.write(shellFile, line(QStringLiteral("ls")));
        f.grantHome();
        LeakScanner &scanner = f.make();
        whenReading(f, QStringLiteral("shell"), [&f, took] { f.clock.advanceMSecs(took); });
        f.run(manual);
        QCOMPARE(f.pause.delays, waits);
        QVERIFY(!scanner.isScanning());
    }

    void skip_data()
    {
        QTest::addColumn<bool>("somethingFound");
        QTest::addColumn<SourceState>("state");
        QTest::newRow("nothing found yet") << false << SourceState::skipped();
        QTest::newRow("something found") << true << SourceState::found(1);
    }

    // Skipping the source being read ends it with what it found so far, without its wait.
    void skip()
    {
        QFETCH(bool, somethingFound);
        QFETCH(SourceState, state);
        ScannerFixture f;
        const Secret alpha = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        f.write(codexFile, line(somethingFound ? alpha.value : QStringLiteral("ls")));
        f.write(shellFile, line(QStringLiteral("pwd")));
        f.grantHome();
        LeakScanner &scanner = f.make();
        // Skipped once its first file was read: the search holds until the run awaits it.
        std::unique_ptr<SearchPoolBlock> block;
        whenReading(f, QStringLiteral("codex"), [&block] {
            block = std::make_unique<SearchPoolBlock>();
            QTimer::singleShot(0, [&block] { block->release(); });
        });
        QObject::connect(&scanner, &LeakScanner::currentFileChanged, &scanner, [&scanner] {
            if (scanner.currentSourceID() == QStringLiteral("codex"))
                scanner.skip(QStringLiteral("codex"));
        });
        f.run(true);

        QCOMPARE(scanner.sourceStates().value(QStringLiteral("codex")), state);
        // The next source is read as usual.
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("shell")), SourceState::clean(1));
        QCOMPARE(f.pause.delays, QList<std::chrono::milliseconds>{450ms});
        QCOMPARE(scanner.history().first().stopped, !somethingFound);
        QCOMPARE(exposures(f, alpha), somethingFound ? 1 : 0);
    }

    // A stop skips every later source that exists and is recorded; what was read is kept.
    void stop()
    {
        ScannerFixture f;
        const Secret alpha = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        f.write(claudeFile, line(alpha.value));
        f.write(codexFile, line(QStringLiteral("ls")));
        f.write(shellFile, line(alpha.value));
        f.grantHome();
        LeakScanner &scanner = f.make();
        const auto stopping = whenReading(f, QStringLiteral("codex"), [&scanner] { scanner.stop(); });
        f.run(true);
        QObject::disconnect(stopping);

        const ScanRecord record = scanner.history().first();
        QVERIFY(record.stopped);
        QCOMPARE(states(record), (QList<QString>{"found1", "missing", "skipped", "missing", "missing", "missing", "missing", "skipped"}));
        QCOMPARE(record.files, 1);
        QCOMPARE(exposures(f, alpha), 1);
        QCOMPARE(scanner.cursors().keys(), QList<QString>{f.path(claudeFile)});
        QCOMPARE(scanner.progress(), 1.0);

        // The next run reads as usual.
        f.run(true);
        QVERIFY(!scanner.history().first().stopped);
        QCOMPARE(scanner.history().first().files, 3);
    }

    // A stop pressed while the files are still being listed is kept.
    void stopWhileListing()
    {
        ScannerFixture f;
        f.write(codexFile, line(QStringLiteral("ls")));
        f.write(shellFile, line(QStringLiteral("pwd")));
        f.grantHome();
        LeakScanner &scanner = f.make();
        SearchPoolBlock block;
        Async::start(scanner.scan(true));
        QVERIFY(scanner.isScanning());
        scanner.stop();
        block.release();
        QTRY_VERIFY(!scanner.isScanning());

        const ScanRecord record = scanner.history().first();
        QVERIFY(record.stopped);
        QCOMPARE(record.files, 0);
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("codex")), SourceState::skipped());
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("shell")), SourceState::skipped());
        QVERIFY(f.pause.delays.isEmpty());
    }

    // Each secret is named once however often it was seen, and names are compared as text;
    // every hit is a finding, every new exposure counts.
    void namesOnce()
    {
        ScannerFixture f;
        const Secret first = f.add(QStringLiteral("Stripe"), QStringLiteral("stripe-value-00001"));
        const Secret second = f.add(QStringLiteral("Stripe"), QStringLiteral("stripe-value-00002"));
        const Secret github = f.add(QStringLiteral("GitHub"), QStringLiteral("github-value-00003"));
        f.write(codexFile, line(first.value));
        f.write(shellFile, line(github.value) + line(first.value) + line(second.value) + line(first.value));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);

        QCOMPARE(scanner.lastResult()->newExposures, 4);
        const QStringList names{QStringLiteral("Stripe"), QStringLiteral("GitHub")};
        const QStringList sources{QStringLiteral("Codex"), QStringLiteral("Shell")};
        QCOMPARE(f.panel.card(), std::optional<PanelCard>(ExposureCardContent{names, sources}));
        QCOMPARE(f.notifications.posted.size(), 1);
        QVERIFY(f.notifications.posted.first().body.startsWith(QLatin1String("Stripe, GitHub ")));
        QCOMPARE(f.sounds.played, QStringList{QStringLiteral("Sosumi")});
        const ScanRecord record = scanner.history().first();
        QCOMPARE(findingTitles(record, Kind::exposed).size(), 4);
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("codex")), SourceState::found(1));
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("shell")), SourceState::found(3));
        QCOMPARE(exposures(f, first), 2);
    }

    void suggestionCount_data()
    {
        QTest::addColumn<int>("offeredBefore");
        QTest::addColumn<bool>("alreadyOffered");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<int>("counted");
        QTest::newRow("a new one") << 0 << false << false << 1;
        QTest::newRow("a new one, the list full") << int(VaultStore::maxSuggestions) << false << false << 1;
        QTest::newRow("offered already") << 0 << true << false << 0;
        QTest::newRow("offered already, the list full") << int(VaultStore::maxSuggestions) - 1 << true << false << 0;
        QTest::newRow("dismissed") << 0 << false << true << 0;
    }

    // An unknown key counts as a new suggestion when the store holds one of its value that it
    // did not hold before; a key seen twice is two findings and one suggestion.
    void suggestionCount()
    {
        QFETCH(int, offeredBefore);
        QFETCH(bool, alreadyOffered);
        QFETCH(bool, dismissed);
        QFETCH(int, counted);
        ScannerFixture f;
        const QString key = unknownKey(42);
        for (int i = 0; i < offeredBefore; ++i)
            f.store->suggest(Detection::detect(unknownKey(100 + i)), SecretSuggestion::Clipboard{});
        if (alreadyOffered)
            f.store->suggest(Detection::detect(key), SecretSuggestion::Clipboard{});
        if (dismissed) {
            f.store->suggest(Detection::detect(key), SecretSuggestion::Clipboard{});
            QVERIFY(f.store->dismissSuggestion(f.store->queries().suggestions().first()));
        }
        f.write(codexFile, line(key));
        f.write(shellFile, line(key));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);

        QCOMPARE(scanner.lastResult()->newSuggestions, counted);
        QCOMPARE(f.notifications.posted.size(), counted);
        if (counted)
            QVERIFY(f.notifications.posted.first().body.startsWith(QLatin1String("1 ")));
        QCOMPARE(scanner.history().size(), counted);
        if (counted)
            QCOMPARE(findingTitles(scanner.history().first(), Kind::unsaved), (QStringList{QStringLiteral("GitHub"), QStringLiteral("GitHub")}));
        QVERIFY(f.store->queries().suggestions().size() <= VaultStore::maxSuggestions);
        QCOMPARE(scanner.lastFoundTotal(), counted);
    }

    // A run that finds many unknown keys tells of its offers once: every listener redraws the
    // safety screen's rows, and a redraw per key left hundreds of megabytes behind.
    void offersOfARunToldOnce()
    {
        ScannerFixture f;
        QByteArray text;
        for (int i = 0; i < 30; ++i)
            text += line(unknownKey(200 + i));
        f.write(codexFile, text);
        f.grantHome();
        LeakScanner &scanner = f.make();
        QSignalSpy told(f.store.get(), &VaultStore::suggestionsChanged);
        f.run(false);
        QCOMPARE(scanner.lastResult()->newSuggestions, 30);
        QCOMPARE(f.store->queries().suggestions().size(), VaultStore::maxSuggestions);
        QCOMPARE(told.count(), 1);
    }

    // A value a key had before its rotation, still in a history, is no unsaved key: it is
    // recorded as an exposure of that old value of the key, which counts against no current
    // value and rings no alarm, and the scan's record says which key it was.
    void rotatedAwayValueIsAnExposureOfTheOldValue()
    {
        ScannerFixture f;
        const QString old = unknownKey(5);
        Secret key = f.add(QStringLiteral("GitHub"), old);
        key.value = unknownKey(6);
        QVERIFY(f.store->update(key));
        f.write(shellFile, line(old));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);

        QVERIFY(f.store->queries().suggestions().isEmpty());
        QVERIFY(f.notifications.posted.isEmpty());
        QCOMPARE(scanner.lastResult()->newSuggestions, 0);
        QCOMPARE(scanner.lastResult()->newExposures, 0);
        const Secret stored = *f.store->queries().secretWithID(key.id);
        QCOMPARE(stored.exposures.size(), 1);
        QCOMPARE(stored.exposures.first().fingerprint, shortFingerprint(old));
        QCOMPARE(stored.exposures.first().location, QStringLiteral("~/.zsh_history"));
        QVERIFY(stored.activeExposures().isEmpty());
        QCOMPARE(scanner.history().size(), 1);
        QCOMPARE(findingTitles(scanner.history().first(), Kind::exposed), QStringList{QStringLiteral("GitHub (giá trị cũ)")});
        QVERIFY(findingTitles(scanner.history().first(), Kind::unsaved).isEmpty());
        // The new value in a history is the key's own exposure, as always.
        f.write(shellFile, line(key.value), true);
        f.run(false);
        QCOMPARE(f.store->queries().secretWithID(key.id)->activeExposures().size(), 1);
        QVERIFY(f.store->queries().suggestions().isEmpty());
    }

    // A value cloud sync set aside when another computer's edit of the key came first is kept in
    // the clear beside the key, and the computer that had it may well have printed it: found in
    // a history (no key format needed), it is an exposure of that old value, like a rotated one.
    void setAsideValueIsAnExposureOfTheOldValue()
    {
        ScannerFixture f;
        const QString mine = QStringLiteral("my-db-password-set-aside");
        const Secret key = f.add(QStringLiteral("Database"), mine);
        Secret elsewhere = key;
        elsewhere.value = QStringLiteral("their-db-password-current");
        QCOMPARE(f.store->mergeRemote(elsewhere, VaultStore::RemoteOrder::concurrent), VaultStore::MergeResult::keptAside);
        f.write(shellFile, line(QStringLiteral("psql --password=") + mine));
        f.grantHome();
        LeakScanner &scanner = f.make();
        f.run(false);

        QVERIFY(f.notifications.posted.isEmpty());
        QCOMPARE(scanner.lastResult()->newExposures, 0);
        const Secret stored = *f.store->queries().secretWithID(key.id);
        QCOMPARE(stored.exposures.size(), 1);
        QCOMPARE(stored.exposures.first().fingerprint, shortFingerprint(mine));
        QVERIFY(stored.activeExposures().isEmpty());
        QCOMPARE(scanner.history().size(), 1);
        QCOMPARE(findingTitles(scanner.history().first(), Kind::exposed), QStringList{QStringLiteral("Database (giá trị cũ)")});
        QCOMPARE(scanner.history().first().findings.first().masked, maskedPreview(mine));
    }

    // Once a source is done the cursor file holds its files, so a scanner started afresh after
    // a quit in the middle of a run reads only the rest.
    void cursorsKeptBetweenSources()
    {
        ScannerFixture f;
        f.add(QStringLiteral("Alpha"), QStringLiteral("alpha-value-000001"));
        f.write(codexFile, line(QStringLiteral("ls")));
        f.write(shellFile, line(QStringLiteral("pwd")));
        f.grantHome();
        LeakScanner &scanner = f.make();
        QByteArray afterCodex;
        QObject::connect(&scanner, &LeakScanner::sourceScanned, &scanner, [&f, &afterCodex](const QString &id) {
            if (id == QLatin1String("codex"))
                afterCodex = f.readData("scan-cursors.json");
        });
        f.run(false);
        const std::optional<LeakScanner::SavedCursors> saved = ScanCodec::decodeCursors(afterCodex);
        QVERIFY(saved);
        QCOMPARE(saved->cursors.keys(), QList<QString>{f.path(codexFile)});
        QCOMPARE(saved->secretsHash, scanner.cursorSecretsHash());

        // The application quit right then.
        QFile file(f.dataFile("scan-cursors.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(afterCodex);
        file.close();
        LeakScanner &again = f.make();
        f.run(false);
        QCOMPARE(again.lastResult()->filesScanned, 1);
        QCOMPARE(again.sourceStates().value(QStringLiteral("shell")), SourceState::clean(1));
        QCOMPARE(again.sourceStates().value(QStringLiteral("codex")), SourceState::clean(0));
    }
};

QTEST_GUILESS_MAIN(TestScanRun)
#include "tst_scanrun.moc"
