/*
 * Checks what the safety window's model derives from the vault: the hero, the exposed keys, the
 * keys to rotate, the safe count and the groups that share a value. SafetyFixture opens a vault,
 * adds keys at a clock the test moves by hand, and builds a model over them. Tests then change the
 * store, the clock, the language or the minute timer and read the model again. The time of each
 * add matters, since store order, due dates and relative texts depend on it. The last tests cover
 * the rotate request, the router and testState().
 */
#include "AppFixture.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "DesignSystem/BeChot.h"
#include "DesignSystem/CYStyles.h"
#include "Screens/Safety/SafetyModel.h"
#include "Screens/Safety/SecurityTipModel.h"
#include "Support/DateText.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Seconds, as addSecs() and advanceSeconds() take them; 64 bits wide, so products such as 100 *
// day are too.
constexpr qint64 day = 24 * 3600;

// The window's services over an open, empty vault; keys added through the store at the
// fixture's still clock, each a minute after the one before (so the newest stands first).
struct SafetyFixture {
    AppFixture app;
    QString locale;
    QTimeZone zone;

    // UTC unless a test names a zone, so that expected dates do not depend on the machine.
    SafetyFixture(QString locale, QTimeZone zone = QTimeZone::utc())
        : locale(std::move(locale))
        , zone(std::move(zone))
    {
        app.unlock();
    }

    ManualClock &clock() { return app.vault.clock; }
    QDateTime now() { return clock().now(); }
    VaultStore &store() { return app.store(); }

    // The clock moves before the key is stored, so a time read before the call is a minute old
    // after it. Tests that need an exact remaining time have to allow for this.
    Secret add(Secret secret)
    {
        clock().advanceSeconds(60);
        return *store().add(std::move(secret));
    }
    // The value is built from the name, so keys with different names share no value by accident.
    // keptResultsFollowEachChange() uses the same pattern to make a twin on purpose.
    Secret add(const QString &name, const std::function<void(Secret &)> &shape = {})
    {
        Secret s = makeSecret(name, u"value-of-"_s + name + u"-0123456789"_s);
        // The edit runs before the clock moves: an expiry it takes from now() is a minute nearer
        // once the key is in the store.
        if (shape)
            shape(s);
        return add(s);
    }
    // Reads the key again because the caller's copy may be out of date, and the exposure must
    // carry the fingerprint of the value now stored. The random path makes repeated calls separate
    // sightings, even for one source.
    void expose(const Secret &secret, const QString &source)
    {
        const Secret stored = *store().queries().secretWithID(secret.id);
        QVERIFY(store().recordExposure(stored.id, source, u"~/."_s + source + u"/"_s + QUuid::createUuid().toString(),
                                       stored.fingerprint()));
    }
    // The null stands where other tests pass a MinuteTick, so a model made here gets no tick; the
    // store and the language switch still reach it.
    std::unique_ptr<SafetyModel> model()
    {
        return std::make_unique<SafetyModel>(SafetyModel::Services{store(), app.router, locale, zone, [](int) { return 0; },
                                                                     nullptr, &app.language});
    }
};

// Comparing the names checks both which rows there are and their order.
QStringList names(const QList<SafetyModel::Row> &rows)
{
    QStringList out;
    for (const SafetyModel::Row &row : rows)
        out.append(row.name);
    return out;
}

// Rows shared by several tests. `language` goes to the language switch and `locale` to the date
// texts; the two are separate settings, so a test has to apply both.
void addLocaleRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::newRow("vi_VN") << u"vi"_s << u"vi_VN"_s;
    QTest::newRow("en_US") << u"en"_s << u"en_US"_s;
}

// The text in the language of the row: the Vietnamese source, or its English translation.
QString said(const QString &language, const QString &vi, const QString &en) { return language == u"vi"_s ? vi : en; }

} // namespace

// A slot with a _data partner runs once in Vietnamese and once in English. The others fix their
// own locale.
class TestSafetyModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyVault_data() { addLocaleRows(); }
    void emptyVault();
    void expiringSoonLeavesTheHeroCalm_data() { addLocaleRows(); }
    void expiringSoonLeavesTheHeroCalm();
    void exposedAndExpiredCountsOnlyAsExposed_data() { addLocaleRows(); }
    void exposedAndExpiredCountsOnlyAsExposed();
    void dueBeforeExpiringWhateverTheVaultOrder();
    void exposureSourcesAndRotation_data() { addLocaleRows(); }
    void exposureSourcesAndRotation();
    void onlyDueKeys_data() { addLocaleRows(); }
    void onlyDueKeys();
    void datesFollowTheLanguageAndTheMinute();
    void overdueDateAcrossTheSpringClockChange();
    void duplicateLabels();
    void followsTheStore();
    void keptResultsFollowEachChange();
    void rotateLeavesTheRouterAlone();
    void pressOnARowOpensTheKeyInTheVaultTab();
    void testState();
};

void TestSafetyModel::emptyVault()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    SafetyFixture f(locale);
    f.app.language.activate(language);
    const auto model = f.model();
    QCOMPARE(model->heroTitle(), said(language, u"Mọi khoá đều ổn"_s, u"All keys are fine"_s));
    QCOMPARE(model->heroSubtitle(), said(language, u"0 khoá · 0 an toàn"_s, u"0 keys · 0 safe"_s));
    QCOMPARE(model->heroStyle(), int(CYCardStyle::Mint));
    QCOMPARE(model->heroMood(), int(BeChot::Mood::Proud));
    // An empty vault is all clear, although its safe count is 0: what matters is that nothing is
    // exposed and nothing needs rotating.
    QVERIFY(model->allClear());
    QCOMPARE(model->exposedCount(), 0);
    QCOMPARE(model->rotateCount(), 0);
    QVERIFY(model->duplicateLabels().isEmpty());
}

void TestSafetyModel::expiringSoonLeavesTheHeroCalm()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    SafetyFixture f(locale);
    f.app.language.activate(language);
    // The spare hour keeps the text at three days: add() uses up one minute, so 3 days and 59
    // minutes are left when the model reads the clock.
    const QDateTime expiry = f.now().addSecs(3 * day + 3600);
    f.add(u"Soon"_s, [&](Secret &s) { s.expiresAt = expiry; });
    const auto model = f.model();
    // Keys that only expire soon are not the hero's business, but they are not safe either.
    QCOMPARE(model->heroTitle(), said(language, u"Mọi khoá đều ổn"_s, u"All keys are fine"_s));
    QCOMPARE(model->heroSubtitle(), said(language, u"1 khoá · 0 an toàn"_s, u"1 key · 0 safe"_s));
    QCOMPARE(model->heroStyle(), int(CYCardStyle::Mint));
    QCOMPARE(model->heroMood(), int(BeChot::Mood::Proud));
    QCOMPARE(model->safeCount(), 0);
    // One row in the rotate list is enough to end the all-clear, even while the hero keeps its
    // calm title.
    QVERIFY(!model->allClear());
    QCOMPARE(names(model->overview().rotate), QStringList{u"Soon"_s});
    QVERIFY(model->overview().exposed.isEmpty());
    // Worked out with the function that gives such texts and then compared with the literal words,
    // so a change in that function cannot pass unnoticed.
    const QString relative = DateText::relative(expiry, f.now(), locale, f.zone);
    QCOMPARE(relative, said(language, u"sau 3 ngày nữa"_s, u"in 3 days"_s));
    QCOMPARE(model->overview().rotate.first().subtitle, said(language, u"Hết hạn "_s, u"Expires "_s) + relative);
}

void TestSafetyModel::exposedAndExpiredCountsOnlyAsExposed()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    SafetyFixture f(locale);
    f.app.language.activate(language);
    // Expired a day ago and exposed, the key qualifies for both lists.
    const Secret both = f.add(u"Both"_s, [&](Secret &s) { s.expiresAt = f.now().addSecs(-day); });
    f.expose(both, u"Shell"_s);
    const auto model = f.model();
    QCOMPARE(names(model->overview().exposed), QStringList{u"Both"_s});
    // Exposure wins: the key stands in one list, so it is not counted twice.
    QVERIFY(model->overview().rotate.isEmpty());
    QCOMPARE(model->heroTitle(), said(language, u"1 key bị lộ"_s, u"Exposed keys: 1"_s));
    QCOMPARE(model->heroStyle(), int(CYCardStyle::Danger));
    QCOMPARE(model->heroMood(), int(BeChot::Mood::Worried));
    QCOMPARE(model->overview().exposed.first().subtitle, said(language, u"Lộ trong Shell"_s, u"Exposed in Shell"_s));
    QCOMPARE(model->overview().exposed.first().health, 4);
}

void TestSafetyModel::dueBeforeExpiringWhateverTheVaultOrder()
{
    SafetyFixture f(u"vi_VN"_s);
    // Added oldest first, so the store lists them newest first: soon-2, overdue, soon-1, expired.
    f.add(u"expired"_s, [&](Secret &s) { s.expiresAt = f.now().addSecs(-day); });
    f.add(u"soon-1"_s, [&](Secret &s) { s.expiresAt = f.now().addSecs(2 * day); });
    // The clock goes back so that this key was last rotated 40 days ago: with a period of 30 days
    // it has been due for about 10. Its early date also puts it last in the store, although it is
    // the third key added.
    f.clock().advanceSeconds(-40 * day);
    f.add(u"overdue"_s, [](Secret &s) { s.rotateEveryDays = 30; });
    f.clock().advanceSeconds(40 * day);
    f.add(u"soon-2"_s, [&](Secret &s) { s.expiresAt = f.now().addSecs(5 * day); });
    f.add(u"calm"_s);
    QStringList storeOrder;
    for (const Secret &s : f.store().queries().items())
        storeOrder.append(s.name);
    // Pinned first, because the order expected of the rotate list below is taken from it.
    QCOMPARE(storeOrder, (QStringList{u"calm"_s, u"soon-2"_s, u"soon-1"_s, u"expired"_s, u"overdue"_s}));
    const auto model = f.model();
    // Due and expired in store order, then expiring in store order.
    QCOMPARE(names(model->overview().rotate), (QStringList{u"expired"_s, u"overdue"_s, u"soon-2"_s, u"soon-1"_s}));
    // "calm" alone; keys that expire soon are not counted as safe.
    QCOMPARE(model->overview().safeCount, 1);
    // The title says 2 although the list has 4 rows: it counts the expired and the overdue key,
    // not the two that expire soon.
    QCOMPARE(model->heroTitle(), u"2 key cần rotate"_s);
    const QVariantList rows = model->rotateRows().toList();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.first().toMap().value(u"name"_s).toString(), u"expired"_s);
    QCOMPARE(rows.first().toMap().value(u"health"_s).toInt(), 3);
    QCOMPARE(rows.first().toMap().value(u"host"_s).value<QObject *>(), model.get());
}

void TestSafetyModel::exposureSourcesAndRotation()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    SafetyFixture f(locale);
    f.app.language.activate(language);
    const Secret key = f.add(u"Leaky"_s);
    // Three sightings in Shell and one in Codex: the subtitle names each source once, and Codex
    // first although it was recorded last.
    for (int i = 0; i < 3; ++i)
        f.expose(key, u"Shell"_s);
    f.expose(key, u"Codex"_s);
    const auto model = f.model();
    QCOMPARE(model->overview().exposed.first().subtitle,
             said(language, u"Lộ trong Codex, Shell"_s, u"Exposed in Codex, Shell"_s));

    // A new value: the old sightings no longer count, and the model follows the store.
    QSignalSpy changed(model.get(), &SafetyModel::changed);
    // The stored copy is edited, not the one add() returned, so the update changes nothing but the
    // value.
    Secret rotated = *f.store().queries().secretWithID(key.id);
    rotated.value = u"a-brand-new-value-0123456789"_s;
    QVERIFY(f.store().update(rotated));
    // At least once: how many signals one update sends is not part of the rule.
    QVERIFY(changed.count() >= 1);
    QVERIFY(model->overview().exposed.isEmpty());
    QVERIFY(model->allClear());
    QCOMPARE(model->heroStyle(), int(CYCardStyle::Mint));
}

void TestSafetyModel::onlyDueKeys()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    SafetyFixture f(locale);
    f.app.language.activate(language);
    const QDateTime start = f.now();
    // A and B are added 100 days back, so they have been due for about 70 and 40 days by the time
    // the clock returns. C is added after that and has no period, which leaves it as the one safe
    // key.
    f.clock().setNow(start.addSecs(-100 * day));
    const Secret a = f.add(u"A"_s, [](Secret &s) { s.rotateEveryDays = 30; });
    f.add(u"B"_s, [](Secret &s) { s.rotateEveryDays = 60; });
    f.clock().setNow(start);
    f.add(u"C"_s);
    const auto model = f.model();
    QCOMPARE(model->heroTitle(), said(language, u"2 key cần rotate"_s, u"Keys to rotate: 2"_s));
    QCOMPARE(model->heroSubtitle(), said(language, u"3 khoá · 1 an toàn"_s, u"3 keys · 1 safe"_s));
    QCOMPARE(model->heroStyle(), int(CYCardStyle::Sand));
    QCOMPARE(model->heroMood(), int(BeChot::Mood::Worried));
    // The expected date is the day of rotation plus the period in calendar days, read from the key
    // as the store returned it.
    const QString date = DateText::abbreviated(a.rotatedAt.addDays(30), locale, f.zone);
    // A was added before B, and the newest stands first, so A closes the list.
    QCOMPARE(model->overview().rotate.last().name, u"A"_s);
    QCOMPARE(model->overview().rotate.last().subtitle,
             said(language, u"Quá hạn rotate từ "_s, u"Rotation overdue since "_s) + date);
}

void TestSafetyModel::datesFollowTheLanguageAndTheMinute()
{
    // No locale of its own: the rows speak the interface's language and follow its switch.
    SafetyFixture f(QString{});
    f.app.language.activate(u"en"_s);
    // Read before the adds, which move the clock two minutes on.
    const QDateTime start = f.now();
    f.add(u"Gone"_s, [&](Secret &s) { s.expiresAt = start.addSecs(-3 * day); });
    // The 120 seconds make up for the two adds, so exactly 2 hours and 30 seconds are left when
    // the model is built. The half minute keeps the text at 2 hours now and at 1 hour after the
    // clock has moved 3600 seconds.
    f.add(u"Soon"_s, [&](Secret &s) { s.expiresAt = start.addSecs(120 + 2 * 3600 + 30); });
    // The unique_ptr handed to `minutes` owns the timer; this pointer is for driving it and is
    // good only as long as `minutes` lives.
    auto *timer = new FakeOneShotTimer;
    MinuteTick minutes{std::unique_ptr<OneShotTimer>(timer)};
    SafetyModel model(
        SafetyModel::Services{f.store(), f.app.router, {}, f.zone, [](int) { return 0; }, &minutes, &f.app.language});
    const auto subtitles = [&model] {
        QStringList out;
        for (const SafetyModel::Row &row : model.overview().rotate)
            out.append(row.name + u": "_s + row.subtitle);
        return out;
    };
    // An expired key says so; a key still valid says when it will expire.
    QCOMPARE(subtitles(), (QStringList{u"Gone: Expired 3 days ago"_s, u"Soon: Expires in 2 hours"_s}));

    // The switch alone renews the texts; neither the clock nor the timer has moved.
    f.app.language.activate(u"vi"_s);
    QCOMPARE(subtitles(), (QStringList{u"Gone: Đã hết hạn 3 ngày trước"_s, u"Soon: Hết hạn sau 2 giờ nữa"_s}));

    // An hour later the words move on at the next minute's tick, without any change to the keys.
    f.clock().advanceSeconds(3600);
    // Moving the vault's clock tells the model nothing, so the old words stay until the timer
    // fires.
    QCOMPARE(subtitles(), (QStringList{u"Gone: Đã hết hạn 3 ngày trước"_s, u"Soon: Hết hạn sau 2 giờ nữa"_s}));
    // The timer keeps its own time: an hour on the vault's clock has not shortened its minute.
    QCOMPARE(timer->remaining(), std::chrono::milliseconds(std::chrono::minutes(1)));
    timer->advance(std::chrono::minutes(1));
    QCOMPARE(subtitles(), (QStringList{u"Gone: Đã hết hạn 3 ngày trước"_s, u"Soon: Hết hạn sau 1 giờ nữa"_s}));
    // The timer is armed again after the tick, so the words go on moving every minute.
    QVERIFY(timer->isActive());
}

void TestSafetyModel::overdueDateAcrossTheSpringClockChange()
{
    // Rotated at 23:30 on the Saturday before the clocks go forward in Berlin: one calendar
    // day later is 23:30 on the Sunday, whereas 24 hours later is already Monday 00:30.
    const QTimeZone berlin("Europe/Berlin");
    // A system without this zone's data fails here, not with a puzzling date further down.
    QVERIFY(berlin.isValid());
    SafetyFixture f(u"en_US"_s, berlin);
    const QDateTime rotated(QDate(2026, 3, 28), QTime(23, 30), berlin);
    f.clock().setNow(rotated.toUTC());
    // Stored directly and not through add(), which would first move the clock a minute past 23:30.
    Secret s = makeSecret(u"Berlin"_s, u"value-berlin-0123456789"_s);
    s.rotateEveryDays = 1;
    QVERIFY(f.store().add(s));
    // Five days on, well past a period of one day, so the key is overdue.
    f.clock().setNow(rotated.addDays(5).toUTC());
    const auto model = f.model();
    QCOMPARE(model->overview().rotate.size(), 1);
    // The period counts calendar days, hence March 29. No language is activated here, so the words
    // are the Vietnamese source while the locale gives the date its English form.
    QCOMPARE(model->overview().rotate.first().subtitle, u"Quá hạn rotate từ Mar 29, 2026"_s);
    // Shows that the two ways of counting really differ for this date: with 24 hours added, the
    // same function says March 30.
    QCOMPARE(DateText::abbreviated(rotated.addSecs(day), u"en_US"_s, berlin), u"Mar 30, 2026"_s);
}

void TestSafetyModel::duplicateLabels()
{
    SafetyFixture f(u"vi_VN"_s);
    // Returns an edit for add() that sets the value. It keeps its own copy of the text, because
    // the argument is gone by the time the edit runs.
    const auto shared = [](const QString &value) { return [value](Secret &s) { s.value = value; }; };
    f.add(u"one"_s, shared(u"same-value-aaaaaaaaaaaa"_s));
    f.add(u"two"_s, shared(u"same-value-aaaaaaaaaaaa"_s));
    f.add(u"three"_s, shared(u"same-value-aaaaaaaaaaaa"_s));
    f.add(u"alone"_s);
    auto model = f.model();
    // One label for the whole group, newest name first; "alone" shares its value with no other key
    // and appears nowhere.
    QCOMPARE(model->duplicateLabels(), QStringList{u"three · two · one"_s});

    SafetyFixture pairs(u"vi_VN"_s);
    pairs.add(u"a1"_s, shared(u"value-a-aaaaaaaaaaaaaa"_s));
    pairs.add(u"b1"_s, shared(u"value-b-bbbbbbbbbbbbbb"_s));
    pairs.add(u"a2"_s, shared(u"value-a-aaaaaaaaaaaaaa"_s));
    pairs.add(u"b2"_s, shared(u"value-b-bbbbbbbbbbbbbb"_s));
    model = pairs.model();
    QStringList labels = model->duplicateLabels();
    // The store gives the groups in no defined order.
    labels.sort();
    // Sorting touches the order of the labels only. Within a label the names must already stand
    // newest first.
    QCOMPARE(labels, (QStringList{u"a2 · a1"_s, u"b2 · b1"_s}));
}

void TestSafetyModel::followsTheStore()
{
    SafetyFixture f(u"vi_VN"_s);
    const auto model = f.model();
    QSignalSpy changed(model.get(), &SafetyModel::changed);
    // The model was built over an empty vault, so the key reaches it only through the store's
    // change.
    const Secret key = f.add(u"Later"_s);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model->heroSubtitle(), u"1 khoá · 1 an toàn"_s);
    f.expose(key, u"Claude"_s);
    QCOMPARE(model->heroTitle(), u"1 key bị lộ"_s);
    QVERIFY(f.store().deleteSecret(key.id));
    QCOMPARE(model->heroSubtitle(), u"0 khoá · 0 an toàn"_s);
    // Deleting the key takes its exposure out of the count as well.
    QVERIFY(model->allClear());
}

// The model keeps what each key gave and works out again only what changed: after every step
// of a run of changes (and of the clock) it shows what a derivation from scratch shows, and it
// tells the screen only when that differs.
void TestSafetyModel::keptResultsFollowEachChange()
{
    SafetyFixture f(u"en_US"_s);
    const QDateTime start = f.now();
    const Secret plain = f.add(u"Plain"_s);
    // Not due at the start; its 30 days run out only in the step that moves the clock by 29 days
    // after the two already gone.
    const Secret due = f.add(u"Due"_s, [&](Secret &s) { s.rotateEveryDays = 30; });
    // Nine days is more than a week away, so the key starts out safe. After two days and a few
    // minutes, less than seven days are left.
    const Secret expiring = f.add(u"Expiring"_s, [&](Secret &s) { s.expiresAt = start.addSecs(9 * day); });
    // The value add() builds for "Plain", so the two begin as a group of duplicates until a later
    // step parts them.
    const Secret twin = f.add(u"Twin"_s, [&](Secret &s) { s.value = u"value-of-Plain-0123456789"_s; });
    auto *timer = new FakeOneShotTimer;
    MinuteTick minutes{std::unique_ptr<OneShotTimer>(timer)};
    SafetyModel model(SafetyModel::Services{f.store(), f.app.router, f.locale, f.zone, [](int) { return 0; }, &minutes});
    QSignalSpy changed(&model, &SafetyModel::changed);
    // Starts from the stored copy each time, so an edit keeps what earlier steps changed. A
    // failing QVERIFY in here leaves the lambda, not the test.
    const auto update = [&](const Secret &secret, const std::function<void(Secret &)> &edit) {
        Secret s = *f.store().queries().secretWithID(secret.id);
        edit(s);
        QVERIFY(f.store().update(s));
    };

    // `shows` says whether the step must be visible on the screen. The steps build on one another,
    // in vault and clock alike, so moving or removing one changes what the later ones mean.
    struct Step {
        const char *what;
        std::function<void()> run;
        bool shows;
    };
    const QList<Step> steps{
        {"a note on a safe key shows nothing new", [&] { update(due, [](Secret &s) { s.note = u"n"_s; }); }, false},
        {"an exposure", [&] { f.expose(plain, u"Shell"_s); }, true},
        {"the exposure dismissed", [&] { QVERIFY(f.store().dismissExposures(plain.id)); }, true},
        {"a new value parts the twins", [&] { update(twin, [](Secret &s) { s.value = u"another-value-0123456789"_s; }); }, true},
        {"a minute of nothing", [&] { timer->advance(std::chrono::minutes(1)); }, false},
        // Two days later the expiring key is within its week: the tick shows it.
        {"its week begins", [&] {
             f.clock().advanceSeconds(2 * day + 60);
             timer->advance(std::chrono::minutes(1));
         }, true},
        // A month after it was added, the key with a period is due: a change of another key
        // shows it too.
        {"its period ends while another key changes", [&] {
             f.clock().advanceSeconds(29 * day);
             update(plain, [](Secret &s) { s.note = u"m"_s; });
         }, true},
        {"a period dropped", [&] { update(due, [](Secret &s) { s.rotateEveryDays.reset(); }); }, true},
        {"a key deleted", [&] { QVERIFY(f.store().deleteSecret(expiring.id)); }, true},
        {"a key added that shares a value", [&] { f.add(u"Copy"_s, [](Secret &s) { s.value = u"another-value-0123456789"_s; }); }, true},
    };
    for (const Step &step : steps) {
        // Each step is judged by its own signals.
        changed.clear();
        step.run();
        // derive() works everything out anew at the same moment of the clock, so a kept result
        // that was not renewed shows up as a difference, under the name of the step.
        QVERIFY2(model.overview() == SafetyModel::derive(f.store(), f.locale, f.zone), step.what);
        // Checks both directions: a visible change must be told, and a step that changes nothing
        // visible must send no signal.
        QVERIFY2((changed.count() > 0) == step.shows, step.what);
    }
    // Nothing is left to rotate: the key with a period has lost it, and the expiring one is
    // deleted.
    QCOMPARE(names(model.overview().rotate), QStringList{});
    QCOMPARE(model.overview().duplicateLabels, QStringList{u"Copy · Twin"_s});
}

void TestSafetyModel::rotateLeavesTheRouterAlone()
{
    SafetyFixture f(u"vi_VN"_s);
    const Secret key = f.add(u"Key"_s);
    const auto model = f.model();
    QSignalSpy selected(&f.app.router, &AppRouter::selectedSecretChanged);
    QSignalSpy tab(&f.app.router, &AppRouter::openTabChanged);
    QSignalSpy rotating(model.get(), &SafetyModel::rotatingChanged);
    // rotate() only notes which key is being rotated, by its id without braces; selection and tab
    // stay with the router, which both spies confirm.
    model->rotate(key.id.toString(QUuid::WithoutBraces));
    QCOMPARE(model->rotating(), key.id.toString(QUuid::WithoutBraces));
    QCOMPARE(rotating.count(), 1);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(tab.count(), 0);
    // An empty text ends the rotation.
    model->setRotating(QString());
    QCOMPARE(model->rotating(), QString());
}

void TestSafetyModel::pressOnARowOpensTheKeyInTheVaultTab()
{
    SafetyFixture f(u"vi_VN"_s);
    const Secret key = f.add(u"Key"_s);
    const auto model = f.model();
    // Both signals write into one list, because two separate spies could not tell which came
    // first.
    QStringList order;
    connect(&f.app.router, &AppRouter::selectedSecretChanged, this, [&] { order.append(u"selectedSecret"_s); });
    connect(&f.app.router, &AppRouter::openTabChanged, this, [&] { order.append(u"openTab"_s); });
    model->openSecret(key.id.toString(QUuid::WithoutBraces));
    // The key is selected before the tab opens, so whatever reacts to the tab change already finds
    // the right key.
    QCOMPARE(order, (QStringList{u"selectedSecret"_s, u"openTab"_s}));
    QCOMPARE(f.app.router.selectedSecret(), std::optional<QUuid>(key.id));
    QCOMPARE(f.app.router.openTab(), std::optional<CYTab>(CYTab::vault));
    QVERIFY(model->rotating().isEmpty());
}

void TestSafetyModel::testState()
{
    SafetyFixture f(u"vi_VN"_s);
    const Secret key = f.add(u"Leaky"_s);
    f.expose(key, u"Shell"_s);
    const auto model = f.model();
    // Gives the state a rotating key and a hidden tip, so that these two entries hold something
    // other than an untouched model would show.
    model->rotate(key.id.toString(QUuid::WithoutBraces));
    model->tips()->hide();
    const QVariantMap state = model->testState();
    const QVariantMap hero = state.value(u"hero"_s).toMap();
    QCOMPARE(hero.value(u"title"_s).toString(), u"1 key bị lộ"_s);
    // Style and mood appear by name here, whereas heroStyle() and heroMood() give numbers.
    QCOMPARE(hero.value(u"style"_s).toString(), u"Danger"_s);
    QCOMPARE(hero.value(u"mood"_s).toString(), u"Worried"_s);
    QCOMPARE(state.value(u"exposed"_s).toStringList(), QStringList{u"Leaky"_s});
    QCOMPARE(state.value(u"rotate"_s).toStringList(), QStringList());
    QCOMPARE(state.value(u"allClear"_s).toBool(), false);
    // The key's name, although rotating() itself holds the id.
    QCOMPARE(state.value(u"rotating"_s).toString(), u"Leaky"_s);
    QCOMPARE(state.value(u"tip"_s).toMap().value(u"index"_s).toInt(), 0);
    QCOMPARE(state.value(u"tip"_s).toMap().value(u"hidden"_s).toBool(), true);
}

QTEST_MAIN(TestSafetyModel)
#include "tst_safetymodel.moc"
