/*
 * Checks how DateText words dates in Vietnamese and English: relative to a given moment, as an
 * abbreviated day, with a short time, and as a time with seconds. Each test function runs once per
 * row of the _data function that shares its name, and each row pairs the input with the exact text
 * expected. Clock, locale and zone are passed in as arguments, so the machine's own date and
 * settings play no part. The expected strings follow ICU's locale data and have to move with it.
 */
#include "Support/DateText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Dates as ICU words them, on a fixed clock, in the two locales the application speaks.
class TestDateText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void relative_data();
    void relative();
    void abbreviated_data();
    void abbreviated();
    void withTime_data();
    void withTime();
};

namespace {

// Tuesday 2027-01-12, 08:00 UTC.
const QDateTime now(QDate(2027, 1, 12), QTime(8, 0), QTimeZone::utc());

} // namespace

void TestDateText::relative_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("vi");
    QTest::addColumn<QString>("en");

    QTest::newRow("this moment") << now << u"bây giờ"_s << u"now"_s;
    QTest::newRow("seconds") << now.addSecs(-40) << u"40 giây trước"_s << u"40 seconds ago"_s;
    // 330 seconds is five and a half minutes; the answer is 5, so the part unit is dropped, not
    // rounded up to 6.
    QTest::newRow("minutes") << now.addSecs(-5 * 60 - 30) << u"5 phút trước"_s << u"5 minutes ago"_s;
    // 23 hours back is 09:00 on the 11th: the date differs, but a full 24 hours have not passed,
    // so hours are used.
    QTest::newRow("23 hours across a midnight: hours") << now.addSecs(-23 * 3600) << u"23 giờ trước"_s << u"23 hours ago"_s;
    QTest::newRow("a day and an hour: named") << now.addSecs(-25 * 3600) << u"hôm qua"_s << u"yesterday"_s;
    // Vietnamese has a word for two days ahead; English has none and gives the number.
    QTest::newRow("ahead, named") << now.addDays(2) << u"ngày kia"_s << u"in 2 days"_s;
    QTest::newRow("three days") << now.addDays(-3) << u"3 ngày trước"_s << u"3 days ago"_s;
    // 12 days is one whole week and five days, so the count is 1 and takes the named form.
    QTest::newRow("twelve days: weeks, the largest unit") << now.addDays(-12) << u"tuần trước"_s << u"last week"_s;
    QTest::newRow("a month and some days: months") << now.addDays(-40) << u"tháng trước"_s << u"last month"_s;
    QTest::newRow("next year") << now.addDays(400) << u"năm sau"_s << u"next year"_s;
}

void TestDateText::relative()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, vi);
    QFETCH(QString, en);
    QCOMPARE(DateText::relative(date, now, u"vi_VN"_s, QTimeZone::utc()), vi);
    QCOMPARE(DateText::relative(date, now, u"en_US"_s, QTimeZone::utc()), en);
}

void TestDateText::abbreviated_data()
{
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QString>("vi");
    QTest::addColumn<QString>("en");
    QTest::newRow("UTC") << QTimeZone::utc() << u"12 thg 1, 2027"_s << u"Jan 12, 2027"_s;
    // 08:00 UTC is still the evening before in Hawaii.
    QTest::newRow("the day in the zone") << QTimeZone("Pacific/Honolulu") << u"11 thg 1, 2027"_s << u"Jan 11, 2027"_s;
}

void TestDateText::abbreviated()
{
    QFETCH(QTimeZone, zone);
    QFETCH(QString, vi);
    QFETCH(QString, en);
    QCOMPARE(DateText::abbreviated(now, u"vi_VN"_s, zone), vi);
    QCOMPARE(DateText::abbreviated(now, u"en_US"_s, zone), en);
}

// The day and the short time; the time alone with seconds.
void TestDateText::withTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dayAndTime");
    QTest::addColumn<QString>("timeWithSeconds");
    QTest::newRow("vi_VN") << u"vi_VN"_s << u"08:05 12 thg 1, 2027"_s << u"08:05:09"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"Jan 12, 2027, 8:05\u202fAM"_s << u"8:05:09\u202fAM"_s;
}

void TestDateText::withTime()
{
    QFETCH(QString, locale);
    QFETCH(QString, dayAndTime);
    QFETCH(QString, timeWithSeconds);
    // The 9 seconds must be missing from the short time and present in the long one.
    const QDateTime date(QDate(2027, 1, 12), QTime(8, 5, 9), QTimeZone::utc());
    QCOMPARE(DateText::abbreviatedWithTime(date, locale, QTimeZone::utc()), dayAndTime);
    QCOMPARE(DateText::timeWithSeconds(date, locale, QTimeZone::utc()), timeWithSeconds);
    // The zone decides the hour.
    QVERIFY(DateText::timeWithSeconds(date, locale, QTimeZone("Asia/Ho_Chi_Minh")).contains(u"15:05:09"_s)
            || DateText::timeWithSeconds(date, locale, QTimeZone("Asia/Ho_Chi_Minh")).contains(u"3:05:09"_s));
}

QTEST_GUILESS_MAIN(TestDateText)

#include "tst_datetext.moc"
