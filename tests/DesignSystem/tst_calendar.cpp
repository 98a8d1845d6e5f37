/*
 * Tests the month calendar in two layers. MonthCalendar is checked first as plain date arithmetic
 * for a locale and a time zone: month grids, starts of days and added days, with the weight on
 * days when the clocks change. CalendarModel is then driven through a Fixture with a hand-set
 * clock, so today is a fixed date and past, today and selected can be foretold. Instants are
 * compared in UTC, while the tests mostly state them as wall-clock times through local().
 */
#include "DesignSystem/CalendarModel.h"
#include "DesignSystem/MonthCalendar.h"
#include "Support/Clock.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {

// A wall-clock time in `zone`, as an instant.
QDateTime local(const char *zone, int y, int m, int d, int h = 0, int min = 0)
{
    // The time has to exist in the zone. The São Paulo cases, where a midnight is missing, are
    // therefore written with utc().
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone)).toUTC();
}

// The text needs its Z: without an offset, Qt reads an ISO date as the machine's local time.
QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monthGrid_data();
    void monthGrid();
    void weekdayColumnsAndTitle_data();
    void weekdayColumnsAndTitle();
    void startOfDay_data();
    void startOfDay();
    void daysOfAMonthAreTheirStarts();
    void addingDaysKeepsTheTimeOfDay();
    void shippedLanguage_data();
    void shippedLanguage();
    void unknownTimeZoneIsTheSystems();

    void modelMarksTodayPastAndChosen();
    void modelArrowsNeverGoBeforeThisMonth();
    void modelOpensOnTheChosenMonth();
    void modelQuickPicksAndFace();
};

void TestCalendar::monthGrid_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstWeekday");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("rows");

    // February 2026 begins on a Sunday, March 2026 too.
    QTest::newRow("Feb 2026, Sunday first") << "en" << 2026 << 2 << 1 << 0 << 28 << 4;
    // Weekdays count from 1 for Sunday, so 2 is Monday. A month that begins on Sunday then leaves
    // (1 - 2 + 7) % 7 = 6 blanks, and 6 + 28 cells need 5 rows.
    QTest::newRow("Feb 2026, Monday first") << "vi" << 2026 << 2 << 2 << 6 << 28 << 5;
    QTest::newRow("Mar 2026, Monday first") << "vi" << 2026 << 3 << 2 << 6 << 31 << 6;
    QTest::newRow("Mar 2026, Sunday first") << "en" << 2026 << 3 << 1 << 0 << 31 << 5;
    QTest::newRow("Feb 2028 (leap), Monday first") << "en_GB" << 2028 << 2 << 2 << 1 << 29 << 5;
    QTest::newRow("Jan 2026 (Thursday), Sunday first") << "en" << 2026 << 1 << 1 << 4 << 31 << 5;
}

void TestCalendar::monthGrid()
{
    QFETCH(QString, locale);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstWeekday);
    QFETCH(int, blanks);
    QFETCH(int, days);
    QFETCH(int, rows);

    const MonthCalendar calendar(locale, QStringLiteral("Asia/Ho_Chi_Minh"));
    // Starting from the 17th at 15:20, startOfMonth() has to move the day and drop the time as
    // well.
    const auto start = calendar.startOfMonth(local("Asia/Ho_Chi_Minh", year, month, 17, 15, 20));
    QVERIFY(start);
    QCOMPARE(*start, local("Asia/Ho_Chi_Minh", year, month, 1));
    QCOMPARE(calendar.firstWeekday(), firstWeekday);
    QCOMPARE(calendar.leadingBlanks(*start), blanks);
    QCOMPARE(calendar.daysInMonth(*start), days);
    QCOMPARE(calendar.days(*start).size(), days);
    // Adding 6 before dividing rounds up to whole weeks: 6 + 31 = 37 cells give 43 / 7 = 6 rows.
    QCOMPARE((blanks + days + 6) / 7, rows);
}

void TestCalendar::weekdayColumnsAndTitle_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("title");
    QTest::newRow("en") << "en" << QStringList{"S", "M", "T", "W", "T", "F", "S"} << "February 2026";
    // Vietnamese weeks begin on Monday, so the columns are turned as well as translated, and
    // Sunday (CN) comes last.
    QTest::newRow("vi") << "vi" << QStringList{"T2", "T3", "T4", "T5", "T6", "T7", "CN"} << "tháng 2 năm 2026";
}

void TestCalendar::weekdayColumnsAndTitle()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, columns);
    QFETCH(QString, title);
    const MonthCalendar calendar(locale, QStringLiteral("Europe/Berlin"));
    QCOMPARE(calendar.weekdayColumns(), columns);
    QCOMPARE(calendar.weekdaySymbols().size(), 7);
    // Midnight of 1 February in Berlin is 23:00 on 31 January in UTC. The title says February only
    // if the month is read in the calendar's own zone.
    QCOMPARE(calendar.monthTitle(local("Europe/Berlin", 2026, 2, 1)), title);
}

void TestCalendar::startOfDay_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QDateTime>("start");

    // 20:00 UTC is 03:00 on the 4th at +7, and that day began at 17:00 UTC on the 3rd.
    QTest::newRow("ordinary day") << "Asia/Ho_Chi_Minh" << utc("2026-02-03T20:00:00Z") << utc("2026-02-03T17:00:00Z");
    // Late in the evening in UTC is already the next day on the wall clock.
    QTest::newRow("the wall clock's date, not UTC's") << "Asia/Ho_Chi_Minh" << utc("2026-02-03T16:59:00Z")
                                                      << utc("2026-02-02T17:00:00Z");
    // Summer time begins at 02:00: midnight still exists and starts the day.
    QTest::newRow("spring forward at night") << "Europe/Berlin" << utc("2026-03-29T12:00:00Z") << utc("2026-03-28T23:00:00Z");
    // Midnight was still at +2, though noon is at +1. The start has to use the offset in force at
    // midnight, not that of the instant passed in.
    QTest::newRow("fall back at night") << "Europe/Berlin" << utc("2026-10-25T12:00:00Z") << utc("2026-10-24T22:00:00Z");
    // São Paulo's summer time of 2018 began at midnight: 00:00 did not exist, 01:00 -02 began the day.
    QTest::newRow("midnight skipped") << "America/Sao_Paulo" << utc("2018-11-04T15:00:00Z") << utc("2018-11-04T03:00:00Z");
    QTest::newRow("the day after") << "America/Sao_Paulo" << utc("2018-11-05T15:00:00Z") << utc("2018-11-05T02:00:00Z");
}

void TestCalendar::startOfDay()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, instant);
    QFETCH(QDateTime, start);
    const MonthCalendar calendar(QStringLiteral("vi"), zone);
    QCOMPARE(calendar.timeZoneId(), zone);
    const auto found = calendar.startOfDay(instant);
    QVERIFY(found);
    QCOMPARE(*found, start);
    // A start belongs to the day it opens, so asking again returns it unchanged, while one second
    // earlier falls into the day before.
    QCOMPARE(*calendar.startOfDay(start), start);
    QVERIFY(*calendar.startOfDay(start.addSecs(-1)) < start);
}

void TestCalendar::daysOfAMonthAreTheirStarts()
{
    const MonthCalendar calendar(QStringLiteral("en"), QStringLiteral("America/Sao_Paulo"));
    const auto november = calendar.startOfMonth(utc("2018-11-20T12:00:00Z"));
    QVERIFY(november);
    const QList<QDateTime> days = calendar.days(*november);
    QCOMPARE(days.size(), 30);
    QCOMPARE(days.at(0), utc("2018-11-01T03:00:00Z"));
    QCOMPARE(days.at(3), utc("2018-11-04T03:00:00Z")); // 01:00, the first instant of that day
    // The fourth lasts 23 hours, from 03:00 to 02:00 UTC. Stepping by 24 hours would put this day
    // and those after it an hour late.
    QCOMPARE(days.at(4), utc("2018-11-05T02:00:00Z"));
    QCOMPARE(days.at(29), utc("2018-11-30T02:00:00Z"));
}

void TestCalendar::addingDaysKeepsTheTimeOfDay()
{
    const MonthCalendar calendar(QStringLiteral("vi"), QStringLiteral("Europe/Berlin"));
    const QDateTime now = local("Europe/Berlin", 2026, 3, 20, 10, 30);
    // Across the change to summer time the wall clock keeps 10:30.
    QCOMPARE(*calendar.addDays(now, 30), local("Europe/Berlin", 2026, 4, 19, 10, 30));
    // 10:30 is 09:30 UTC in March but 08:30 UTC in June, so adding 90 times 24 hours would show
    // 11:30.
    QCOMPARE(*calendar.addDays(now, 90), local("Europe/Berlin", 2026, 6, 18, 10, 30));
    QCOMPARE(*calendar.addDays(now, 365), local("Europe/Berlin", 2027, 3, 20, 10, 30));
    // February has no 31st, so the day is cut back to the last one of the month.
    QCOMPARE(*calendar.addMonths(local("Europe/Berlin", 2026, 1, 31), 1), local("Europe/Berlin", 2026, 2, 28));
}

void TestCalendar::shippedLanguage_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("language");
    // The list is in order of preference: French isn't shipped and is passed over, then vi-VN
    // matches by its language part. A list with no match, or an empty one, gives vi.
    QTest::newRow("French, Vietnamese, English") << QStringList{"fr-FR", "vi-VN", "en-US"} << "vi";
    QTest::newRow("English (UK), Vietnamese") << QStringList{"en-GB", "vi"} << "en";
    QTest::newRow("French, German") << QStringList{"fr", "de"} << "vi";
    QTest::newRow("none") << QStringList() << "vi";
}

void TestCalendar::shippedLanguage()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, language);
    QCOMPARE(MonthCalendar::shippedLanguage(languages), language);
}

void TestCalendar::unknownTimeZoneIsTheSystems()
{
    const MonthCalendar calendar(QStringLiteral("vi"), QStringLiteral("Nowhere/Atlantis"));
    // An unknown zone name falls back to the zone used when none is given, and the calendar still
    // works with it.
    QCOMPARE(calendar.timeZoneId(), MonthCalendar(QStringLiteral("vi")).timeZoneId());
    QVERIFY(calendar.startOfDay(QDateTime::currentDateTimeUtc()));
}

namespace {

// A model whose now is 14:45 on 10 February 2026. The clock is declared before the model because
// the model is built from it and goes on reading it, so later setNow() calls take effect.
struct Fixture {
    ManualClock clock{local("Asia/Ho_Chi_Minh", 2026, 2, 10, 14, 45)};
    CalendarModel model{clock};
    Fixture()
    {
        // Language and region differ on purpose: the language sets the title and the weekday row,
        // the region the date text.
        model.setLanguage(QStringLiteral("vi"));
        model.setTimeZone(QStringLiteral("Asia/Ho_Chi_Minh"));
        model.setRegionLocale(QStringLiteral("en_US"));
        model.setDate(clock.now());
        // Comes last, since the month shown is worked out from the date and the zone set above.
        model.showMonthOfDate();
    }
    // For a leading blank this gives an empty map, because its cell is a null variant.
    QVariantMap cell(int index) const { return model.cells().at(index).toMap(); }
};

} // namespace

void TestCalendar::modelMarksTodayPastAndChosen()
{
    Fixture f;
    f.model.setDate(local("Asia/Ho_Chi_Minh", 2026, 2, 20, 9, 0));
    QCOMPARE(f.model.title(), QStringLiteral("tháng 2 năm 2026"));
    QCOMPARE(f.model.weekdays().first(), QStringLiteral("T2"));
    const QVariantList cells = f.model.cells();
    QCOMPARE(cells.size(), 6 + 28);
    for (int i = 0; i < 6; ++i)
        QVERIFY(cells.at(i).isNull());
    // Six blanks come first, so day d sits at index 6 + d - 1, and the 10th at 15.
    const int tenth = 6 + 9;
    QCOMPARE(f.cell(tenth).value(QStringLiteral("day")).toInt(), 10);
    QCOMPARE(f.cell(tenth).value(QStringLiteral("date")).toDateTime(), local("Asia/Ho_Chi_Minh", 2026, 2, 10));
    // Today's slot is its midnight: today, never past.
    QVERIFY(f.cell(tenth).value(QStringLiteral("today")).toBool());
    QVERIFY(!f.cell(tenth).value(QStringLiteral("past")).toBool());
    QVERIFY(f.cell(tenth - 1).value(QStringLiteral("past")).toBool());
    QVERIFY(!f.cell(tenth + 1).value(QStringLiteral("past")).toBool());
    // The chosen time is 09:00 while the cells hold midnights, so selection has to match by day.
    // Just the 20th may be marked.
    for (int i = 6; i < cells.size(); ++i)
        QCOMPARE(f.cell(i).value(QStringLiteral("selected")).toBool(), i == 6 + 19);
    QCOMPARE(f.cell(6 + 19).value(QStringLiteral("date")).toDateTime(), local("Asia/Ho_Chi_Minh", 2026, 2, 20));
}

void TestCalendar::modelArrowsNeverGoBeforeThisMonth()
{
    Fixture f;
    QSignalSpy month(&f.model, &CalendarModel::monthChanged);
    QVERIFY(!f.model.canGoBack());
    f.model.shiftMonth(-1);
    QCOMPARE(f.model.month(), local("Asia/Ho_Chi_Minh", 2026, 2, 1));
    // A refused step must not send monthChanged either. The two steps that succeed below account
    // for the final count of 2.
    QCOMPARE(month.count(), 0);
    f.model.shiftMonth(1);
    QCOMPARE(f.model.month(), local("Asia/Ho_Chi_Minh", 2026, 3, 1));
    QVERIFY(f.model.canGoBack());
    QCOMPARE(f.model.cells().size(), 6 + 31);
    // The clock still says February, so no day of March is past.
    for (const QVariant &cell : f.model.cells())
        QVERIFY(cell.isNull() || !cell.toMap().value(QStringLiteral("past")).toBool());
    f.model.shiftMonth(-1);
    QVERIFY(!f.model.canGoBack());
    QCOMPARE(month.count(), 2);
}

void TestCalendar::modelOpensOnTheChosenMonth()
{
    Fixture f;
    f.model.setDate(local("Asia/Ho_Chi_Minh", 2025, 11, 5, 8, 0));
    f.model.showMonthOfDate();
    QCOMPARE(f.model.month(), local("Asia/Ho_Chi_Minh", 2025, 11, 1));
    // A chosen date may open a month that is already over, but the way back stays closed there
    // too. Going forward works: three steps lead from November to February.
    QVERIFY(!f.model.canGoBack());
    int selected = 0;
    for (const QVariant &cell : f.model.cells()) {
        if (cell.isNull())
            continue;
        QVERIFY(cell.toMap().value(QStringLiteral("past")).toBool());
        // Adds 1 for a selected cell, so the sum shows that exactly one is marked.
        selected += cell.toMap().value(QStringLiteral("selected")).toBool();
    }
    QCOMPARE(selected, 1);
    f.model.shiftMonth(1);
    f.model.shiftMonth(1);
    f.model.shiftMonth(1);
    QCOMPARE(f.model.month(), local("Asia/Ho_Chi_Minh", 2026, 2, 1));
}

void TestCalendar::modelQuickPicksAndFace()
{
    Fixture f;
    f.model.setTimeZone(QStringLiteral("Europe/Berlin"));
    f.clock.setNow(local("Europe/Berlin", 2026, 3, 20, 10, 30));
    QCOMPARE(f.model.daysFromNow(30), local("Europe/Berlin", 2026, 4, 19, 10, 30));
    QCOMPARE(f.model.daysFromNow(365), local("Europe/Berlin", 2027, 3, 20, 10, 30));

    // 23:30 in Berlin is already 05:30 on 4 February in the zone the fixture began with. The text
    // says 3 only if the model uses the new zone.
    f.model.setDate(local("Europe/Berlin", 2026, 2, 3, 23, 30));
    QCOMPARE(f.model.dateText(), QStringLiteral("Feb 3, 2026"));
    f.model.setRegionLocale(QStringLiteral("vi_VN"));
    QCOMPARE(f.model.dateText(), QStringLiteral("3 thg 2, 2026"));
    // The face and the title follow their own locales.
    f.model.setLanguage(QStringLiteral("en"));
    f.model.showMonthOfDate();
    QCOMPARE(f.model.title(), QStringLiteral("February 2026"));
    QCOMPARE(f.model.dateText(), QStringLiteral("3 thg 2, 2026"));
}

// Dates and the model need no window, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
