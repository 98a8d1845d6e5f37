/*
 * Checks the leak-scan panel's model by setting a scripted scanner's state, putting exposures and
 * suggestions into an open vault, and reading the face, tiles, chips and requests that result.
 * PanelFixture joins the parts: a test edits the state with scanner.set(), then reads the model
 * again, with no refresh call between. The scanner's calls list shows what the model asked for and
 * in which order. The chip and count rules are also called directly as static functions, apart
 * from a panel. Expected texts are Vietnamese unless a test switches the language.
 */
#include "AppFixture.h"
#include "Core/AppLanguage.h"
#include "Scanner/ScanSource.h"
#include "Screens/Safety/LeakScanPanelModel.h"
#include "ScriptedScanPanelScanner.h"
#include "Suggestions/SuggestionCards.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using State = LeakScanPanelScanner::State;
using SourceState = LeakScan::SourceState;

// The panel over a scripted scanner and an open, empty vault.
struct PanelFixture {
    // The order of these members matters: they are destroyed from last to first, so the model goes
    // before the scanner and the vault it was given.
    AppFixture app;
    ScriptedScanPanelScanner scanner;
    std::unique_ptr<LeakScanPanelModel> model;

    PanelFixture()
    {
        // The vault is opened first because the model is handed app.store() as it is built.
        app.unlock();
        model = std::make_unique<LeakScanPanelModel>(
            LeakScanPanelModel::Services{&scanner, app.store(), app.vault.clock, u"vi_VN"_s, nullptr, &app.language});
    }

    // A key exposed `times` times in the source of that name.
    void expose(const QString &source, int times = 1)
    {
        // Name and value are random, so two calls give two different keys even for the same
        // source, while `times` gives one key several exposures.
        Secret secret = *app.store().add(makeSecret(u"Key "_s + QUuid::createUuid().toString(),
                                                    u"value-"_s + QUuid::createUuid().toString(QUuid::Id128)));
        // The numbered path makes each exposure a different place. The fingerprint is that of the
        // value just stored. A failing QVERIFY leaves this helper only; the calling test goes on.
        for (int i = 0; i < times; ++i)
            QVERIFY(app.store().recordExposure(secret.id, source, u"~/.history/"_s + QString::number(i),
                                               secret.fingerprint()));
    }
    // A key seen in an agent's history that is not in the vault. Such a suggestion counts towards
    // its source just as an exposure does, which chipStates() relies on to reach its count of 3.
    void suggestFrom(const QString &source)
    {
        Detection detection;
        detection.value = u"sk-"_s + QUuid::createUuid().toString(QUuid::Id128) + u"abcdefgh"_s;
        app.store().suggest(detection, SecretSuggestion::AgentHistory{source, u"~/.zsh_history"_s});
    }
    // Gives a reference into the model, so tests ask again after an edit of the scanner instead of
    // keeping an earlier one.
    const LeakScanPanelModel::Face &face() const { return model->face(); }
};

ScanRecord record(qint64 files, qint64 bytes)
{
    // The tiles that use these records show files and bytes, so one fixed date serves them all.
    ScanRecord r;
    r.date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    r.files = files;
    r.bytes = bytes;
    return r;
}

// Keyed by id so that checks do not depend on the order of the chips. An id with no chip gives an
// empty map and so an empty state name, which fails a comparison instead of crashing.
QVariantMap chipsById(const LeakScanPanelModel &model)
{
    QVariantMap out;
    for (const QVariant &chip : model.chips().toList())
        out.insert(chip.toMap().value(u"id"_s).toString(), chip);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data. Tests that need a panel build their own PanelFixture, for each row anew, so no state
// carries over.
class TestLeakScanPanelModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Part's table of faces, one scanner state per row.
    void faces_data()
    {
        // The row number is what faces() turns into a scanner state, and `exposed` puts one key
        // into the vault first; the other columns are the expected face. Values must follow the
        // order of the columns, and the column names must match those faces() fetches.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("exposed");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("radarScanning");
        QTest::addColumn<double>("radarProgress");
        QTest::addColumn<bool>("radarAlert");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QString>("scanLabel");
        QTest::addColumn<bool>("scanOutline");
        QTest::addColumn<bool>("scanEnabled");
        QTest::addColumn<bool>("badge");

        QTest::newRow("no access") << 0 << false << u"noAccess"_s << u"Chưa bật canh lịch sử agent"_s
                                   << u"Cấp quyền đọc thư mục Home một lần để bắt đầu."_s << false << 0.0 << false
                                   << u"none"_s << u"Quét toàn bộ"_s << false << true << false;
        // Missing access does not hide an exposure the vault already knows: headline and status
        // still ask for access, but the radar alerts and the border turns to danger.
        QTest::newRow("no access, exposed") << 0 << true << u"noAccess"_s << u"Chưa bật canh lịch sử agent"_s
                                            << u"Cấp quyền đọc thư mục Home một lần để bắt đầu."_s << false << 0.0
                                            << true << u"danger"_s << u"Quét toàn bộ"_s << false << true << false;
        QTest::newRow("idle, never scanned") << 1 << false << u"idle"_s << u"Đang canh — mọi thứ ổn"_s
                                             << u"Chưa quét lần nào"_s << false << 0.0 << false << u"none"_s
                                             << u"Quét toàn bộ"_s << false << true << false;
        // The headline's 1 is the vault's exposed key. The scanner's last total is 2 in this row
        // too, but it must not show while no result does.
        QTest::newRow("idle, exposed") << 2 << true << u"idle"_s << u"1 key đang bị lộ"_s
                                       << u"Tự quét mỗi 2 phút · lần cuối 5 phút trước"_s << false << 0.0 << true
                                       << u"danger"_s << u"Quét toàn bộ"_s << false << true << false;
        // An automatic run leaves the idle headline and the still radar as they are; it shows in
        // the badge and in the disabled button.
        QTest::newRow("automatic scan from idle") << 3 << false << u"autoScan"_s << u"Đang canh — mọi thứ ổn"_s
                                                  << u"Tự quét mỗi 2 phút · lần cuối 5 phút trước"_s << false << 0.0
                                                  << false << u"none"_s << u"Quét toàn bộ"_s << false << false << true;
        // A running manual scan outranks the exposed key: no alert, and a mint border instead of
        // danger. Its progress of 0.42 appears both on the radar and as 42% on the button, which
        // stays enabled because it now stops the run.
        QTest::newRow("manual scan") << 4 << true << u"manualScan"_s << u"Đang quét Gemini / Antigravity…"_s
                                     << u"~/.gemini/tmp/a/logs.json"_s << true << 0.42 << false << u"mint"_s
                                     << u"Dừng · 42%"_s << true << true << false;
        // The vault is empty here, so the headline, the alert and the danger border can come only
        // from the run's own total of 2.
        QTest::newRow("result, findings") << 5 << false << u"result"_s << u"Tìm thấy 2 vấn đề"_s
                                          << u"Tự quét mỗi 2 phút · lần cuối 5 phút trước"_s << false << 1.0 << true
                                          << u"danger"_s << u"Quét lại"_s << false << true << false;
        QTest::newRow("result, clean") << 6 << false << u"result"_s << u"Sạch! Không key nào bị lộ"_s
                                       << u"Tự quét mỗi 2 phút · lần cuối 5 phút trước"_s << false << 1.0 << false
                                       << u"none"_s << u"Quét lại"_s << false << true << false;
        // An automatic run does not clear a shown result: the result's face stays, the badge
        // shows and the button waits.
        QTest::newRow("automatic scan after a result")
            << 7 << false << u"autoScan"_s << u"Tìm thấy 2 vấn đề"_s << u"Tự quét mỗi 2 phút · lần cuối 5 phút trước"_s
            << false << 1.0 << true << u"danger"_s << u"Quét lại"_s << false << false << true;
    }
    void faces()
    {
        QFETCH(int, row);
        QFETCH(bool, exposed);
        PanelFixture f;
        if (exposed)
            f.expose(u"Shell"_s);
        // Taken from the same still clock the model was given: 300 seconds back is the "5 phút
        // trước" of the table, however long the test takes.
        const QDateTime lastScan = f.app.vault.clock.now().addSecs(-300);
        // Rows: 0 no access, 1 access but never scanned, 2 idle after a scan, 3 automatic run, 4
        // manual run, 5 result with two found, 6 result with none, 7 automatic run while a result
        // of two still shows.
        f.scanner.set([&](State &s) {
            s.hasAccess = row > 0;
            if (row >= 2)
                s.lastScan = lastScan;
            s.isScanning = row == 3 || row == 4 || row == 7;
            s.isManualScan = row == 4;
            s.showResult = row == 5 || row == 6 || row == 7;
            // Total and progress hold 2 and 1.0 in the rows without a result or a run as well. The
            // idle rows must therefore ignore them, showing a radar at 0.0 and no mention of two
            // findings.
            s.lastFoundTotal = row == 6 ? 0 : 2;
            s.progress = row == 4 ? 0.42 : 1.0;
            // Source and file are set for each row, yet only the manual run may name them.
            s.currentSourceID = u"gemini"_s;
            s.currentFile = u"~/.gemini/tmp/a/logs.json"_s;
        });
        const LeakScanPanelModel::Face &face = f.face();
        // QTEST compares with the column of that name in the current row.
        QTEST(face.state, "state");
        QTEST(face.headline, "headline");
        QTEST(face.statusLine, "status");
        QTEST(face.radarScanning, "radarScanning");
        QTEST(face.radarProgress, "radarProgress");
        QTEST(face.radarAlert, "radarAlert");
        QTEST(face.border, "border");
        QTEST(face.scanLabel, "scanLabel");
        QTEST(face.scanOutline, "scanOutline");
        QTEST(face.scanEnabled, "scanEnabled");
        QTEST(face.autoScanBadge, "badge");
        // These two need no column, since only the manual run differs: its status line is a file
        // path, and its button shows the stop symbol.
        QCOMPARE(face.statusMono, row == 4);
        QCOMPARE(face.scanSymbol, row == 4 ? u"stop.fill"_s : u"dot.radiowaves.left.and.right"_s);
        QCOMPARE(f.model->hasAccess(), row > 0);
        QCOMPARE(f.model->testState().value(u"state"_s).toString(), face.state);
    }

    // A manual run that found nothing, over a vault that still holds an exposed key.
    void cleanResultOverAnExposedVault()
    {
        PanelFixture f;
        f.expose(u"Codex"_s);
        f.scanner.set([](State &s) {
            s.hasAccess = true;
            s.showResult = true;
            s.lastFoundTotal = 0;
            s.lastScan = QDateTime::fromSecsSinceEpoch(1'799'999'000, Qt::UTC);
        });
        // The face draws on two sources here. The headline's words and the found tile follow the
        // run, which found 0; the headline's danger flag, the alert and the border follow the
        // vault, where one key is still exposed.
        QCOMPARE(f.face().headline, u"Sạch! Không key nào bị lộ"_s);
        QVERIFY(f.face().headlineDanger);
        QVERIFY(f.face().radarAlert);
        QCOMPARE(f.face().border, u"danger"_s);
        QCOMPARE(f.model->foundText(), u"0"_s);
        // The tile's highlight goes with the number it shows, so a 0 stays plain even over an
        // exposed key.
        QVERIFY(!f.face().foundHighlighted);
    }

    // One panel goes through its states in turn. Each set() changes only the fields it names, so
    // the live values 9, 9000 and 4 from the first edit stay in the state throughout and must show
    // only when the phase calls for them.
    void tiles()
    {
        PanelFixture f;
        // One key seen in two places: the found tile counts keys, so it must say 1, not 2.
        f.expose(u"Shell"_s, 2);
        // Empty history outside a scan: zero files and the zero-byte text; found = alerts.
        f.scanner.set([](State &s) {
            s.hasAccess = true;
            s.liveFiles = 9;
            s.liveBytes = 9000;
            s.liveFound = 4;
        });
        QCOMPARE(f.model->filesText(), u"0"_s);
        QCOMPARE(f.model->bytesText(), SuggestionCards::byteCount(0));
        QCOMPARE(f.model->foundText(), u"1"_s);
        QVERIFY(f.face().foundHighlighted);
        QVERIFY(!f.face().historyEnabled);

        // Outside a scan the newest record counts.
        f.scanner.set([](State &s) { s.history = {record(12, 3'400'000), record(99, 99)}; });
        // The newest record stands first in the list; the second, with 99 files, must not be shown
        // or added in.
        QCOMPARE(f.model->filesText(), u"12"_s);
        QCOMPARE(f.model->bytesText(), SuggestionCards::byteCount(3'400'000));
        QVERIFY(f.face().historyEnabled);

        // During a manual scan, the live values.
        f.scanner.set([](State &s) {
            s.isScanning = true;
            s.isManualScan = true;
        });
        QCOMPARE(f.model->filesText(), u"9"_s);
        QCOMPARE(f.model->bytesText(), SuggestionCards::byteCount(9000));
        // The scanner's live count of 4, not the vault's one exposed key.
        QCOMPARE(f.model->foundText(), u"4"_s);

        // While the result shows: the live files and bytes, and the run's total found.
        f.scanner.set([](State &s) {
            s.isScanning = false;
            s.isManualScan = false;
            s.showResult = true;
            s.lastFoundTotal = 3;
        });
        // Still the live 9 and not the record's 12, although the scan has ended: the shown result
        // keeps the numbers of its own run.
        QCOMPARE(f.model->filesText(), u"9"_s);
        // The total of 3 replaces the live count, which is still 4 in the state.
        QCOMPARE(f.model->foundText(), u"3"_s);

        // An automatic run with no result shown: the record again.
        f.scanner.set([](State &s) {
            s.showResult = false;
            s.isScanning = true;
        });
        // The live files still read 9, but an automatic run does not show them; found goes back to
        // the vault's one key.
        QCOMPARE(f.model->filesText(), u"12"_s);
        QCOMPARE(f.model->foundText(), u"1"_s);
    }

    void manualScanTexts_data()
    {
        // Source and file are variants so that a row can leave them out: an invalid one means the
        // field is not set at all, which differs from setting an empty text.
        QTest::addColumn<double>("progress");
        QTest::addColumn<QVariant>("sourceId");
        QTest::addColumn<QVariant>("file");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("status");
        // The percentage is cut, not rounded: 0.999 is 99.9 percent and shows as 99%.
        QTest::newRow("0.999") << 0.999 << QVariant(u"shell"_s) << QVariant(u"~/.zsh_history"_s) << u"Dừng · 99%"_s
                               << u"Đang quét Shell…"_s << u"~/.zsh_history"_s;
        // The headline has the source's short name, looked up by the id "windsurf".
        QTest::newRow("1.0") << 1.0 << QVariant(u"windsurf"_s) << QVariant(u"~/.codeium/x"_s) << u"Dừng · 100%"_s
                             << u"Đang quét Windsurf / Copilot…"_s << u"~/.codeium/x"_s;
        // An id the source table does not know leaves the name empty, exactly as no id does in the
        // next row. With no current file the status says that files are still being listed.
        QTest::newRow("unknown source") << 0.0 << QVariant(u"nothing-like-it"_s) << QVariant() << u"Dừng · 0%"_s
                                        << u"Đang quét …"_s << u"Đang liệt kê tệp…"_s;
        QTest::newRow("no source") << 0.5 << QVariant() << QVariant() << u"Dừng · 50%"_s << u"Đang quét …"_s
                                   << u"Đang liệt kê tệp…"_s;
    }
    void manualScanTexts()
    {
        QFETCH(double, progress);
        QFETCH(QVariant, sourceId);
        QFETCH(QVariant, file);
        PanelFixture f;
        f.scanner.set([&](State &s) {
            s.hasAccess = true;
            s.isScanning = true;
            s.isManualScan = true;
            s.progress = progress;
            // Without a value the field keeps the default of the state, which is the case these
            // rows are about.
            if (sourceId.isValid())
                s.currentSourceID = sourceId.toString();
            if (file.isValid())
                s.currentFile = file.toString();
        });
        QTEST(f.face().scanLabel, "label");
        QTEST(f.face().headline, "headline");
        QTEST(f.face().statusLine, "status");
    }

    // Every base state (an entry, or none with and without the source among the found ones)
    // × inside a manual run or not × a count of 0 or 3.
    void chipStates_data()
    {
        // `count` stands for the findings the vault holds under the source's name. The loops below
        // give 8 bases × 2 × 2 = 32 rows and work out the expected chip beside each.
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<bool>("inFound");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("shownCount");

        struct Base {
            const char *name;
            // Empty means the scanner has no entry for the source; `inFound` then decides between
            // installed and missing.
            std::optional<SourceState> state;
            bool inFound;
        };
        const QList<Base> bases{
            {"clean(4)", SourceState::clean(4), false},   {"found(2)", SourceState::found(2), false},
            {"pending", SourceState::pending(), false},   {"scanning", SourceState::scanning(), false},
            {"missing", SourceState::missing(), false},   {"skipped", SourceState::skipped(), false},
            {"none, found", std::nullopt, true},          {"none, not found", std::nullopt, false},
        };
        for (const Base &base : bases) {
            for (bool manual : {true, false}) {
                for (int count : {0, 3}) {
                    // Start from the scanner's own entry. Without one, a source among the found
                    // ones is clean with 0 new files, and another is missing.
                    SourceState expected =
                        base.state ? *base.state : (base.inFound ? SourceState::clean(0) : SourceState::missing());
                    // During a manual run the scanner's state stands as it is, whatever the vault
                    // holds: clean(4) with 3 findings stays clean(4).
                    if (!manual) {
                        switch (expected.kind) {
                        case SourceState::Kind::clean:
                        case SourceState::Kind::found:
                            // Outside a run the vault's findings win: clean(4) and found(2) both
                            // become found(3) for a count of 3. With a count of 0 both stay as
                            // they were, so found(2) still shows 2.
                            if (count > 0)
                                expected = SourceState::found(count);
                            break;
                        // Nothing waits or scans outside a manual run, so a leftover pending or
                        // scanning entry turns into found(3) or, without findings, clean(0).
                        case SourceState::Kind::pending:
                        case SourceState::Kind::scanning:
                            expected = count > 0 ? SourceState::found(count) : SourceState::clean(0);
                            break;
                        // Missing and skipped stay even with 3 findings in the vault.
                        default:
                            break;
                        }
                    }
                    // The state travels through the table as text such as "found:2", which
                    // chipStates() splits at the colon; an invalid variant stands for no entry.
                    QTest::addRow("%s, %s, %d", base.name, manual ? "manual" : "outside", count)
                        << (base.state ? QVariant::fromValue(base.state->name() + u':' + QString::number(base.state->count))
                                       : QVariant())
                        << base.inFound << manual << count << expected.name() << int(expected.count);
                }
            }
        }
    }
    void chipStates()
    {
        QFETCH(QVariant, base);
        QFETCH(bool, inFound);
        QFETCH(bool, manual);
        QFETCH(int, count);
        const ScanSource &codex = *ScanSource::find(u"codex"_s);
        // The same state is used twice, first straight in chipState() and then in a panel, so that
        // the panel is shown to apply the very rule tested here.
        State s;
        s.hasAccess = true;
        s.isScanning = manual;
        s.isManualScan = manual;
        if (base.isValid()) {
            const QString name = base.toString().section(u':', 0, 0);
            const qint64 n = base.toString().section(u':', 1).toLongLong();
            const std::optional<SourceState> named = SourceState::fromName(name, n);
            // A state name that fromName() does not know fails here, before the empty optional is
            // dereferenced.
            QVERIFY(named);
            s.sourceStates.insert(codex.id, *named);
        }
        if (inFound)
            s.foundSources.insert(codex.id);
        const SourceState shown = LeakScanPanelModel::chipState(codex, s, count);
        QTEST(shown.name(), "state");
        QTEST(int(shown.count), "shownCount");

        // The same through the panel over a vault with that many findings under the name.
        PanelFixture f;
        // One key exposed twice gives 2 and the suggestion 1, together the 3 of the table. Chips
        // count sightings, whereas the found tile counts that key once, as tiles() shows.
        if (count > 0) {
            f.expose(u"Codex"_s, 2);
            f.suggestFrom(u"Codex"_s);
        }
        f.scanner.set([&s](State &current) { current = s; });
        const QVariantMap chips = chipsById(*f.model);
        // A missing source has no chip at all; its short name goes into the face's list of missing
        // sources instead.
        if (shown.kind == SourceState::Kind::missing) {
            QVERIFY(!chips.contains(codex.id));
            QVERIFY(f.face().missing.contains(u"Codex"_s));
        } else {
            QCOMPARE(chips.value(codex.id).toMap().value(u"state"_s).toString(), shown.name());
            QCOMPARE(chips.value(codex.id).toMap().value(u"count"_s).toLongLong(), shown.count);
        }
    }

    // Keys recorded under the short name count for the source too, as its findings sheet
    // lists them; other sources' names do not.
    void countsFollowTheFindingsSheetsRule()
    {
        // Three of these five count for gemini: the exposure under the short name, the one under
        // the table's longer name, and the suggestion. The bare id "gemini" and "Clipboard" are
        // neither of its names, so they add nothing.
        PanelFixture f;
        f.expose(u"Gemini / Antigravity"_s);
        f.expose(u"Gemini CLI / Antigravity"_s);
        f.suggestFrom(u"Gemini CLI / Antigravity"_s);
        f.expose(u"gemini"_s);
        f.expose(u"Clipboard"_s);
        const QHash<QString, qint64> counts = LeakScanPanelModel::exposureCounts(f.app.store());
        QCOMPARE(LeakScanPanelModel::sourceCount(*ScanSource::find(u"gemini"_s), counts), 3);
        QCOMPARE(LeakScanPanelModel::sourceCount(*ScanSource::find(u"shell"_s), counts), 0);
        // A dismissed or stale exposure no longer counts: only active ones do.
        f.scanner.set([](State &s) {
            s.hasAccess = true;
            s.sourceStates.insert(u"gemini"_s, SourceState::clean(0));
        });
        // The scanner says clean(0), but outside a manual run the vault's 3 findings turn the chip
        // to found.
        QCOMPARE(chipsById(*f.model).value(u"gemini"_s).toMap().value(u"state"_s).toString(), u"found"_s);
        QCOMPARE(chipsById(*f.model).value(u"gemini"_s).toMap().value(u"count"_s).toInt(), 3);
    }

    void missingSources()
    {
        PanelFixture f;
        // Access alone, with no entries and no found sources, makes all eight sources missing.
        f.scanner.set([](State &s) { s.hasAccess = true; });
        QVERIFY(f.face().chips.isEmpty());
        QCOMPARE(f.model->missingText(), u"+8 nguồn chưa cài"_s);
        // The tool tip lists the short names in the order of the source table, the one
        // shortNames() pins.
        QCOMPARE(f.model->missingToolTip(),
                 u"Claude Code, Claude Desktop, Codex, Gemini / Antigravity, Cursor, Windsurf / Copilot, Aider, Shell"_s);

        // Being among the found sources is enough for a chip, without an entry in sourceStates.
        // With nothing missing, both texts become empty.
        f.scanner.set([](State &s) {
            for (const ScanSource &source : ScanSource::all())
                s.foundSources.insert(source.id);
        });
        QCOMPARE(f.face().chips.size(), 8);
        QVERIFY(f.model->missingText().isEmpty());
        QVERIFY(f.model->missingToolTip().isEmpty());
        QCOMPARE(chipsById(*f.model).value(u"gemini"_s).toMap().value(u"shortName"_s).toString(), u"Gemini / Antigravity"_s);
    }

    // Pins the names and their order together; a source added to the table changes this list as
    // well as the count and tool tip in missingSources().
    void shortNames()
    {
        QStringList names;
        for (const ScanSource &source : ScanSource::all())
            names.append(source.shortName());
        QCOMPARE(names, (QStringList{u"Claude Code"_s, u"Claude Desktop"_s, u"Codex"_s, u"Gemini / Antigravity"_s,
                                     u"Cursor"_s, u"Windsurf / Copilot"_s, u"Aider"_s, u"Shell"_s}));
        // Never translated.
        LanguageSwitcher language;
        language.activate(u"en"_s);
        QCOMPARE(ScanSource::find(u"gemini"_s)->shortName(), u"Gemini / Antigravity"_s);
    }

    // The button: a manual run outside a manual scan; the stop request only while the manual
    // run goes; nothing when the run has already ended.
    void scanOrStop()
    {
        PanelFixture f;
        f.scanner.set([](State &s) { s.hasAccess = true; });
        f.model->scanOrStop();
        QCOMPARE(f.scanner.calls, QStringList{u"scan manual"_s});

        // Cleared so that the next check sees only the requests made after this point.
        f.scanner.calls.clear();
        // A press that arrives just as a manual run has ended: still marked manual, no longer
        // scanning. It must neither stop anything nor start a second run.
        f.scanner.set([](State &s) {
            s.isManualScan = true;
            s.isScanning = false;
        });
        f.model->scanOrStop();
        QVERIFY(f.scanner.calls.isEmpty());

        // The manual mark is left over from the edit before, so this alone makes it a running
        // manual scan.
        f.scanner.set([](State &s) { s.isScanning = true; });
        f.model->scanOrStop();
        QCOMPARE(f.scanner.calls, QStringList{u"stop"_s});
    }

    // Revoking during a run asks it to stop before the access goes; without a run only the
    // access goes.
    void revokeStopsFirst()
    {
        PanelFixture f;
        f.scanner.set([](State &s) {
            s.hasAccess = true;
            s.isScanning = true;
            s.isManualScan = true;
            s.currentFile = u"~/.zsh_history"_s;
            s.progress = 0.3;
        });
        f.model->revokeHome();
        // The order is the point here: a check of the two names without it would also pass if
        // access went first.
        QCOMPARE(f.scanner.calls, (QStringList{u"stop"_s, u"forgetHome"_s}));
        // The header follows the run until it ends.
        QCOMPARE(f.face().state, u"noAccess"_s);
        QCOMPARE(f.face().headline, u"Chưa bật canh lịch sử agent"_s);
        // The scripted scanner notes the stop but does not end the run. State and headline already
        // say there is no access, while the radar and the status line still belong to the run.
        QVERIFY(f.face().radarScanning);
        QCOMPARE(f.face().statusLine, u"~/.zsh_history"_s);

        f.scanner.calls.clear();
        // forgetHome took the access away above, so it is given back, this time with no run going.
        f.scanner.set([](State &s) {
            s.hasAccess = true;
            s.isScanning = false;
            s.isManualScan = false;
        });
        f.model->revokeHome();
        QCOMPARE(f.scanner.calls, QStringList{u"forgetHome"_s});
    }

    void requests()
    {
        PanelFixture f;
        f.model->chooseHome();
        // No set() runs in this test, so an idle face means that the panel has access after
        // chooseHome().
        QCOMPARE(f.face().state, u"idle"_s);
        f.model->skip(u"shell"_s);
        f.model->open(u"aider"_s);
        QCOMPARE(f.model->openSource(), u"aider"_s);
        // An unknown id is ignored and leaves the open source as it was, instead of clearing it.
        f.model->open(u"no-such-source"_s);
        QCOMPARE(f.model->openSource(), u"aider"_s);
        f.model->setShowHistory(true);
        const QVariantMap state = f.model->testState();
        QCOMPARE(state.value(u"openSource"_s).toString(), u"aider"_s);
        QCOMPARE(state.value(u"showHistory"_s).toBool(), true);
        // Opening a source and showing the history are the panel's own state: neither reaches the
        // scanner.
        QCOMPARE(f.scanner.calls, (QStringList{u"chooseHome"_s, u"skip shell"_s}));
    }

    // The chip's tool tip with the table name, its mark and its tap.
    void chipRules_data()
    {
        // `mark` is what the chip shows at rest and `hoverMark` what it shows under the pointer.
        // They differ for pending and scanning alone, the two states in which a source can still
        // be skipped.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("hoverMark");
        QTest::newRow("clean 0") << u"clean"_s << 0 << u"Gemini CLI / Antigravity: sạch"_s << u"check"_s << u"check"_s;
        // The number of new files appears only when it is not zero; the row above has the text
        // without it.
        QTest::newRow("clean 3") << u"clean"_s << 3 << u"Gemini CLI / Antigravity: sạch · 3 tệp mới"_s << u"check"_s
                                 << u"check"_s;
        QTest::newRow("found") << u"found"_s << 2 << u"Gemini CLI / Antigravity: 2 phát hiện"_s << u"badge"_s
                               << u"badge"_s;
        QTest::newRow("pending") << u"pending"_s << 0 << u"Gemini CLI / Antigravity: đang chờ — rê chuột để bỏ qua"_s
                                 << u"dotted"_s << u"skip"_s;
        QTest::newRow("scanning") << u"scanning"_s << 0 << u"Gemini CLI / Antigravity: đang quét"_s << u"spinner"_s
                                  << u"skip"_s;
        QTest::newRow("missing") << u"missing"_s << 0 << u"Gemini CLI / Antigravity: chưa cài"_s << u"none"_s << u"none"_s;
        QTest::newRow("skipped") << u"skipped"_s << 0 << u"Gemini CLI / Antigravity: đã bỏ qua"_s << u"skipped"_s
                                 << u"skipped"_s;
    }
    void chipRules()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, hoverMark);
        SourceChipLook look;
        const std::optional<SourceState> named = SourceState::fromName(kind, count);
        QVERIFY(named);
        const SourceState state = *named;
        // The tool tip gets the table's full name, "Gemini CLI / Antigravity", not the short name
        // on the chip.
        QTEST(SourceChipRules::helpText(ScanSource::find(u"gemini"_s)->name, state), "help");
        QTEST(look.mark(kind, false), "mark");
        QCOMPARE(look.mark(kind, true), hoverMark);
        // The second argument is whether the pointer is over the chip. At rest a tap opens in each
        // state; under the pointer it does so unless the chip shows the skip mark.
        QVERIFY(look.tapOpens(kind, false));
        QCOMPARE(look.tapOpens(kind, true), hoverMark != u"skip"_s);
    }

    void englishTexts()
    {
        PanelFixture f;
        // The fixture's locale stays vi_VN. The headline turns to English all the same, so the
        // words follow the language switch and not the locale.
        f.app.language.activate(u"en"_s);
        f.scanner.set([](State &s) {
            s.hasAccess = true;
            s.showResult = true;
            s.lastFoundTotal = 2;
        });
        QCOMPARE(f.face().headline, u"Found 2 issues"_s);
        QCOMPARE(SourceChipRules::helpText(u"Shell"_s, SourceState::clean(3)), u"Shell: clean · 3 new files"_s);
    }
};

QTEST_MAIN(TestLeakScanPanelModel)
#include "tst_leakscanpanelmodel.moc"
