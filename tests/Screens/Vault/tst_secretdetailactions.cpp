/*
 * Tests the detail page's model without QML: its menu, timed reveal, run command, moves between
 * teams, extra fields and exposure list. Each test builds its own DetailFixture, shows a key,
 * drives the model and checks the outcome there and in the store, router, clipboard or toaster
 * behind it. Two kinds of time are moved by hand: the vault clock, which dates copies and
 * exposures, and the timers collected in pauses, which hide a revealed value. The authenticator
 * replies at once with the answer set, or, when that is nullopt, holds the question open until the
 * test calls answer().
 */
#include "Core/AppLanguage.h"
#include "DetailFixture.h"
#include "Model/CopyFormat.h"
#include "Model/MaskedPreview.h"
#include "Platform/Timer/FakeOneShotTimer.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The menu as lines: "[header]" opens a section, then one line per item: its title, icon,
// detail, "!" when destructive, and its action with the target.
QStringList menuLines(const QVariantList &sections)
{
    QStringList lines;
    for (const QVariant &section : sections) {
        // A section without a header still gives a line, "[]", so expected lists show where a
        // group begins.
        lines.append(u"[%1]"_s.arg(section.toMap().value(u"header"_s).toString()));
        for (const QVariant &entry : section.toMap().value(u"items"_s).toList()) {
            const QVariantMap item = entry.toMap();
            QStringList parts{item.value(u"title"_s).toString(), item.value(u"icon"_s).toString()};
            // Detail and "!" are left out when absent instead of leaving an empty column, so lines
            // differ in length: "Lệnh export | terminal | export" has three parts, a move with a
            // detail has four.
            if (!item.value(u"detail"_s).toString().isEmpty())
                parts.append(item.value(u"detail"_s).toString());
            if (item.value(u"destructive"_s).toBool())
                parts.append(u"!"_s);
            // Trimming drops the space left by an empty target: a move to the personal vault ends
            // in plain "move", a move to Backend in "move owner/zone-w".
            parts.append((item.value(u"action"_s).toString() + u' ' + item.value(u"target"_s).toString()).trimmed());
            lines.append(parts.join(u" | "_s));
        }
    }
    return lines;
}

// Makes a new identity on every call, so a test that needs it reads it back from the rows, as
// fieldCopies() does.
SecretField field(const QString &label, const QString &envName, const QString &value, bool secret)
{
    return SecretField{QUuid::createUuid(), label, envName, value, secret};
}

QStringList column(const QVariantList &rows, const QString &key)
{
    QStringList out;
    // Everything is compared as text: a bool becomes "true" or "false", and a missing key becomes
    // an empty string rather than an error.
    for (const QVariant &row : rows)
        out.append(row.toMap().value(key).toString());
    return out;
}

} // namespace

// Qt Test runs the private slots; one ending in _data fills the rows for the slot of the same
// name, and its column names and types must match the QFETCH lines there. The fixtures are local
// to the slots, but the system clipboard is shared by all of them.
class TestSecretDetailActions : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void menu_data();
    void menu();

    void refusedRevealShowsNothing();
    void latestRevealCountsTheTwentySeconds();
    void leavingThePageHidesAndNothingRunsLater();
    void revealAnsweredAfterThePageWentShowsNothing();
    void eyeAsksOnceWhileWaiting();

    void agentButton_data();
    void agentButton();

    void moves_data();
    void moves();

    void fieldRowsAndReveal();
    void fieldCopies_data();
    void fieldCopies();
    void runHint_data();
    void runHint();

    void exposuresNewestFirstAndTheirStates();
    void dismissedBeforeRotated();
    void exposureListRowsByRole();
    void exposureListResetOnlyWhenItsRowsChange();
};

// The more menu by where the key lives and which teams may be changed here.
void TestSecretDetailActions::menu_data()
{
    // backendEditable sets whether Backend may be changed, while frontend sets whether the
    // Frontend team is there at all. In seconds, 0 leaves the clipboard setting untouched, for
    // which the header is expected to say 60s.
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<bool>("backendEditable");
    QTest::addColumn<bool>("frontend");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("lines");

    const QStringList copy60{u"[Chép kèm giá trị · tự xoá sau 60s]"_s, u"Dòng .env | doc.plaintext | dotenv"_s,
                             u"Lệnh export | terminal | export"_s};
    const QString remove = u"Xoá | trash | ! | delete"_s;
    const QString backend = u"Backend | person.2.fill | cả nhóm sẽ thấy | move owner/zone-w"_s;
    const QString frontend = u"Frontend | person.2.fill | cả nhóm sẽ thấy | move owner/zone-f"_s;
    const QString personal = u"Kho cá nhân | person.fill | gỡ khỏi nhóm | move"_s;

    QTest::newRow("personal, editable teams: never a read-only one, no personal vault")
        << std::optional<QString>() << true << true << 0
        << copy60 + QStringList{u"[Chuyển vào]"_s, backend, frontend, u"[]"_s, remove};
    // With nowhere to move to, the move section is missing altogether, header included. The
    // personal vault is not offered, as the key is already there.
    QTest::newRow("personal, no editable team: copies and delete")
        << std::optional<QString>() << false << false << 0 << copy60 + QStringList{u"[]"_s, remove};
    QTest::newRow("an editable team's key: the other teams, then the personal vault")
        << std::optional(u"owner/zone-w"_s) << true << true << 0
        << copy60 + QStringList{u"[Chuyển vào]"_s, frontend, personal, u"[]"_s, remove};
    // Backend exists here but is read-only, and Frontend already holds the key, so neither is
    // offered.
    QTest::newRow("the only editable team's key: the personal vault")
        << std::optional(u"owner/zone-f"_s) << false << true << 0
        << copy60 + QStringList{u"[Chuyển vào]"_s, personal, u"[]"_s, remove};
    // Copying stays possible in a team that may not be changed; moving and deleting both go.
    QTest::newRow("a read-only team's key: copies only")
        << std::optional(u"owner/zone-r"_s) << true << true << 0 << copy60;
    QTest::newRow("an unknown team's key: copies only")
        << std::optional(u"owner/zone-gone"_s) << true << true << 0 << copy60;
    // A read-only team's key keeps the list to the copy section, so the row differs from the one
    // above in its header alone.
    QTest::newRow("30 seconds in the header")
        << std::optional(u"owner/zone-r"_s) << true << true << 30
        << QStringList{u"[Chép kèm giá trị · tự xoá sau 30s]"_s, copy60.at(1), copy60.at(2)};
}

void TestSecretDetailActions::menu()
{
    QFETCH(std::optional<QString>, team);
    QFETCH(bool, backendEditable);
    QFETCH(bool, frontend);
    QFETCH(int, seconds);
    QFETCH(QStringList, lines);
    DetailFixture f;
    // Set before the key is shown, so the model works with this setting from the start.
    if (seconds)
        f.app.defaults().setValue(u"clipboardSeconds"_s, seconds);
    f.app.store().upsertTeam(makeTeam(u"zone-w"_s, u"Backend"_s, backendEditable));
    if (frontend)
        f.app.store().upsertTeam(makeTeam(u"zone-f"_s, u"Frontend"_s, true));
    f.show(key(SecretKind::apiKey, team));
    QCOMPARE(menuLines(f.model->menuSections()), lines);
    // Takes the expected answer from the delete line: a key is editable exactly when it can be
    // deleted. The text must stay the same as remove in menu_data(), or the rows with a delete
    // line would expect false.
    QCOMPARE(f.model->editable(), lines.contains(u"Xoá | trash | ! | delete"_s));
}

void TestSecretDetailActions::refusedRevealShowsNothing()
{
    DetailFixture f;
    const Secret s = f.show(key());
    f.app.authenticator.setAnswer(false);
    f.model->toggleReveal();
    // toggleReveal() hands back no result, so the test waits until the question has been asked.
    // The question names the key.
    QTRY_COMPARE(f.app.authenticator.reasons(), QStringList{u"Hiện OpenAI production"_s});
    QVERIFY(!f.model->revealed());
    QCOMPARE(f.model->shownValue(), maskedPreview(s.value));
    // A refusal is silent: no toast, and no timer for hiding a value that was not shown.
    QVERIFY(!f.app.toaster.isShowing());
    QVERIFY(f.pauses.isEmpty());
}

// Reveal, hide with the eye, reveal again 15 s later: hidden 20 s after the second reveal.
void TestSecretDetailActions::latestRevealCountsTheTwentySeconds()
{
    DetailFixture f;
    const Secret s = f.show(key());
    f.model->toggleReveal();
    QTRY_VERIFY(f.model->revealed());
    QCOMPARE(f.model->shownValue(), s.value);
    QCOMPARE(f.pauses.size(), 1);
    // One timer serves both reveals. The test keeps this reference and expects the second reveal
    // to start the same timer again.
    FakeOneShotTimer &hide = *f.pauses.first();
    QCOMPARE(hide.remaining(), 20s);

    hide.advance(1s);
    f.model->toggleReveal();
    QVERIFY(!f.model->revealed());
    // Hiding with the eye leaves the timer running, with 19 s to go. The next reveal therefore has
    // to restart it, or the value would vanish early.
    QVERIFY(hide.isActive());
    hide.advance(14s);
    f.model->toggleReveal();
    QTRY_VERIFY(f.model->revealed());
    // An earlier approval is not reused; the second reveal asked again.
    QCOMPARE(f.app.authenticator.reasons().size(), 2);
    // 1 + 14 + 5 s: the moment the first reveal's count would have run out. The value must survive
    // it.
    hide.advance(5s);
    QVERIFY(f.model->revealed());
    // 5 s plus 14.999 s since the second reveal, one millisecond short of its 20 s.
    hide.advance(15s - 1ms);
    QVERIFY(f.model->revealed());
    hide.advance(1ms);
    QVERIFY(!f.model->revealed());
    QCOMPARE(f.model->shownValue(), maskedPreview(s.value));
}

void TestSecretDetailActions::leavingThePageHidesAndNothingRunsLater()
{
    DetailFixture f;
    f.show(key());
    // Awaiting reveal() directly gives its result, true once the value is shown, where
    // toggleReveal() has to be polled.
    QVERIFY(QCoro::waitFor(f.model->reveal()));
    FakeOneShotTimer &hide = *f.pauses.first();
    f.model->pageDisappeared();
    QVERIFY(!f.model->revealed());
    QVERIFY(!hide.isActive());
    // Shown again, then revealed anew: only that reveal's hiding runs.
    f.model->setRevealed(true);
    // The timer was stopped with the page, and setRevealed() does not start it. Were it still
    // running from the first reveal, this step would hide the value.
    hide.advance(20s);
    QVERIFY(f.model->revealed());
}

void TestSecretDetailActions::revealAnsweredAfterThePageWentShowsNothing()
{
    DetailFixture f;
    f.show(key());
    // No answer yet: the question stays open, so the page can go away while reveal() is suspended.
    f.app.authenticator.setAnswer(std::nullopt);
    QCoro::Task<bool> asked = f.model->reveal();
    QCOMPARE(f.app.authenticator.waiting(), 1);
    f.model->pageDisappeared();
    f.app.authenticator.answer(true);
    // Approved, and still false: what counts is whether the page that asked is still there when
    // the answer comes.
    QVERIFY(!QCoro::waitFor(std::move(asked)));
    QVERIFY(!f.model->revealed());
    QVERIFY(f.pauses.isEmpty());

    // The page itself gone: the answer finds nothing to show.
    QCoro::Task<bool> again = f.model->reveal();
    // Having disappeared once does not stop the model from asking again.
    QCOMPARE(f.app.authenticator.waiting(), 1);
    // Destroys the model while its coroutine waits. What runs after the answer must find that out
    // before touching any member, and end with false.
    f.model.reset();
    f.app.authenticator.answer(true);
    QVERIFY(!QCoro::waitFor(std::move(again)));
    QVERIFY(f.pauses.isEmpty());
}

void TestSecretDetailActions::eyeAsksOnceWhileWaiting()
{
    DetailFixture f;
    f.show(key());
    f.app.authenticator.setAnswer(std::nullopt);
    f.model->toggleReveal();
    f.model->toggleReveal();
    // Two presses, one question; a second request would make this 2.
    QCOMPARE(f.app.authenticator.waiting(), 1);
    f.app.authenticator.answer(true);
    QTRY_VERIFY(f.model->revealed());
    // Answered: the eye hides, and asks again the next time.
    f.model->toggleReveal();
    // The press before this one hid the value without asking. This one asks, and as answer()
    // settled just the earlier question, the new one is left waiting.
    f.model->toggleReveal();
    QCOMPARE(f.app.authenticator.waiting(), 1);
}

void TestSecretDetailActions::agentButton_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");
    QTest::newRow("installed") << true << u"OPENAI_API_KEY"_s << u"vi"_s << u"cy run OPENAI_API_KEY -- <lệnh cần key>"_s;
    QTest::newRow("installed, English") << true << u"OPENAI_API_KEY"_s << u"en"_s
                                        << u"cy run OPENAI_API_KEY -- <command that needs the key>"_s;
    // The name is made from the title, "OpenAI production" in capitals with an underscore for the
    // space.
    QTest::newRow("no name of its own: the derived one")
        << true << QString() << u"vi"_s << u"cy run OPENAI_PRODUCTION -- <lệnh cần key>"_s;
    // An empty line stands for nothing on the clipboard.
    QTest::newRow("not installed: the install sheet, nothing copied") << false << u"OPENAI_API_KEY"_s << u"vi"_s << QString();
}

void TestSecretDetailActions::agentButton()
{
    QFETCH(bool, installed);
    QFETCH(QString, envName);
    QFETCH(QString, language);
    QFETCH(QString, line);
    DetailFixture f;
    f.app.language.activate(language);
    f.cliInstalled = installed;
    Secret s = key();
    s.envName = envName;
    f.show(s);
    // The system clipboard outlives the fixture, so a line copied by an earlier row would still be
    // there in the row that expects none.
    QGuiApplication::clipboard()->clear();

    // The result tells the caller whether a command was copied; false is the case for the install
    // sheet.
    QCOMPARE(f.model->copyAgentCommand(), installed);
    QCOMPARE(f.board() ? f.board()->text() : QString(), line);
    // The command carries the key's name and not its value. It is therefore copied as ordinary
    // text, is not cleared later and does not count as a copy of the key.
    QVERIFY(!f.concealed());
    QVERIFY(!f.app.clipboard.isClearPending());
    QCOMPARE(f.stored().lastCopiedAt, std::nullopt);
    // The button's tool tip is the same line.
    if (installed)
        QCOMPARE(f.model->runLine(), line);
}

void TestSecretDetailActions::moves_data()
{
    // An empty target means the personal vault, and an empty toast marks a move that must be
    // refused.
    QTest::addColumn<std::optional<QString>>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("toast");
    QTest::newRow("into a team") << std::optional<QString>() << u"owner/zone-w"_s
                                 << u"Đã chuyển OpenAI production vào Backend"_s;
    QTest::newRow("back to the personal vault") << std::optional(u"owner/zone-w"_s) << QString()
                                                << u"Đã chuyển OpenAI production vào kho cá nhân"_s;
    QTest::newRow("refused: a read-only team") << std::optional<QString>() << u"owner/zone-r"_s << QString();
    QTest::newRow("refused: an unknown team") << std::optional<QString>() << u"owner/zone-gone"_s << QString();
    QTest::newRow("refused: where it is") << std::optional(u"owner/zone-w"_s) << u"owner/zone-w"_s << QString();
}

void TestSecretDetailActions::moves()
{
    QFETCH(std::optional<QString>, from);
    QFETCH(QString, to);
    QFETCH(QString, toast);
    DetailFixture f;
    const Secret s = f.show(key(SecretKind::apiKey, from));
    // Selected first, so the test can see whether the selection stays or follows the key.
    f.app.router.setSelectedSecret(s.id);

    f.model->menuAction(u"move"_s, to);
    // Refused: the same key is still there and selected, nothing was added, and no message
    // appears.
    if (toast.isEmpty()) {
        QVERIFY(f.model->exists());
        QCOMPARE(f.app.router.selectedSecret(), std::optional(s.id));
        QVERIFY(!f.app.toaster.isShowing());
        QCOMPARE(f.app.store().queries().items().size(), 1);
        return;
    }
    // Still one key, but under a new identity, checked below: a move stores a copy in the new
    // place and removes the original. The selection has to follow, as the old identity no longer
    // leads to a key.
    QCOMPARE(f.app.store().queries().items().size(), 1);
    const Secret copy = f.app.store().queries().items().first();
    QCOMPARE(copy.team, to.isEmpty() ? std::nullopt : std::optional(to));
    QCOMPARE(f.app.router.selectedSecret(), std::optional(copy.id));
    QVERIFY(copy.id != s.id);
    QCOMPARE(f.app.toaster.current().text, toast);
    // The icon is the same in both directions, also when the key leaves a team.
    QCOMPARE(f.app.toaster.current().icon, u"person.2.fill"_s);
}

// One public and one secret field: two rows, the secret one masked until the key is revealed.
void TestSecretDetailActions::fieldRowsAndReveal()
{
    DetailFixture f;
    Secret s = key();
    s.fields = QList<SecretField>{field(u"Client ID"_s, u"CLIENT_ID"_s, u"client-0001"_s, false),
                                  field(u"Client secret"_s, u"CLIENT_SECRET"_s, u"FAKEsecretFAKE0002"_s, true)};
    f.show(s);
    QVariantList rows = f.model->fieldRows();
    QCOMPARE(column(rows, u"title"_s), (QStringList{u"Client ID"_s, u"Client secret"_s}));
    // The symbol follows the secret flag: a tag for a public field, a lock for a secret one.
    QCOMPARE(column(rows, u"symbol"_s), (QStringList{u"tag"_s, u"lock.fill"_s}));
    QCOMPARE(column(rows, u"value"_s), (QStringList{u"client-0001"_s, maskedPreview(u"FAKEsecretFAKE0002"_s)}));
    QCOMPARE(column(rows, u"help"_s), (QStringList{u"Sao chép Client ID"_s, u"Sao chép Client secret"_s}));

    QVERIFY(QCoro::waitFor(f.model->reveal()));
    // The rows are plain values taken at the time of the call, so they must be fetched again after
    // the reveal.
    rows = f.model->fieldRows();
    QCOMPARE(column(rows, u"value"_s), (QStringList{u"client-0001"_s, u"FAKEsecretFAKE0002"_s}));
    // Fields have no timer of their own; the one that hides the key's value masks them as well.
    f.pauses.first()->advance(20s);
    QCOMPARE(column(f.model->fieldRows(), u"value"_s).last(), maskedPreview(u"FAKEsecretFAKE0002"_s));
}

void TestSecretDetailActions::fieldCopies_data()
{
    QTest::addColumn<bool>("secret");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("toast");
    QTest::newRow("public: plain, no toast") << false << u"Client ID"_s << QString();
    QTest::newRow("secret: concealed, marked, toast") << true << u"Client secret"_s
                                                      << u"Đã chép Client secret · tự xoá sau 60s"_s;
    // The label goes into the text as it is, so an empty one leaves two spaces before the dot.
    QTest::newRow("secret without a label") << true << QString() << u"Đã chép  · tự xoá sau 60s"_s;
}

void TestSecretDetailActions::fieldCopies()
{
    QFETCH(bool, secret);
    QFETCH(QString, label);
    QFETCH(QString, toast);
    DetailFixture f;
    Secret s = key();
    s.fields = QList<SecretField>{field(label, u"CLIENT_PART"_s, u"FAKEpartFAKE0003"_s, secret)};
    f.show(s);
    // Moves on from the time the key was made, so the date of the copy cannot be mistaken for an
    // earlier one.
    f.app.vault.clock.advanceSeconds(90);

    f.model->copyField(f.model->fieldRows().first().toMap().value(u"id"_s).toString());
    QCOMPARE(f.board()->text(), u"FAKEpartFAKE0003"_s);
    // The secret flag decides all that follows: a secret part is marked concealed, will be
    // cleared, dates the key's last copy and shows a toast. A public part does none of this.
    QCOMPARE(f.concealed(), secret);
    QCOMPARE(f.app.clipboard.isClearPending(), secret);
    QCOMPARE(f.stored().lastCopiedAt, secret ? std::optional(f.now()) : std::nullopt);
    QCOMPARE(f.app.toaster.isShowing(), secret);
    if (secret) {
        QCOMPARE(f.app.toaster.current().text, toast);
        QCOMPARE(f.app.toaster.current().icon, u"checkmark.circle.fill"_s);
    }
}

void TestSecretDetailActions::runHint_data()
{
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("envNames");
    const QStringList titles{u"Client ID"_s, u"CLIENT_SECRET"_s, u"Ghi chú"_s};
    const QStringList envNames{u"CLIENT_ID"_s, u"CLIENT_SECRET"_s, QString()};
    // The key's own variable plus CLIENT_ID and CLIENT_SECRET make 3; the note has no environment
    // name and is not counted.
    QTest::newRow("its own name and two named fields: 3")
        << u"OPENAI_API_KEY"_s << u"cy run OPENAI_API_KEY -- … xuất cả 3 biến."_s << titles << envNames;
    // The derived name is exported like a given one, so the count stays at 3.
    QTest::newRow("no name of its own: the derived one runs")
        << QString() << u"cy run OPENAI_PRODUCTION -- … xuất cả 3 biến."_s << titles << envNames;
}

// A field without a label is titled by its environment name (shown twice); a field without a
// name is not exported.
void TestSecretDetailActions::runHint()
{
    QFETCH(QString, envName);
    QFETCH(QString, hint);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, envNames);
    DetailFixture f;
    Secret s = key();
    s.envName = envName;
    s.fields = QList<SecretField>{field(u"Client ID"_s, u"CLIENT_ID"_s, u"client-0001"_s, false),
                                  field(QString(), u"CLIENT_SECRET"_s, u"FAKEsecretFAKE0002"_s, true),
                                  field(u"Ghi chú"_s, QString(), u"không xuất"_s, false)};
    f.show(s);
    QCOMPARE(f.model->runHint(), hint);
    QCOMPARE(column(f.model->fieldRows(), u"title"_s), titles);
    QCOMPARE(column(f.model->fieldRows(), u"envName"_s), envNames);
    // The tip is built from the label and not from the title, so nothing follows the verb for the
    // field without one.
    QCOMPARE(column(f.model->fieldRows(), u"help"_s).at(1), u"Sao chép "_s);
}

// Found on three days, listed newest first (two on the same day in stored order); after a
// rotation every one of them is retired.
void TestSecretDetailActions::exposuresNewestFirstAndTheirStates()
{
    DetailFixture f;
    // A fixed moment keeps the relative dates the same whenever the test runs.
    f.app.vault.clock.setNow(QDateTime(QDate(2027, 3, 10), QTime(9, 0), QTimeZone::utc()));
    const Secret s = f.show(key());
    const auto record = [&](const QString &source, qint64 daysAgo) {
        const QDateTime now = f.now();
        // An exposure is dated by the vault clock, so the clock goes back for the recording and is
        // then restored; otherwise the next call would count its days from the wrong moment.
        f.app.vault.clock.setNow(now.addSecs(-daysAgo * day));
        f.app.store().recordExposure(s.id, source, u"~/"_s + source, s.fingerprint());
        f.app.vault.clock.setNow(now);
    };
    // Recorded neither in rising nor in falling order of date, so the expected list can come from
    // sorting alone. The two from the same day show that ties keep the order they were stored in.
    record(u"old"_s, 5);
    record(u"newest"_s, 1);
    record(u"middle a"_s, 3);
    record(u"middle b"_s, 3);

    QVariantList rows = f.model->exposureRows();
    QCOMPARE(column(rows, u"source"_s), (QStringList{u"newest"_s, u"middle a"_s, u"middle b"_s, u"old"_s}));
    QCOMPARE(column(rows, u"location"_s).first(), u"~/newest"_s);
    QCOMPARE(column(rows, u"active"_s), (QStringList{u"true"_s, u"true"_s, u"true"_s, u"true"_s}));
    QCOMPARE(column(rows, u"state"_s),
             (QStringList{u"Phát hiện yesterday"_s, u"Phát hiện 3 days ago"_s, u"Phát hiện 3 days ago"_s,
                          u"Phát hiện 5 days ago"_s}));

    // Starts from the stored key, because s was taken before the exposures were recorded.
    Secret rotated = f.stored();
    rotated.value = u"sk-proj-FAKEfakeFAKEfake0099"_s;
    QVERIFY(f.app.store().update(rotated));
    rows = f.model->exposureRows();
    QCOMPARE(column(rows, u"active"_s), (QStringList{u"false"_s, u"false"_s, u"false"_s, u"false"_s}));
    // An exposure belongs to the value it was recorded with. Once that value is replaced, all four
    // rows turn inactive and show this text instead of a date.
    QCOMPARE(column(rows, u"state"_s), QStringList(4, u"Đã rotate — key cũ không còn dùng được"_s));
}

// A dismissed exposure reads "Đã bỏ qua" whether it was of the current value or of an old one.
void TestSecretDetailActions::dismissedBeforeRotated()
{
    DetailFixture f;
    const Secret s = f.show(key());
    f.expose(s);
    QVERIFY(f.app.store().dismissExposures(s.id));
    QCOMPARE(column(f.model->exposureRows(), u"state"_s), QStringList{u"Đã bỏ qua"_s});
    QCOMPARE(column(f.model->exposureRows(), u"active"_s), QStringList{u"false"_s});

    Secret rotated = f.stored();
    rotated.value = u"sk-proj-FAKEfakeFAKEfake0099"_s;
    QVERIFY(f.app.store().update(rotated));
    // A minute later, so the new exposure is clearly the more recent and comes first.
    f.app.vault.clock.advanceSeconds(60);
    // Recorded with the new value's fingerprint, which makes it active; s.fingerprint() would tie
    // it to the replaced value.
    f.app.store().recordExposure(s.id, u"zsh history"_s, u"~/.zsh_history"_s, rotated.fingerprint());
    // The older row is now both dismissed and of a replaced value, and dismissal wins: it does not
    // switch to the text about rotation.
    QCOMPARE(column(f.model->exposureRows(), u"state"_s), (QStringList{u"Phát hiện now"_s, u"Đã bỏ qua"_s}));
}

// The list the page's rows read, role by role, holds what the rows as values hold.
void TestSecretDetailActions::exposureListRowsByRole()
{
    DetailFixture f;
    const Secret s = f.show(key());
    SecretExposureList *list = f.model->exposureList();
    // Attached before the first recording, so it checks the list's signals and indexes through
    // every change below and reports a breach as a test failure.
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto record = [&](const QString &source) {
        // A failing QVERIFY returns from this lambda and not from the test, which is marked failed
        // but runs on.
        QVERIFY(f.app.store().recordExposure(s.id, source, u"~/"_s + source, s.fingerprint()));
    };
    record(u"older"_s);
    f.app.vault.clock.advanceSeconds(60);
    record(u"newer"_s);
    // Dismisses the two recorded so far. The third comes afterwards and stays active, so the
    // comparison below meets both kinds of row.
    QVERIFY(f.app.store().dismissExposures(s.id));
    f.app.vault.clock.advanceSeconds(60);
    record(u"newest"_s);

    // Roles are looked up by name, as the page's rows do it. A name missing from the hash makes
    // key() return 0, another role, so the names must match exactly.
    const QHash<int, QByteArray> roles = list->roleNames();
    const QVariantList values = f.model->exposureRows();
    QCOMPARE(list->count(), 3);
    QCOMPARE(values.size(), 3);
    for (int i = 0; i < list->count(); ++i) {
        const QModelIndex index = list->index(i);
        const QVariantMap row = values.at(i).toMap();
        QCOMPARE(index.data(roles.key("exposureId")).toString(), row.value(u"id"_s).toString());
        QCOMPARE(index.data(roles.key("source")).toString(), row.value(u"source"_s).toString());
        QCOMPARE(index.data(roles.key("location")).toString(), row.value(u"location"_s).toString());
        QCOMPARE(index.data(roles.key("active")).toBool(), row.value(u"active"_s).toBool());
        QCOMPARE(index.data(roles.key("stateText")).toString(), row.value(u"state"_s).toString());
        // The row values are not asked for this one; the expected answer comes from the position,
        // true for the third row of three.
        QCOMPARE(index.data(roles.key("last")).toBool(), i == 2);
    }
    QCOMPARE(column(values, u"source"_s), (QStringList{u"newest"_s, u"newer"_s, u"older"_s}));
    QCOMPARE(column(values, u"state"_s), (QStringList{u"Phát hiện now"_s, u"Đã bỏ qua"_s, u"Đã bỏ qua"_s}));
}

// A change of the store that leaves the exposures alone only words their states again (a
// relative date moves on); new rows start the list afresh, and the count follows.
void TestSecretDetailActions::exposureListResetOnlyWhenItsRowsChange()
{
    DetailFixture f;
    const Secret s = f.show(key());
    SecretExposureList *list = f.model->exposureList();
    f.expose(s);
    // Attached after the first exposure, so the counts start at zero with one row in the list.
    QSignalSpy resets(list, &QAbstractItemModel::modelReset);
    QSignalSpy states(list, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(list, &SecretExposureList::countChanged);
    const int stateRole = list->roleNames().key("stateText");
    QCOMPARE(list->index(0).data(stateRole).toString(), u"Phát hiện now"_s);

    f.app.vault.clock.advanceSeconds(3 * day);
    // Changes the key but none of its exposures, which is enough for the list to word its states
    // again after the three days.
    f.model->toggleFavorite();
    QCOMPARE(resets.size(), 0);
    QCOMPARE(states.size(), 1);
    // The third argument of dataChanged names the roles that changed. An empty list there would
    // mean all of them and make the views read everything again.
    QCOMPARE(states.first().at(2).value<QList<int>>(), QList<int>{stateRole});
    QCOMPARE(list->index(0).data(stateRole).toString(), u"Phát hiện 3 days ago"_s);

    QVERIFY(f.app.store().recordExposure(s.id, u"zsh history"_s, u"~/.zsh_history"_s, s.fingerprint()));
    // A second row means a reset and, as the count goes from 1 to 2, one countChanged.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(list->count(), 2);

    QVERIFY(f.app.store().dismissExposures(s.id));
    // Dismissing alters the rows themselves, so the list resets again. It still holds two rows, so
    // countChanged stays at 1.
    QCOMPARE(resets.size(), 2);
    QCOMPARE(counts.size(), 1);
}

// The clipboard checks need a QGuiApplication, which QTEST_MAIN creates when the test is built
// with Qt Gui; QTEST_GUILESS_MAIN would not do.
QTEST_MAIN(TestSecretDetailActions)

#include "tst_secretdetailactions.moc"
