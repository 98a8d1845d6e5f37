/*
 * Checks what the detail page of one vault key shows and what its actions do, from the health
 * banner to copying, restoring and deleting. Each test builds its own DetailFixture, puts a key in
 * the vault with show(), then reads the model or calls an action and looks at the stored key, the
 * clipboard, the toaster or the router. Time comes from a fake clock that moves only when a test
 * moves it. Storing a key stamps its dates, so a clock change before show() sets when the key was
 * made, and one after it makes the key older.
 */
#include "DesignSystem/BeChot.h"
#include "DesignSystem/CYStyles.h"
#include "DetailFixture.h"
#include "Model/CopyFormat.h"
#include "Model/MaskedPreview.h"
#include "Model/SecretHealth.h"
#include "Platform/Timer/FakeOneShotTimer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;


class TestSecretDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The system clipboard belongs to the application and not to the fixture. Text left by an
    // earlier test would spoil the checks that nothing was copied.
    void init() { QGuiApplication::clipboard()->clear(); }

    void banner_data();
    void banner();
    void notARealKeyFallsToTheNextLevel_data();
    void notARealKeyFallsToTheNextLevel();

    void copyRoutine_data();
    void copyRoutine();
    void runLineIsPlainAndNeverCleared();
    void previousValuesShowMaskedNewestFirst();
    void previousValueCopiesLikeTheValue();
    void restorePreviousValue_data();
    void restorePreviousValue();
    void installAnswers_data();
    void installAnswers();

    void deleteCallsBackOnlyWhenDeleted();
    void keyDeletedElsewhereLeavesNothing();
    void onlyItsOwnKeyRedrawsThePage();

    void cardStyleAndMood_data();
    void cardStyleAndMood();
    void chips_data();
    void chips();
    void kindLine_data();
    void kindLine();
    void teamChipOpensTheTeamAfterThePause();
    void envChipCopiesPlainly();
    void favoriteTwiceStampsTwice();

    void infoRows_data();
    void infoRows();
    void hostlessPageStillOpens();
    void footnote_data();
    void footnote();
    void note_data();
    void note();
};

// Level, text and buttons for each health level and who may change the key.
void TestSecretDetail::banner_data()
{
    QTest::addColumn<QString>("setup");
    // Levels rise with urgency: 0 nothing, 1 expiring, 2 due for rotation, 3 expired, 4 exposed. A
    // key in more than one state shows the highest, so one both expired and exposed is at 4.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("actions");

    QTest::newRow("fine") << u"fine"_s << 0 << QString() << QStringList{};
    QTest::newRow("expiring: happy, no button") << u"expiring"_s << 1
        << u"Key sẽ hết hạn in 2 days. Chuẩn bị key mới nhé."_s << QStringList{};
    // A period of 0 days is a real period and not "no reminder": the key is due on the day it was
    // rotated.
    QTest::newRow("due with a period of 0 days, rotated today") << u"dueToday"_s << 2
        << u"Đã 0 ngày chưa đổi key này. Đến lúc rotate rồi."_s << QStringList{u"rotate"_s};
    // The text counts the days since the last change, not the days overdue: with a period of 30
    // days it says 45, not 15.
    QTest::newRow("due for 45 days") << u"due45"_s << 2
        << u"Đã 45 ngày chưa đổi key này. Đến lúc rotate rồi."_s << QStringList{u"rotate"_s};
    QTest::newRow("expired") << u"expired"_s << 3
        << u"Key này **đã hết hạn**. Tạo key mới rồi dán vào đây để cập nhật."_s << QStringList{u"rotate"_s};
    QTest::newRow("exposed: the first active exposure's source") << u"exposed"_s << 4
        << u"**Key này đã lộ** trong Claude Code. Rotate ngay nhé!"_s << QStringList{u"rotateNow"_s, u"dismiss"_s};
    QTest::newRow("exposed, a team that may edit") << u"exposedTeam"_s << 4
        << u"**Key này đã lộ** trong Claude Code. Rotate ngay nhé!"_s << QStringList{u"rotateNow"_s, u"dismiss"_s};
    // Rotating needs the right to edit the key, while dismissing does not, so a reader keeps that
    // one button.
    QTest::newRow("exposed, read-only team") << u"exposedReadOnly"_s << 4
        << u"**Key này đã lộ** trong Claude Code. Rotate ngay nhé!"_s << QStringList{u"dismiss"_s};
    // A team the vault does not know is treated like a read-only one.
    QTest::newRow("exposed, unknown team") << u"exposedUnknown"_s << 4
        << u"**Key này đã lộ** trong Claude Code. Rotate ngay nhé!"_s << QStringList{u"dismiss"_s};
    // Rotating is the only action of this level, so a reader is left with no button at all.
    QTest::newRow("expired, read-only team: no button") << u"expiredReadOnly"_s << 3
        << u"Key này **đã hết hạn**. Tạo key mới rồi dán vào đây để cập nhật."_s << QStringList{};
}

void TestSecretDetail::banner()
{
    QFETCH(QString, setup);
    QFETCH(int, level);
    QFETCH(QString, text);
    QFETCH(QStringList, actions);

    DetailFixture f;
    Secret s = key();
    if (setup == u"expiring"_s)
        s.expiresAt = f.now().addSecs(2 * day);
    // The prefix also covers "expiredReadOnly" but not "expiring", which is set just above.
    if (setup.startsWith(u"expired"_s))
        s.expiresAt = f.now().addSecs(-day);
    // Of the teams used here, the user may edit in zone-w and only read in zone-r, while zone-gone
    // is not in the vault.
    if (setup == u"expiredReadOnly"_s || setup == u"exposedReadOnly"_s)
        s.team = u"owner/zone-r"_s;
    if (setup == u"exposedTeam"_s)
        s.team = u"owner/zone-w"_s;
    if (setup == u"exposedUnknown"_s)
        s.team = u"owner/zone-gone"_s;
    if (setup == u"dueToday"_s)
        s.rotateEveryDays = 0;
    if (setup == u"due45"_s)
        s.rotateEveryDays = 30;
    // Fields are set before this call and time passes after it, since the days without a change
    // are counted from the moment the key is stored.
    const Secret shown = f.show(s);
    if (setup == u"dueToday"_s)
        f.app.vault.clock.advanceSeconds(3600);
    // The extra hour keeps the age clear of the day boundary, so that it counts as 45 whole days.
    if (setup == u"due45"_s)
        f.app.vault.clock.advanceSeconds(45 * day + 3600);
    // An exposure is recorded against a stored key, hence after show(). The second source comes a
    // minute later and must not replace the first in the banner.
    if (setup.startsWith(u"exposed"_s)) {
        f.expose(shown, u"Claude Code"_s);
        f.app.vault.clock.advanceSeconds(60);
        f.expose(shown, u"zsh history"_s);
    }

    QCOMPARE(f.model->bannerLevel(), level);
    QCOMPARE(f.banner(), text);
    QCOMPARE(f.model->bannerActions(), actions);
    // Whether the key may be edited depends on its team alone, so the expected answer is read from
    // the setup's name and not from its health.
    QCOMPARE(f.model->editable(), !setup.contains(u"ReadOnly"_s) && !setup.contains(u"Unknown"_s));
}

void TestSecretDetail::notARealKeyFallsToTheNextLevel_data()
{
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("after");
    QTest::newRow("otherwise fine: no banner") << false << 0;
    QTest::newRow("expired: the expired banner") << true << 3;
}

void TestSecretDetail::notARealKeyFallsToTheNextLevel()
{
    QFETCH(bool, expired);
    QFETCH(int, after);
    DetailFixture f;
    Secret s = key();
    if (expired)
        s.expiresAt = f.now().addSecs(-day);
    // Exposing comes last, so the expired row has both problems at once and starts at level 4 like
    // the other one.
    f.expose(f.show(s));
    QCOMPARE(f.model->bannerLevel(), 4);
    QSignalSpy changed(f.model.get(), &SecretDetailModel::changed);

    f.model->dismissExposures();
    QVERIFY(!changed.isEmpty());
    // With the exposure dismissed, health is worked out from what is left: 0 for the sound key, 3
    // for the one that expired a day ago.
    QCOMPARE(f.model->bannerLevel(), after);
    QCOMPARE(f.model->cardStyle() == CYCardStyle::Danger, false);
    // The exposures section lists dismissed exposures too.
    QCOMPARE(f.stored().exposures.size(), 1);
}

void TestSecretDetail::copyRoutine_data()
{
    QTest::addColumn<CopyFormat>("format");
    QTest::addColumn<QString>("label");
    QTest::newRow("raw") << CopyFormat::raw << u"chỉ giá trị"_s;
    QTest::newRow("dotenv") << CopyFormat::dotenv << u"dòng .env"_s;
    QTest::newRow("export") << CopyFormat::exportLine << u"lệnh export"_s;
}

void TestSecretDetail::copyRoutine()
{
    QFETCH(CopyFormat, format);
    QFETCH(QString, label);
    DetailFixture f;
    // Fixes the delay before the clipboard is cleared, because the toast checked below quotes it
    // as "30s".
    f.app.defaults().setValue(u"clipboardSeconds"_s, 30);
    const Secret s = f.show(key());
    // Time moves on after storing, so that lastCopiedAt can only match if it is stamped at the
    // copy.
    f.app.vault.clock.advanceSeconds(90);

    f.model->copyAs(int(format));
    QCOMPARE(f.board()->text(), CopyFormats::text(format, s));
    // A copy that carries the value is concealed, due to be cleared and recorded on the key. The
    // run line and the variable name get none of the three.
    QVERIFY(f.concealed());
    QVERIFY(f.app.clipboard.isClearPending());
    QCOMPARE(f.stored().lastCopiedAt, std::optional(f.now()));
    QCOMPARE(f.app.toaster.current().text, u"Đã chép %1 · tự xoá sau 30s"_s.arg(label));
    QCOMPARE(f.app.toaster.current().icon, u"checkmark.circle.fill"_s);
}

void TestSecretDetail::runLineIsPlainAndNeverCleared()
{
    DetailFixture f;
    const Secret s = f.show(key());
    // The run line is shared freely, so it is copied in the open, stays on the clipboard and does
    // not count as a copy of the key.
    f.model->copyRunCommand();
    QCOMPARE(f.board()->text(), CopyFormats::text(CopyFormat::cyRun, s));
    QVERIFY(!f.concealed());
    QVERIFY(!f.app.clipboard.isClearPending());
    QCOMPARE(f.stored().lastCopiedAt, std::nullopt);
    QCOMPARE(f.app.toaster.current().text, u"Đã chép lệnh — dán cho agent thoải mái"_s);
    QCOMPARE(f.app.toaster.current().icon, u"checkmark.shield.fill"_s);
}

void TestSecretDetail::installAnswers_data()
{
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::addColumn<bool>("copied");
    QTest::newRow("installed: the line is copied") << std::optional(true) << true;
    QTest::newRow("cancelled or failed: nothing") << std::optional(false) << false;
}

void TestSecretDetail::installAnswers()
{
    QFETCH(std::optional<bool>, answer);
    QFETCH(bool, copied);
    DetailFixture f;
    const Secret s = f.show(key());
    f.installAnswer = answer;
    // installThenCopy() is a coroutine. waitFor() keeps events running until it finishes and
    // returns its result, which says whether the line was copied.
    QCOMPARE(QCoro::waitFor(f.model->installThenCopy()), copied);
    QCOMPARE(f.installs, 1);
    // After init() has cleared the clipboard, board() may be null when nothing was copied, so it
    // is tested before its text is read.
    QCOMPARE(f.board() ? f.board()->text() : QString(), copied ? CopyFormats::text(CopyFormat::cyRun, s) : QString());
}

void TestSecretDetail::deleteCallsBackOnlyWhenDeleted()
{
    DetailFixture f;
    f.show(key());
    QSignalSpy deleted(f.model.get(), &SecretDetailModel::deleted);
    QVERIFY(f.model->deleteSecret());
    QCOMPARE(deleted.size(), 1);
    // The model outlives its key and has to answer for a missing one, which the second delete
    // below relies on.
    QVERIFY(!f.model->exists());
    QCOMPARE(f.app.store().queries().items().size(), 0);
    // Nothing left to delete: no second call back.
    QVERIFY(!f.model->deleteSecret());
    QCOMPARE(deleted.size(), 1);
}

// The page redraws for its own key and the teams, not for the vault's other keys.
void TestSecretDetail::onlyItsOwnKeyRedrawsThePage()
{
    DetailFixture f;
    const Secret shown = f.show(key());
    const Secret other = *f.app.store().add(makeSecret(u"Other"_s, u"other-FAKE-0123456789"_s));
    // The spies start after both keys are stored, so the signals of the setup are not counted.
    QSignalSpy changed(f.model.get(), &SecretDetailModel::changed);
    QSignalSpy fields(f.model.get(), &SecretDetailModel::fieldRowsChanged);

    Secret edited = other;
    edited.note = u"another key's note"_s;
    QVERIFY(f.app.store().update(edited));
    QVERIFY(f.app.store().markCopied(other.id));
    QVERIFY(f.app.store().deleteSecret(other.id));
    f.app.store().add(makeSecret(u"Third"_s, u"third-FAKE-0123456789"_s));
    // An edit, a copy stamp, a deletion and an addition, all on other keys, must leave the count
    // at zero.
    QCOMPARE(changed.count(), 0);

    Secret mine = f.stored();
    mine.note = u"its own note"_s;
    QVERIFY(f.app.store().update(mine));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.model->note(), u"its own note"_s);
    // The team chip and the right to edit both depend on the list of teams, so a change there has
    // to redraw the page although the key itself is the same.
    QVERIFY(f.app.store().upsertTeam(makeTeam(u"zone-n"_s, u"Mới"_s, true)));
    QCOMPARE(changed.count(), 2);
    // The extra fields have a signal of their own, which stays silent as neither the note nor the
    // team touched them.
    QCOMPARE(fields.count(), 0);
    QCOMPARE(f.model->name(), shown.name);
}

void TestSecretDetail::keyDeletedElsewhereLeavesNothing()
{
    DetailFixture f;
    const Secret s = f.show(key());
    QSignalSpy changed(f.model.get(), &SecretDetailModel::changed);
    // The deletion goes through the store and not through the page, so the model can learn of it
    // only from the store. It must announce the change and then give empty answers instead of the
    // old key's data.
    QVERIFY(f.app.store().applyRemoteDeletion(s.id));
    QVERIFY(!changed.isEmpty());
    QVERIFY(!f.model->exists());
    QCOMPARE(f.model->bannerLevel(), 0);
    QVERIFY(f.model->infoRows().isEmpty());
    QVERIFY(f.model->shownValue().isEmpty());
    // The actions find no key and do nothing.
    f.model->copyValue();
    f.model->toggleFavorite();
    // Either form of an empty clipboard is accepted: no data at all, or data without text.
    QVERIFY(!f.board() || f.board()->text().isEmpty());
}

void TestSecretDetail::cardStyleAndMood_data()
{
    QTest::addColumn<SecretKind>("kind");
    QTest::addColumn<QString>("health");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("mood");
    // Style and mood follow different rules. The style comes from the kind and gives way only to
    // an exposure, while the mood turns to worried for an exposed or an expired key.
    const int happy = int(BeChot::Mood::Happy);
    const int worried = int(BeChot::Mood::Worried);
    QTest::newRow("api key") << SecretKind::apiKey << QString() << int(CYCardStyle::Mint) << happy;
    QTest::newRow("token") << SecretKind::token << QString() << int(CYCardStyle::Sky) << happy;
    QTest::newRow("password") << SecretKind::password << QString() << int(CYCardStyle::Sand) << happy;
    QTest::newRow("ssh key") << SecretKind::sshKey << QString() << int(CYCardStyle::Lilac) << happy;
    QTest::newRow("other") << SecretKind::other << QString() << int(CYCardStyle::Outlined) << happy;
    QTest::newRow("an exposed api key") << SecretKind::apiKey << u"exposed"_s << int(CYCardStyle::Danger) << worried;
    QTest::newRow("an exposed password") << SecretKind::password << u"exposed"_s << int(CYCardStyle::Danger) << worried;
    // Expiring is a warning and not yet a problem, so both the colour and the happy face stay.
    QTest::newRow("an expiring key keeps its kind") << SecretKind::apiKey << u"expiring"_s << int(CYCardStyle::Mint) << happy;
    // The two rules part here: the token keeps its Sky card, yet the mood is worried.
    QTest::newRow("an expired token") << SecretKind::token << u"expired"_s << int(CYCardStyle::Sky) << worried;
}

void TestSecretDetail::cardStyleAndMood()
{
    QFETCH(SecretKind, kind);
    QFETCH(QString, health);
    QFETCH(int, style);
    QFETCH(int, mood);
    DetailFixture f;
    Secret s = key(kind);
    if (health == u"expiring"_s)
        s.expiresAt = f.now().addSecs(3 * day);
    if (health == u"expired"_s)
        s.expiresAt = f.now().addSecs(-3 * day);
    // The expiry dates lie three days to either side of the clock and are set before storing; the
    // exposure can only follow once the key is in the vault.
    const Secret shown = f.show(s);
    if (health == u"exposed"_s)
        f.expose(shown);
    QCOMPARE(f.model->cardStyle(), style);
    QCOMPARE(f.model->mood(), mood);
}

void TestSecretDetail::chips_data()
{
    QTest::addColumn<QString>("envName");
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<QString>("teamChip");
    QTest::newRow("no name, no team: no chips") << QString() << std::optional<QString>() << QString();
    QTest::newRow("a team that may edit: its name") << u"KEY"_s << std::optional(u"owner/zone-w"_s) << u"Backend"_s;
    // The suffix tells a reader that the key cannot be changed here; a team with edit rights shows
    // its bare name.
    QTest::newRow("a read-only team") << u"KEY"_s << std::optional(u"owner/zone-r"_s) << u"Kế toán · chỉ xem"_s;
    // The model has no name for such a team, so it gives an empty chip text and does not fall back
    // to the id.
    QTest::newRow("a team unknown here: no chip") << u"KEY"_s << std::optional(u"owner/zone-x"_s) << QString();
}

void TestSecretDetail::chips()
{
    QFETCH(QString, envName);
    QFETCH(std::optional<QString>, team);
    QFETCH(QString, teamChip);
    DetailFixture f;
    Secret s = key(SecretKind::apiKey, team);
    s.envName = envName;
    f.show(s);
    QCOMPARE(f.model->envName(), envName);
    QCOMPARE(f.model->teamChip(), teamChip);
}

void TestSecretDetail::kindLine_data()
{
    QTest::addColumn<SecretKind>("kind");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("line");
    // The stored service is an id that is looked up in the catalogue, so "openai" is shown as
    // "OpenAI". Text that is not found there is shown unchanged, and an empty service gets the
    // free-form label.
    QTest::newRow("a catalogue provider's name") << SecretKind::apiKey << u"openai"_s << u"API key · OpenAI"_s;
    QTest::newRow("a service outside the catalogue as written") << SecretKind::token << u"Nội bộ"_s << u"Token · Nội bộ"_s;
    QTest::newRow("no service") << SecretKind::password << QString() << u"Mật khẩu · Tự do"_s;
}

void TestSecretDetail::kindLine()
{
    QFETCH(SecretKind, kind);
    QFETCH(QString, service);
    QFETCH(QString, line);
    DetailFixture f;
    Secret s = key(kind);
    s.service = service;
    f.show(s);
    QCOMPARE(f.model->kindLine(), line);
}

void TestSecretDetail::teamChipOpensTheTeamAfterThePause()
{
    DetailFixture f;
    f.show(key(SecretKind::apiKey, u"owner/zone-w"_s));
    f.model->openTeam();
    // The tab changes at once and the team waits for the pause. Until then openTeam() stays empty.
    QCOMPARE(f.app.router.openTab(), std::optional(CYTab::teams));
    QCOMPARE(f.app.router.openTeam(), std::nullopt);
    QCOMPARE(f.pauses.size(), 1);
    QCOMPARE(f.pauses.first()->remaining(), 250ms);
    // The tab switch may take the page away; the team opens all the same.
    f.model.reset();
    // The model is already gone, so the pause must carry what it needs by itself. After 249 ms
    // nothing may happen yet, and one more makes the full 250.
    f.pauses.first()->advance(249ms);
    QCOMPARE(f.app.router.openTeam(), std::nullopt);
    f.pauses.first()->advance(1ms);
    QCOMPARE(f.app.router.openTeam(), std::optional(u"owner/zone-w"_s));
}

void TestSecretDetail::envChipCopiesPlainly()
{
    DetailFixture f;
    f.show(key());
    f.model->copyEnvName();
    QCOMPARE(f.board()->text(), u"OPENAI_API_KEY"_s);
    QVERIFY(!f.concealed());
    QVERIFY(!f.app.clipboard.isClearPending());
    // Unlike the copies of the key and of the run line, this one shows no toast.
    QVERIFY(!f.app.toaster.isShowing());
    QCOMPARE(f.stored().lastCopiedAt, std::nullopt);
}

void TestSecretDetail::favoriteTwiceStampsTwice()
{
    DetailFixture f;
    const Secret s = f.show(key());
    QVERIFY(!f.model->favorite());
    // Five seconds between the steps give each toggle a time of its own, so a stamp left over from
    // the first one would be noticed at the second.
    f.app.vault.clock.advanceSeconds(5);
    f.model->toggleFavorite();
    QVERIFY(f.model->favorite());
    QCOMPARE(f.stored().updatedAt, f.now());
    f.app.vault.clock.advanceSeconds(5);
    f.model->toggleFavorite();
    QVERIFY(!f.model->favorite());
    QCOMPARE(f.stored().updatedAt, f.now());
    // The flag is back where it started, yet updatedAt has moved on: two toggles are two edits.
    QCOMPARE(f.stored().isFavorite, s.isFavorite);
}

void TestSecretDetail::infoRows_data()
{
    QTest::addColumn<bool>("everything");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("a bare key: the last change only")
        << false << QStringList{u"Đổi key lần cuối"_s} << QStringList{u"3 days ago"_s};
    // The page's row shows only the host of the address, not the whole of it.
    QTest::newRow("all four rows")
        << true << QStringList{u"Đổi key lần cuối"_s, u"Nhắc rotate"_s, u"Hết hạn"_s, u"Trang quản lý key"_s}
        << QStringList{u"3 days ago"_s, u"Mỗi 90 ngày"_s, u"Jan 15, 2027"_s, u"platform.openai.com"_s};
}

void TestSecretDetail::infoRows()
{
    QFETCH(bool, everything);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, values);
    DetailFixture f;
    // 2027-01-12 08:00 UTC, three days before the expiry below.
    f.app.vault.clock.setNow(QDateTime(QDate(2027, 1, 12), QTime(8, 0), QTimeZone::utc()));
    Secret s = key();
    if (everything) {
        s.service = u"openai"_s;
        s.rotateEveryDays = 90;
        s.expiresAt = QDateTime(QDate(2027, 1, 15), QTime(12, 0), QTimeZone::utc());
    }
    f.show(s);
    // The clock now reads 2027-01-15 08:00 UTC, four hours before the expiry at 12:00, so the key
    // is three days old and has not expired yet.
    f.app.vault.clock.advanceSeconds(3 * day);
    const QVariantList rows = f.model->infoRows();
    QStringList gotTitles, gotValues;
    QList<bool> chevrons;
    for (const QVariant &row : rows) {
        gotTitles.append(row.toMap().value(u"title"_s).toString());
        gotValues.append(row.toMap().value(u"value"_s).toString());
        chevrons.append(row.toMap().value(u"chevron"_s).toBool());
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotValues, values);
    // Only the provider's page opens something.
    QCOMPARE(chevrons.count(true), everything ? 1 : 0);
    // The provider's page comes last when there is one. For the bare key the last row is the date
    // of the change, which opens nothing.
    QCOMPARE(chevrons.last(), everything);
}

void TestSecretDetail::hostlessPageStillOpens()
{
    DetailFixture f;
    // A mailto address has no host, so the row has no text to show. It must be listed all the
    // same, since the address can still be opened.
    f.hostlessPage = QUrl(u"mailto:keys@example.com"_s);
    Secret s = key();
    s.service = u"hostless"_s;
    f.show(s);
    const QVariantMap last = f.model->infoRows().last().toMap();
    QCOMPARE(last.value(u"title"_s).toString(), u"Trang quản lý key"_s);
    QCOMPARE(last.value(u"value"_s).toString(), QString());
    f.model->openProviderPage();
    QCOMPARE(f.opened, QList<QUrl>{*f.hostlessPage});
}

void TestSecretDetail::footnote_data()
{
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("footnote");
    QTest::newRow("never copied nor used") << false << false << u"Tạo Jan 12, 2027"_s;
    QTest::newRow("copied yesterday") << true << false << u"Tạo Jan 12, 2027 · chép yesterday"_s;
    QTest::newRow("copied and used by an agent")
        << true << true << u"Tạo Jan 12, 2027 · chép yesterday · agent dùng 2 hours ago"_s;
}

void TestSecretDetail::footnote()
{
    QFETCH(bool, copied);
    QFETCH(bool, agent);
    QFETCH(QString, footnote);
    DetailFixture f;
    // The times that follow are created on Jan 12 at 08:00, copied at 09:00, used by an agent on
    // Jan 13 at 08:00 and read at 10:00. That makes the copy 25 hours old and the agent's use 2
    // hours old.
    f.app.vault.clock.setNow(QDateTime(QDate(2027, 1, 12), QTime(8, 0), QTimeZone::utc()));
    const Secret s = f.show(key());
    f.app.vault.clock.advanceSeconds(3600);
    if (copied)
        f.app.store().markCopied(s.id);
    // One hour has already passed, so this brings the clock to exactly one day after the key was
    // made.
    f.app.vault.clock.advanceSeconds(day - 3600);
    if (agent)
        f.app.store().markAgentUse(s.id);
    // A day and an hour after the copy: yesterday.
    f.app.vault.clock.advanceSeconds(2 * 3600);
    QCOMPARE(f.model->footnote(), footnote);
}

void TestSecretDetail::note_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty: no section") << QString() << false;
    // Only a note of no characters counts as missing. Nothing is trimmed, neither when deciding
    // whether to show the section nor in the text itself.
    QTest::newRow("spaces count") << u"   "_s << true;
    QTest::newRow("line breaks kept") << u"dòng một\ndòng hai\n"_s << true;
}

void TestSecretDetail::note()
{
    QFETCH(QString, note);
    QFETCH(bool, shown);
    DetailFixture f;
    Secret s = key();
    s.note = note;
    f.show(s);
    QCOMPARE(f.model->hasNote(), shown);
    QCOMPARE(f.model->note(), note);
}

// A key with two values set aside by sync: "sk-old-…1111" three days ago, "sk-old-…2222" an hour ago.
static Secret keyWithPreviousValues(const QDateTime &now, std::optional<QString> team = std::nullopt)
{
    Secret s = key(SecretKind::apiKey, std::move(team));
    // The list is stored oldest first, while previousRows() gives the newest first. Row 0 is
    // therefore the value ending in 2222 and row 1 the one ending in 1111.
    s.previousValues = {PreviousValue{u"sk-old-FAKEfakeFAKE1111"_s, now.addSecs(-3 * day)},
                        PreviousValue{u"sk-old-FAKEfakeFAKE2222"_s, now.addSecs(-3600)}};
    return s;
}

void TestSecretDetail::previousValuesShowMaskedNewestFirst()
{
    DetailFixture f;
    f.show(keyWithPreviousValues(f.now()));
    const QVariantList rows = f.model->previousRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toMap().value(u"preview"_s).toString(), maskedPreview(u"sk-old-FAKEfakeFAKE2222"_s));
    QCOMPARE(rows[1].toMap().value(u"preview"_s).toString(), maskedPreview(u"sk-old-FAKEfakeFAKE1111"_s));
    QVERIFY(rows[0].toMap().value(u"kept"_s).toString().startsWith(u"Giữ lại "_s));
    // Never in clear, not even while the key's own value is revealed.
    f.model->setRevealed(true);
    // The rows are turned into JSON as a whole, so a value in clear would be found in whichever
    // entry it was, not just in the preview.
    const QByteArray all = QJsonDocument::fromVariant(f.model->previousRows()).toJson();
    QVERIFY(!all.contains("FAKE1111") && !all.contains("FAKE2222"));

    // The same fixture moves on to a key without previous values, so rows kept from the first key
    // would show up here.
    f.show(key());
    QVERIFY(f.model->previousRows().isEmpty());
}

void TestSecretDetail::previousValueCopiesLikeTheValue()
{
    DetailFixture f;
    f.app.defaults().setValue(u"clipboardSeconds"_s, 30);
    f.show(keyWithPreviousValues(f.now()));
    // The page names a previous value by the id of its row, and the copy and restore actions take
    // that id back.
    const QString newest = f.model->previousRows()[0].toMap().value(u"id"_s).toString();

    f.model->copyPreviousValue(newest);
    QCOMPARE(f.board()->text(), u"sk-old-FAKEfakeFAKE2222"_s);
    QVERIFY(f.concealed());
    QVERIFY(f.app.clipboard.isClearPending());
    QCOMPARE(f.app.toaster.current().text, u"Đã chép giá trị cũ · tự xoá sau 30s"_s);

    // Emptied again, or the value from the first copy would still be there and hide what the next
    // call does.
    QGuiApplication::clipboard()->clear();
    // No row has this id. The call has to be ignored and must not copy some other value.
    f.model->copyPreviousValue(u"7:0"_s);
    QVERIFY(!f.board() || f.board()->text().isEmpty());
}

void TestSecretDetail::restorePreviousValue_data()
{
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<bool>("listChanged");
    QTest::addColumn<bool>("restored");
    QTest::newRow("personal key") << std::optional<QString>() << false << true;
    QTest::newRow("team the user may edit") << std::optional(u"owner/zone-w"_s) << false << true;
    QTest::newRow("team the user may only read") << std::optional(u"owner/zone-r"_s) << false << false;
    QTest::newRow("values set aside changed under the page") << std::optional<QString>() << true << false;
}

void TestSecretDetail::restorePreviousValue()
{
    QFETCH(std::optional<QString>, team);
    QFETCH(bool, listChanged);
    QFETCH(bool, restored);
    DetailFixture f;
    const Secret before = f.show(keyWithPreviousValues(f.now(), team));
    // Row 1 is the oldest value, the one ending in 1111, which is the first entry in the stored
    // list.
    const QString oldest = f.model->previousRows()[1].toMap().value(u"id"_s).toString();
    if (listChanged) {
        Secret s = f.stored();
        // With the first entry removed, the value ending in 2222 moves into its place. An id that
        // was trusted by position alone would now restore the wrong value, so the stale id has to
        // be refused.
        s.previousValues.removeFirst();
        QVERIFY(f.app.store().update(s));
    }
    // Read after the list was changed, so that the comparison below covers only what the refused
    // restore did.
    const Secret shown = f.stored();
    // A minute passes, so the time of the restore differs from the times already on the key.
    f.app.vault.clock.advanceSeconds(60);

    QCOMPARE(f.model->restorePreviousValue(oldest), restored);
    const Secret after = f.stored();
    if (!restored) {
        // The whole key is compared, so a refusal may not even touch its dates.
        QCOMPARE(after, shown);
        return;
    }
    // The restored value leaves the list and the replaced one joins its end. The list goes from
    // 1111 and 2222 to 2222 and the former value, which is stamped with the time of the restore.
    QCOMPARE(after.value, u"sk-old-FAKEfakeFAKE1111"_s);
    QCOMPARE(after.rotatedAt, f.now());
    // Nothing lost: the replaced value is set aside now, the other one stays.
    QCOMPARE(after.previousValues,
             (QList<PreviousValue>{before.previousValues[1], PreviousValue{before.value, f.now()}}));
    QCOMPARE(f.app.toaster.current().text, u"Đã khôi phục giá trị cũ — giá trị vừa thay được giữ lại"_s);
    // Restored back: the first value is the value again, and the values set aside are the two others.
    const QString replaced = f.model->previousRows()[0].toMap().value(u"id"_s).toString();
    // The value replaced a moment ago is the newest, hence row 0. Restoring it is the way back,
    // and the list still holds two entries because each restore takes one out and puts one in.
    QVERIFY(f.model->restorePreviousValue(replaced));
    QCOMPARE(f.stored().value, before.value);
    QCOMPARE(f.stored().previousValues.size(), 2);
}

QTEST_MAIN(TestSecretDetail)

#include "tst_secretdetail.moc"
