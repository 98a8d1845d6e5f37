/*
 * Checks the wording rules of the Safety screen and the three models that feed its lists and
 * sheets. The rule tests pass plain values to ScanFindings functions and compare the Vietnamese,
 * or once English, result. The model tests put keys, exposures and suggestions into an unlocked
 * fixture's store, or records into a scripted scanner, and then read the rows a model derives from
 * them. Actions on a model are judged by what reaches the store, the router, the scanner or the
 * file manager. The tests share no fixture: those that need one build it themselves, so they do
 * not depend on each other's data.
 */
#include "AppFixture.h"
#include "Core/AppLanguage.h"
#include "Detection/ServiceProvider.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Safety/ScanFindings.h"
#include "Screens/Safety/ScanHistoryModel.h"
#include "Screens/Safety/SourceFindingsModel.h"
#include "Screens/Safety/UnsavedKeysModel.h"
#include "ScriptedScanPanelScanner.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds a detection by hand, so its kind and provider are what the caller says and do not depend
// on how the value looks.
Detection detection(const QString &value, SecretKind kind = SecretKind::apiKey, const QString &provider = {})
{
    Detection d;
    d.value = value;
    d.kind = kind;
    // With no provider id the field keeps its default, which is how the tests reach the titles
    // taken from the kind.
    if (!provider.isEmpty())
        d.provider = ServiceProvider::forID(provider);
    return d;
}

// A new UUID makes the value differ on every call, so two suggestions or secrets in one test do
// not collide. Id128 gives 32 hex digits, so with "sk-" the value is 3 + 32 + 8 = 43 characters
// long.
QString freshValue(const QString &prefix = u"sk-"_s)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128) + u"abcdefgh"_s;
}

// The source is "Shell" for both kinds; only the title follows the kind. The default location
// starts with "~" so that tests of reveal have a home folder to fill in.
ScanRecord::Finding finding(ScanRecord::Finding::Kind kind, const QString &location = u"~/.zsh_history"_s)
{
    ScanRecord::Finding f;
    f.kind = kind;
    f.title = kind == ScanRecord::Finding::Kind::exposed ? u"OpenAI production"_s : u"GitHub"_s;
    f.masked = u"sk-p••••••1234"_s;
    f.source = u"Shell"_s;
    f.location = location;
    return f;
}

// Exposed findings are appended before unsaved ones, so in record(1, 2) index 0 is the exposed key
// and indexes 1 and 2 are unsaved. Tests that address a finding by index rely on this order.
ScanRecord record(int exposed, int unsaved, bool stopped = false)
{
    ScanRecord r;
    // A fixed time in UTC, to go with the UTC zone that the history tests pass to their model.
    r.date = QDateTime(QDate(2026, 12, 17), QTime(8, 5), QTimeZone::utc());
    r.manual = true;
    r.files = 12;
    r.bytes = 2'400'000;
    // The fraction is there on purpose: 75.9 s must read as 1 minute 15 seconds, not 16.
    r.duration = 75.9;
    r.stopped = stopped;
    for (int i = 0; i < exposed; ++i)
        r.findings.append(finding(ScanRecord::Finding::Kind::exposed));
    for (int i = 0; i < unsaved; ++i)
        r.findings.append(finding(ScanRecord::Finding::Kind::unsaved));
    return r;
}

// The result of the lookup is dereferenced without a check, so the id has to be one that
// ScanSource knows.
const ScanSource &source(const QString &id) { return *ScanSource::find(id); }

// A router whose timers the test holds, over the fixture's services.
struct RouterWithTimers {
    // Declared before the router so that the list exists before the router can call the factory,
    // and is destroyed after it. The pointers do not own the timers; they are good only while the
    // receiver of the unique_ptr keeps the timer alive.
    std::vector<FakeOneShotTimer *> timers;
    AppRouter router;

    // The factory captures this, so an instance has to stay where it was built: a copied or moved
    // router would still add its timers to the old object's list.
    explicit RouterWithTimers(AppFixture &app)
        : router(AppRouter::Services{app.toaster, app.clipboard, app.lock, app.store(), app.windows, app.language,
                                     [this] {
                                         auto timer = std::make_unique<FakeOneShotTimer>();
                                         // The raw pointer is stored before ownership leaves with
                                         // the return, since afterwards the test has no other way
                                         // to reach the timer.
                                         timers.push_back(timer.get());
                                         return timer;
                                     },
                                     {}})
    {
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row and reads the columns
// with QFETCH.
class TestScanFindings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // -- the rules --------------------------------------------------------------------------

    void durations_data()
    {
        // Seconds are cut, not rounded: 59.9 stays at 59 and 125.7 gives 2 minutes 5 seconds.
        // Anything below one second, zero included, gets the "less than" text, and exactly 60
        // already switches to minutes with the zero seconds written out.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.4") << 0.4 << u"< 1 giây"_s;
        QTest::newRow("0") << 0.0 << u"< 1 giây"_s;
        QTest::newRow("1.0") << 1.0 << u"1 giây"_s;
        QTest::newRow("59.9") << 59.9 << u"59 giây"_s;
        QTest::newRow("60") << 60.0 << u"1 phút 0 giây"_s;
        QTest::newRow("75.9") << 75.9 << u"1 phút 15 giây"_s;
        QTest::newRow("125.7") << 125.7 << u"2 phút 5 giây"_s;
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(ScanFindings::scanDurationText(seconds), text);
    }

    void durationsInEnglish()
    {
        // The tests that follow compare Vietnamese text, so they count on English not outlasting
        // this function, where the switcher is a local.
        LanguageSwitcher language;
        language.activate(u"en"_s);
        QCOMPARE(ScanFindings::scanDurationText(125.7), u"2 min 5 s"_s);
    }

    void badges_data()
    {
        QTest::addColumn<ScanRecord>("record");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        // One badge has to sum up the whole record, by rank: exposed, then unsaved, then stopped,
        // then clean. The number counts only the winning kind, so record(1, 2) says 1 and not 3.
        QTest::newRow("exposed wins") << record(1, 2) << u"1 bị lộ"_s << u"exposed"_s;
        QTest::newRow("unsaved") << record(0, 2) << u"2 chưa lưu"_s << u"unsaved"_s;
        QTest::newRow("stopped") << record(0, 0, true) << u"Đã dừng"_s << u"stopped"_s;
        // A stopped run may still have found something, and the finding outranks the fact that it
        // was stopped.
        QTest::newRow("findings of a stopped run") << record(0, 1, true) << u"1 chưa lưu"_s << u"unsaved"_s;
        QTest::newRow("clean") << record(0, 0) << u"Sạch"_s << u"clean"_s;
    }
    void badges()
    {
        QFETCH(ScanRecord, record);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        QCOMPARE(ScanFindings::recordBadge(record), (ScanFindings::Badge{text, tone}));
    }

    void sourceStatuses_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tone");
        // What the count means depends on the state: files for "clean", findings for "found". A
        // clean source with a count of 0 drops the number instead of showing "0 tệp".
        QTest::newRow("clean 0") << u"clean"_s << qint64(0) << u"Sạch"_s << u"checkmark.circle.fill"_s << u"accent"_s;
        QTest::newRow("clean 5") << u"clean"_s << qint64(5) << u"Sạch · 5 tệp"_s << u"checkmark.circle.fill"_s << u"accent"_s;
        QTest::newRow("found") << u"found"_s << qint64(2) << u"2 phát hiện"_s << u"exclamationmark.triangle.fill"_s << u"danger"_s;
        QTest::newRow("skipped") << u"skipped"_s << qint64(0) << u"Đã bỏ qua"_s << u"forward.end.fill"_s << u"muted"_s;
        QTest::newRow("missing") << u"missing"_s << qint64(0) << u"Chưa cài"_s << QString() << u"muted"_s;
        // A source still pending in a record reads the same as a missing one, with no symbol.
        QTest::newRow("pending") << u"pending"_s << qint64(0) << u"Chưa cài"_s << QString() << u"muted"_s;
    }
    void sourceStatuses()
    {
        QFETCH(QString, state);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(QString, tone);
        // Id and name are the same in all rows, so the differences in the result come from the
        // state and the count alone.
        const ScanRecord::SourceResult result{u"shell"_s, u"Shell"_s, state, count};
        QCOMPARE(ScanFindings::sourceStatus(result), (ScanFindings::Status{text, symbol, tone}));
    }

    void matchesSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("matches");
        // Recorded sources are compared by exact, case-sensitive name. Gemini answers to a full
        // and a short name, so both must be accepted.
        QTest::newRow("gemini by name") << u"gemini"_s << u"Gemini CLI / Antigravity"_s << true;
        QTest::newRow("gemini by short name") << u"gemini"_s << u"Gemini / Antigravity"_s << true;
        QTest::newRow("gemini, other case") << u"gemini"_s << u"gemini / antigravity"_s << false;
        QTest::newRow("shell by name") << u"shell"_s << u"Shell"_s << true;
        QTest::newRow("shell, other case") << u"shell"_s << u"shell"_s << false;
        QTest::newRow("windsurf by name") << u"windsurf"_s << u"Windsurf / Copilot"_s << true;
        // An id is not a name: "claude-code" as the recorded text does not match, even for the
        // source with that very id.
        QTest::newRow("claude code by id") << u"claude-code"_s << u"claude-code"_s << false;
        QTest::newRow("another source") << u"claude-code"_s << u"Claude Desktop"_s << false;
    }
    void matchesSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, recorded);
        QFETCH(bool, matches);
        // The leading :: picks the helper function, because the fetched QString named source hides
        // it here.
        QCOMPARE(ScanFindings::matchesSource(::source(source), recorded), matches);
    }

    void revealPaths_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("path");
        // Only a "~" at the very start stands for the home folder. One further along is an
        // ordinary part of the path and has to survive, as in "~/~/b", which becomes
        // "/home/ana/~/b".
        QTest::newRow("leading ~") << u"~/.zsh_history"_s << u"/home/ana/.zsh_history"_s;
        QTest::newRow("absolute") << u"/var/x"_s << u"/var/x"_s;
        QTest::newRow("~ inside") << u"/a/~/b"_s << u"/a/~/b"_s;
        QTest::newRow("only the first ~") << u"~/~/b"_s << u"/home/ana/~/b"_s;
    }
    void revealPaths()
    {
        QFETCH(QString, location);
        QFETCH(QString, path);
        QCOMPARE(ScanFindings::revealPath(location, u"/home/ana"_s), path);
    }

    // -- the unsaved-key list ----------------------------------------------------------------

    void unsavedOrigins_data()
    {
        // The column is an index into the origins array of the test slot, so the two lists must be
        // kept in the same order.
        QTest::addColumn<int>("origin");
        QTest::addColumn<QString>("text");
        QTest::newRow("history") << 0 << u"Shell · ~/.zsh_history"_s;
        QTest::newRow("download") << 1 << u"Tệp tải về · credentials.csv"_s;
        QTest::newRow("agent") << 2 << u"Claude Code gửi qua MCP"_s;
        QTest::newRow("clipboard") << 3 << u"Vừa copy vào clipboard"_s;
    }
    void unsavedOrigins()
    {
        QFETCH(int, origin);
        QFETCH(QString, text);
        // The download origin holds a full path while the expected text shows just the file name,
        // credentials.csv.
        const SecretSuggestion::Origin origins[] = {
            SecretSuggestion::AgentHistory{u"Shell"_s, u"~/.zsh_history"_s},
            SecretSuggestion::DownloadedFile{u"/home/ana/Downloads/keys/credentials.csv"_s},
            SecretSuggestion::Agent{u"Claude Code"_s},
            SecretSuggestion::Clipboard{},
        };
        AppFixture app;
        app.unlock();
        // Suggested before the model is built, so this also checks that a new model picks up what
        // the store already holds.
        app.store().suggest(detection(freshValue()), origins[origin]);
        UnsavedKeysModel model({app.store(), app.router});
        const QVariantMap row = model.rows().toList().value(0).toMap();
        QCOMPARE(row.value(u"origin"_s).toString(), text);
        // The state meant for tests has to leave out the key text even in its masked form.
        QVERIFY(!model.testState().value(u"rows"_s).toList().value(0).toMap().contains(u"masked"_s));
    }

    void unsavedOneAndTwo()
    {
        AppFixture app;
        app.unlock();
        UnsavedKeysModel model({app.store(), app.router});
        QCOMPARE(model.count(), 0);

        const QString first = freshValue();
        app.store().suggest(detection(first, SecretKind::token, u"github"_s), SecretSuggestion::Clipboard{});
        // The same model object is read after each change to the store, so the header and rows
        // have to follow the store without a reload.
        QCOMPARE(model.header(), u"Key chưa lưu (1)"_s);
        QVERIFY(!model.showsDismissAll());
        // The map is a copy of the row as it was at this moment, so it is fetched again after each
        // later change.
        QVariantMap row = model.rows().toList().value(0).toMap();
        QCOMPARE(row.value(u"title"_s).toString(), u"GitHub"_s);
        QCOMPARE(row.value(u"letter"_s).toString(), u"G"_s);
        QCOMPARE(row.value(u"last"_s).toBool(), true);
        // Position 4 is past the "sk-" prefix, so these 8 characters are hex digits from the
        // middle of the key, which the mask has to hide.
        QVERIFY(!row.value(u"masked"_s).toString().contains(first.mid(4, 8)));

        // No provider: the kind's label, and its first character as it stands.
        app.store().suggest(detection(freshValue(u"zz"_s), SecretKind::apiKey), SecretSuggestion::Clipboard{});
        QCOMPARE(model.header(), u"Key chưa lưu (2)"_s);
        QVERIFY(model.showsDismissAll());
        // The newest suggestion comes first: the key just added is row 0, and the GitHub key has
        // moved down to row 1, where it keeps the last flag.
        row = model.rows().toList().value(0).toMap();
        QCOMPARE(row.value(u"title"_s).toString(), u"API key"_s);
        QCOMPARE(row.value(u"letter"_s).toString(), u"A"_s);
        QCOMPARE(row.value(u"last"_s).toBool(), false);
        QCOMPARE(model.rows().toList().value(1).toMap().value(u"last"_s).toBool(), true);

        // The "pw" prefix plays no part; the letter comes from the label of the kind passed in.
        app.store().suggest(detection(freshValue(u"pw"_s), SecretKind::sshKey), SecretSuggestion::Clipboard{});
        QCOMPARE(model.rows().toList().value(0).toMap().value(u"letter"_s).toString(), u"S"_s);
        app.store().suggest(detection(freshValue(u"mk"_s), SecretKind::password), SecretSuggestion::Clipboard{});
        QCOMPARE(model.rows().toList().value(0).toMap().value(u"title"_s).toString(), u"Mật khẩu"_s);

        model.dismissAll(model.ids());
        QCOMPARE(model.count(), 0);
        QVERIFY(app.store().queries().suggestions().isEmpty());
    }

    void dismissAllKeepsWhatArrivedLater()
    {
        AppFixture app;
        app.unlock();
        UnsavedKeysModel model({app.store(), app.router});
        app.store().suggest(detection(freshValue()), SecretSuggestion::Clipboard{});
        app.store().suggest(detection(freshValue()), SecretSuggestion::Agent{u"Codex"_s});
        // The ids are taken while two rows show, as a view would have drawn them. The third key
        // arrives between this and the dismissal, and must not be lost with rows the user had
        // seen.
        const QStringList drawn = model.ids();
        const QString later = freshValue();
        app.store().suggest(detection(later), SecretSuggestion::Clipboard{});
        model.dismissAll(drawn);
        QCOMPARE(app.store().queries().suggestions().size(), 1);
        QCOMPARE(app.store().queries().suggestions().constFirst().detection.value, later);
        QCOMPARE(model.count(), 1);
        // With one row left the "dismiss all" action is hidden again; it needs at least two.
        QVERIFY(!model.showsDismissAll());
        for (const QString &id : drawn)
            QVERIFY(app.store().queries().dismissedSuggestions().contains(id));
    }

    void unsavedSaveAsksForTheEditorAndKeepsTheRow()
    {
        AppFixture app;
        app.unlock();
        UnsavedKeysModel model({app.store(), app.router});
        const QString value = freshValue();
        app.store().suggest(detection(value), SecretSuggestion::Clipboard{});
        // Saving only asks the router to open the editor. The row stays, because the user may
        // still cancel there; an explicit dismiss is what removes it.
        model.save(model.ids().constFirst());
        // QVERIFY leaves the function when it fails, so the dereferences below are reached only
        // with a request present.
        QVERIFY(app.router.quickSave().has_value());
        QCOMPARE(app.router.quickSave()->text, std::optional<QString>(value));
        QVERIFY(app.router.quickSave()->suggestion.has_value());
        QCOMPARE(app.router.quickSave()->suggestion->detection.value, value);
        QCOMPARE(model.count(), 1);

        model.dismiss(model.ids().constFirst());
        QCOMPARE(model.count(), 0);
    }

    // -- the findings of a source -------------------------------------------------------------

    void findingsOfASource()
    {
        AppFixture app;
        app.unlock();
        VaultStore &store = app.store();
        // One key seen in five files of the shell, one in three, one only under an older value,
        // one only in a dismissed exposure, and one seen elsewhere.
        auto exposed = [&store](const QString &name, const QString &source, int times) {
            // The copy is returned as first stored, so a caller can change its value and pass it
            // to update. Each exposure gets its own location, which makes five calls count as five
            // places.
            const Secret secret = *store.add(makeSecret(name, freshValue()));
            for (int i = 0; i < times; ++i)
                store.recordExposure(secret.id, source, u"~/.history/"_s + QString::number(i), secret.fingerprint());
            return secret;
        };
        exposed(u"Five"_s, u"Shell"_s, 5);
        exposed(u"Three"_s, u"Shell"_s, 3);
        // The exposure was recorded with the fingerprint of the first value. Once the key has a
        // new value the two no longer agree, and the key must drop out of the findings.
        Secret rotated = exposed(u"Rotated"_s, u"Shell"_s, 1);
        rotated.value = freshValue();
        store.update(rotated);
        const Secret dismissed = exposed(u"Dismissed"_s, u"Shell"_s, 1);
        store.dismissExposures(dismissed.id);
        exposed(u"Elsewhere"_s, u"Codex"_s, 2);
        // An unknown key from the shell, and the same kinds of keys from elsewhere.
        const QString unknown = freshValue(u"ghp_"_s);
        // The only suggestion that should count. The four after it each miss on one point: the
        // clipboard has no source, the download and the agent merely carry the word "Shell" in a
        // path or a name, and the last history belongs to Codex.
        store.suggest(detection(unknown, SecretKind::token), SecretSuggestion::AgentHistory{u"Shell"_s, u"~/.bash_history"_s});
        store.suggest(detection(freshValue()), SecretSuggestion::Clipboard{});
        store.suggest(detection(freshValue()), SecretSuggestion::DownloadedFile{u"/tmp/Shell"_s});
        store.suggest(detection(freshValue()), SecretSuggestion::Agent{u"Shell"_s});
        store.suggest(detection(freshValue()), SecretSuggestion::AgentHistory{u"Codex"_s, u"~/.codex/x"_s});

        SourceFindingsModel model({store, app.router});
        // The model is given the source's id, while exposures and suggestions carry its display
        // name, so it has to translate between the two.
        model.setSource(u"shell"_s);
        QCOMPARE(model.title(), u"Shell"_s);
        QCOMPARE(model.mood(), u"worried"_s);
        QCOMPARE(model.subtitle(), u"2 key bị lộ · 1 key chưa lưu"_s);
        // Collected by name, so the test does not depend on the order of the rows. QMap sorts its
        // keys, which puts "Five" before "Three" in the comparison below.
        QMap<QString, QVariantMap> rows;
        for (const QVariant &row : model.exposedRows().toList())
            rows.insert(row.toMap().value(u"name"_s).toString(), row.toMap());
        QCOMPARE(rows.keys(), (QStringList{u"Five"_s, u"Three"_s}));
        // At most three locations are listed and the rest are counted: five give three plus "+2".
        // Exactly three must leave the extra text empty and not say "+0".
        QCOMPARE(rows[u"Five"_s].value(u"locations"_s).toStringList().size(), 3);
        QCOMPARE(rows[u"Five"_s].value(u"more"_s).toString(), u"+2 chỗ khác"_s);
        QCOMPARE(rows[u"Three"_s].value(u"locations"_s).toStringList().size(), 3);
        QCOMPARE(rows[u"Three"_s].value(u"more"_s).toString(), QString());
        const QVariantList unknownRows = model.unknownRows().toList();
        QCOMPARE(unknownRows.size(), 1);
        QCOMPARE(unknownRows.value(0).toMap().value(u"title"_s).toString(), u"Token"_s);
        QCOMPARE(unknownRows.value(0).toMap().value(u"symbol"_s).toString(), u"ticket.fill"_s);
        QCOMPARE(unknownRows.value(0).toMap().value(u"location"_s).toString(), u"~/.bash_history"_s);
        QCOMPARE(unknownRows.value(0).toMap().value(u"last"_s).toBool(), true);
    }

    void subtitleCountsKeysNotExposures()
    {
        AppFixture app;
        app.unlock();
        const Secret secret = *app.store().add(makeSecret(u"Once"_s, freshValue()));
        // Five places for one key, recorded under the short name of the source. The subtitle must
        // say 1 key, not 5.
        for (int i = 0; i < 5; ++i)
            app.store().recordExposure(secret.id, u"Gemini / Antigravity"_s, u"~/.gemini/"_s + QString::number(i),
                                       secret.fingerprint());
        SourceFindingsModel model({app.store(), app.router});
        model.setSource(u"gemini"_s);
        QCOMPARE(model.subtitle(), u"1 key bị lộ · 0 key chưa lưu"_s);
        // Switching the source on a live model has to drop the rows of the previous one; nothing
        // was recorded for Cursor.
        model.setSource(u"cursor"_s);
        QVERIFY(model.empty());
        QCOMPARE(model.mood(), u"proud"_s);
        QCOMPARE(model.subtitle(), u"Không có vấn đề nào"_s);
        QCOMPARE(model.emptyText(), u"Không tìm thấy key nào trong lịch sử Cursor."_s);
    }

    // Save closes at once; the request comes 0.35 s later from the router, also when the
    // sheet's model is gone by then.
    void saveUnknownAfterTheSheetWent()
    {
        AppFixture app;
        app.unlock();
        RouterWithTimers routed(app);
        const QString value = freshValue(u"ghp_"_s);
        app.store().suggest(detection(value, SecretKind::token),
                            SecretSuggestion::AgentHistory{u"Claude Code"_s, u"~/.claude/projects/x.jsonl"_s});
        // Held by pointer so the test can destroy it before the delay is over. Services is named
        // in full because make_unique cannot deduce a type from a bare brace list.
        auto model = std::make_unique<SourceFindingsModel>(SourceFindingsModel::Services{app.store(), routed.router});
        model->setSource(u"claude-code"_s);
        // The spy has to be connected before the save, because the close signal is emitted during
        // that call.
        QSignalSpy closed(model.get(), &SourceFindingsModel::closeRequested);
        model->saveUnknown(0);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!routed.router.quickSave());
        // Exactly one timer was asked for, which also makes timers.front() valid below.
        QCOMPARE(routed.timers.size(), size_t(1));
        model.reset();

        // 349 ms and then 1 ms add up to the full 350 ms, so the request is shown to come neither
        // earlier nor later than the last step.
        routed.timers.front()->advance(349ms);
        QVERIFY(!routed.router.quickSave());
        routed.timers.front()->advance(1ms);
        QVERIFY(routed.router.quickSave().has_value());
        QCOMPARE(routed.router.quickSave()->text, std::optional<QString>(value));
        QCOMPARE(routed.router.quickSave()->suggestion->detection.value, value);
        // The suggestion stays until the editor saves the key.
        QCOMPARE(app.store().queries().suggestions().size(), 1);
    }

    void skipUnknownIsRemembered()
    {
        AppFixture app;
        app.unlock();
        const QString value = freshValue();
        app.store().suggest(detection(value), SecretSuggestion::AgentHistory{u"Shell"_s, u"~/.zsh_history"_s});
        SourceFindingsModel model({app.store(), app.router});
        model.setSource(u"shell"_s);
        // Read before the dismissal, since the row that carries the id is gone afterwards.
        const QString fingerprint = model.unknownRows().toList().value(0).toMap().value(u"id"_s).toString();
        model.dismissUnknown(0);
        QVERIFY(model.empty());
        QCOMPARE(model.mood(), u"proud"_s);
        // The vault file is read right after the dismissal with no save in between, so the choice
        // must already have been written.
        const std::optional<VaultFile> onDisk = app.vault.fileOnDisk();
        QVERIFY(onDisk.has_value());
        QVERIFY(onDisk->dismissedSuggestions.contains(fingerprint));
        // Found again: not offered.
        app.store().suggest(detection(value), SecretSuggestion::AgentHistory{u"Shell"_s, u"~/.zsh_history"_s});
        QVERIFY(model.empty());
    }

    // -- the history and a record -----------------------------------------------------------------

    void historyRows()
    {
        ScriptedScanPanelScanner scanner;
        FakeFileManager files;
        // Home, locale and time zone are passed in so that paths and dates do not depend on the
        // machine running the test. Scanner and file manager are passed by address and are
        // declared first, so they outlive the model.
        ScanHistoryModel model({&scanner, &files, u"/home/real"_s, u"vi_VN"_s, QTimeZone::utc()});
        QVERIFY(model.empty());
        QCOMPARE(model.subtitle(), u"0 lần quét"_s);

        ScanRecord automatic = record(0, 0);
        automatic.manual = false;
        scanner.set([&](LeakScanPanelScanner::State &s) { s.history = {record(1, 2), automatic}; });
        QCOMPARE(model.subtitle(), u"2 lần quét"_s);
        const QVariantList rows = model.rows().toList();
        const QVariantMap manualRow = rows.value(0).toMap();
        QCOMPARE(manualRow.value(u"modeSymbol"_s).toString(), u"dot.radiowaves.left.and.right"_s);
        QCOMPARE(manualRow.value(u"modeText"_s).toString(), u"Thủ công"_s);
        // Only the start and the end of the line are compared; the size in the middle is left
        // open. The whole line is printed on failure to show what was there.
        QVERIFY2(manualRow.value(u"line"_s).toString().startsWith(u"12 tệp · "_s), qPrintable(manualRow.value(u"line"_s).toString()));
        QVERIFY(manualRow.value(u"line"_s).toString().endsWith(u" · 1 phút 15 giây"_s));
        QVERIFY(manualRow.value(u"date"_s).toString().contains(u"2026"_s));
        QCOMPARE(manualRow.value(u"badge"_s).toString(), u"1 bị lộ"_s);
        QCOMPARE(manualRow.value(u"last"_s).toBool(), false);
        const QVariantMap autoRow = rows.value(1).toMap();
        QCOMPARE(autoRow.value(u"modeSymbol"_s).toString(), u"clock.arrow.circlepath"_s);
        QCOMPARE(autoRow.value(u"modeText"_s).toString(), u"Tự động"_s);
        QCOMPARE(autoRow.value(u"badge"_s).toString(), u"Sạch"_s);
        QCOMPARE(autoRow.value(u"last"_s).toBool(), true);

        // A run that ends while the sheet shows comes on top.
        scanner.set([](LeakScanPanelScanner::State &s) { s.history.prepend(record(0, 0, true)); });
        QCOMPARE(model.rows().toList().value(0).toMap().value(u"badge"_s).toString(), u"Đã dừng"_s);
        // The badges follow the order of the rows: the stopped run just put in front, then the two
        // older ones.
        QCOMPARE(model.testState().value(u"badges"_s).toStringList(), (QStringList{u"Đã dừng"_s, u"1 bị lộ"_s, u"Sạch"_s}));
    }

    void recordDetail()
    {
        ScriptedScanPanelScanner scanner;
        FakeFileManager files;
        ScanHistoryModel model({&scanner, &files, u"/home/real"_s, u"vi_VN"_s, QTimeZone::utc()});
        ScanRecord onlyUnsaved = record(0, 2);
        // A clean source and one that is not installed, to show that the detail lists both with
        // the same status texts as the rules above.
        onlyUnsaved.sources = {{u"shell"_s, u"Shell"_s, u"clean"_s, 5}, {u"aider"_s, u"Aider"_s, u"missing"_s, 0}};
        ScanRecord withExposure = record(1, 0);
        // Appended after the exposed finding that record() made, so it is index 1. Its absolute
        // path is used further down to show that reveal leaves such a path alone.
        withExposure.findings.append(finding(ScanRecord::Finding::Kind::unsaved, u"/var/x"_s));
        scanner.set([&](LeakScanPanelScanner::State &s) { s.history = {onlyUnsaved, withExposure}; });

        // The ids are read from the rows now and used again after the history has been emptied and
        // refilled; they still fit because the same two records are put back.
        const QStringList ids{model.rows().toList().value(0).toMap().value(u"id"_s).toString(),
                              model.rows().toList().value(1).toMap().value(u"id"_s).toString()};
        model.openRecord(ids[0]);
        QVERIFY(model.detail());
        // Unsaved keys alone do not worry the mascot; an exposed key in the second record does.
        QCOMPARE(model.detail()->mood(), u"proud"_s);
        QCOMPARE(model.detail()->findingsTitle(), u"Phát hiện (2)"_s);
        QVERIFY(model.detail()->title().startsWith(u"Lần quét "_s));
        QVERIFY(model.detail()->subtitle().startsWith(u"Thủ công · 12 tệp · "_s));
        const QVariantList sources = model.detail()->sources().toList();
        QCOMPARE(sources.value(0).toMap().value(u"status"_s).toString(), u"Sạch · 5 tệp"_s);
        QCOMPARE(sources.value(1).toMap().value(u"status"_s).toString(), u"Chưa cài"_s);
        QCOMPARE(sources.value(1).toMap().value(u"last"_s).toBool(), true);
        QCOMPARE(model.detail()->findings().toList().value(0).toMap().value(u"line"_s).toString(), u"Key chưa lưu · Shell"_s);

        // The detail keeps the record it was given.
        const ScanRecord shown = model.detail()->record();
        scanner.set([](LeakScanPanelScanner::State &s) { s.history.clear(); });
        QCOMPARE(model.detail()->record(), shown);

        scanner.set([&](LeakScanPanelScanner::State &s) { s.history = {onlyUnsaved, withExposure}; });
        model.openRecord(ids[1]);
        QCOMPARE(model.detail()->mood(), u"worried"_s);
        QCOMPARE(model.detail()->findings().toList().value(0).toMap().value(u"line"_s).toString(),
                 u"Key trong kho bị lộ · Shell"_s);

        // "~" is the scanner's Home folder while granted, else the real home.
        model.detail()->reveal(0);
        // Set between two reveals of the same finding, which end up in different folders. The home
        // folder therefore has to be looked up at each reveal and not kept from when the detail
        // was opened.
        scanner.grantedHome = u"/granted/home"_s;
        model.detail()->reveal(0);
        model.detail()->reveal(1);
        QCOMPARE(files.revealed, (QStringList{u"/home/real/.zsh_history"_s, u"/granted/home/.zsh_history"_s, u"/var/x"_s}));

        model.closeDetail();
        QVERIFY(!model.detail());
    }

    void clearingTheHistory()
    {
        ScriptedScanPanelScanner scanner;
        FakeFileManager files;
        ScanHistoryModel model({&scanner, &files, u"/home/real"_s});
        scanner.set([](LeakScanPanelScanner::State &s) { s.history = {record(0, 0)}; });
        QSignalSpy closed(&model, &ScanHistoryModel::closeRequested);
        model.clearHistory();
        // The model leaves the deletion to the scanner with a single call, and asks its sheet to
        // close once.
        QCOMPARE(scanner.calls, QStringList{u"clearHistory"_s});
        QCOMPARE(closed.size(), 1);
        QVERIFY(model.empty());
    }
};

// The moc output is included below the class because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same translation unit.
QTEST_MAIN(TestScanFindings)
#include "tst_scanfindings.moc"
