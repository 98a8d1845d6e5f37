/*
 * Tests a date field and its popover calendar by clicking items in a real window, with the current
 * time supplied by a manual clock so that results do not depend on the day of the run. Field
 * builds the window, creates the field and configures its model; a test then opens the popover,
 * finds cells and buttons by object name, clicks them and compares the date written back. The
 * popover has to be open before its items are looked up, because the search skips what is not
 * visible. The last test drives the calendar model alone, without a window.
 */
#include "DesignFixture.h"
#include "DesignSystem/CalendarModel.h"
#include "Support/Clock.h"
#include "Support/DateText.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

// The date field and its calendar on a fixed "now" and time zone, driven by clicks.
namespace {

// Reads the arguments as wall-clock time in the zone and returns that instant in UTC; without h
// and min it means 00:00. For example, 20 February 2026 in Asia/Ho_Chi_Minh (UTC+7) becomes 17:00
// UTC on the 19th.
QDateTime local(const char *zone, int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone)).toUTC();
}

struct Field {
    // Mutable so that the const find() can use the fixture's window as freely as the other methods
    // do.
    mutable DesignFixture f;
    ManualClock clock;
    QQuickItem *field = nullptr;
    CalendarModel *model = nullptr;

    // If the QML fails to load, the constructor returns early with field and model both null, so a
    // test has to check field before relying on either.
    Field(const char *zone, const QDateTime &now, const QDateTime &date, const QString &language = QStringLiteral("vi"))
        : clock(now)
    {
        f.window().resize(600, 600);
        // The caller writes what the field asks for, noting whether the popover was still open.
        field = f.create(QStringLiteral("CYDateField { id: field; x: 20; y: 20; property var openWhenAsked: []\n"
                                        "    readonly property string spokenName: Accessible.name\n"
                                        "    onActivated: value => { openWhenAsked.push(open); field.date = value } }"));
        if (!field)
            return;
        model = field->property("model").value<CalendarModel *>();
        model->setClock(clock);
        model->setTimeZone(QString::fromLatin1(zone));
        model->setLanguage(language);
        model->setRegionLocale(QStringLiteral("en_US"));
        // Set once the clock, zone, language and region are in place, so the date is first shown
        // under the test's settings rather than the machine's.
        field->setProperty("date", date);
    }

    QQuickItem *popover() const { return field->property("popover").value<QObject *>()->property("contentItem").value<QQuickItem *>(); }
    bool isOpen() const { return field->property("open").toBool(); }
    QVariantList openWhenAsked() const { return field->property("openWhenAsked").toList(); }
    QDateTime date() const { return field->property("date").toDateTime(); }

    // A visible item by name anywhere in the window: popup content hangs under the window's
    // overlay, and a repeater's items are not its QObject children.
    QQuickItem *find(const QString &name, QQuickItem *from = nullptr) const
    {
        // The search starts at the window's content item and goes depth first, so the first
        // visible match wins. A null result means that no visible item has the name, which also
        // covers an item that exists but is hidden.
        if (!from)
            from = f.window().contentItem();
        if (from->objectName() == name && from->isVisible())
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = find(name, child))
                return found;
        return nullptr;
    }

    void click(QQuickItem *item)
    {
        // The item's centre is mapped to scene coordinates, which are the window's own, so the
        // event goes through normal hit testing: a disabled or covered item reacts as it would to
        // a user.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&f.window(), Qt::LeftButton, {}, centre.toPoint());
    }

    bool open()
    {
        click(field);
        // Waits for the title to be visible and for the popover to report opened, since a click
        // sent while it is still appearing could miss its target. Returns false if that does not
        // happen within qWaitFor's default timeout.
        return QTest::qWaitFor([this] { return find(QStringLiteral("monthTitle")) && popoverOpened(); });
    }

    // Differs from isOpen(): this asks the popover itself, whose state can lag behind the field's
    // open property.
    bool popoverOpened() const { return field->property("popover").value<QObject *>()->property("opened").toBool(); }
};

} // namespace

class TestDateField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faceShowsTheRegionFormat();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so the two names must stay in step.
    void pickingADayWritesItsStartAndCloses_data();
    void pickingADayWritesItsStartAndCloses();
    void pastDaysCannotBePicked();
    void quickPicksKeepTheTimeOfDay_data();
    void quickPicksKeepTheTimeOfDay();
    void opensOnTheChosenMonthAndArrowsStopAtThisMonth();
    void weekOrderFollowsTheLanguage();
    void speaksTheApplicationsLanguage_data();
    void speaksTheApplicationsLanguage();
};

void TestDateField::faceShowsTheRegionFormat()
{
    // The date is late in the evening, 23:30 on 5 March, and the model's language is Vietnamese
    // while its region is en_US; the face is expected to follow the region.
    Field t("Asia/Ho_Chi_Minh", local("Asia/Ho_Chi_Minh", 2026, 2, 10, 9), local("Asia/Ho_Chi_Minh", 2026, 3, 5, 23, 30));
    QVERIFY2(t.field, qPrintable(t.f.warnings().join(u'\n')));
    QCOMPARE(t.field->height(), 34.0);
    auto *text = t.field->findChild<QQuickItem *>(QStringLiteral("faceTitle"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Mar 5, 2026"));
    QVERIFY(!text->property("truncated").toBool());
    QCOMPARE(t.field->property("spokenName").toString(), QStringLiteral("Mar 5, 2026"));
    // Changing the region alone must refresh the face, with no new date assigned.
    t.model->setRegionLocale(QStringLiteral("vi_VN"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("5 thg 3, 2026"));
    QVERIFY2(t.f.warnings().isEmpty(), qPrintable(t.f.warnings().join(u'\n')));
}

void TestDateField::pickingADayWritesItsStartAndCloses_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("local midnight") << QByteArray("Asia/Ho_Chi_Minh") << local("Asia/Ho_Chi_Minh", 2026, 2, 10, 14, 45) << 20
                                    << local("Asia/Ho_Chi_Minh", 2026, 2, 20);
    // Berlin moves to summer time on this very day. Its midnight is still at UTC+1, hence 23:00
    // UTC on the 28th; using the UTC+2 offset in force at 18:00 would give 22:00.
    QTest::newRow("today") << QByteArray("Europe/Berlin") << local("Europe/Berlin", 2026, 3, 29, 18) << 29
                           << QDateTime::fromString(QStringLiteral("2026-03-28T23:00:00Z"), Qt::ISODate);
    // The day summer time began at midnight: 00:00 did not exist, 01:00 began the day.
    QTest::newRow("midnight skipped") << QByteArray("America/Sao_Paulo") << local("America/Sao_Paulo", 2018, 11, 1, 12) << 4
                                      << QDateTime::fromString(QStringLiteral("2018-11-04T03:00:00Z"), Qt::ISODate);
}

void TestDateField::pickingADayWritesItsStartAndCloses()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(int, day);
    QFETCH(QDateTime, expected);

    // The chosen date equals now, so the popover opens on the month whose day the row names.
    Field t(zone.constData(), now, now);
    QVERIFY(t.field);
    QSignalSpy activated(t.field, SIGNAL(activated(QDateTime)));
    QVERIFY(t.open());
    QQuickItem *cell = t.find(QStringLiteral("day%1").arg(day));
    QVERIFY(cell);
    t.click(cell);
    QCOMPARE(t.date().toUTC(), expected.toUTC());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toDateTime().toUTC(), expected.toUTC());
    // Asked while the popover was open, closed right after.
    QCOMPARE(t.openWhenAsked(), QVariantList{true});
    // Checked without waiting: the open property has to be false as soon as the click has been
    // handled.
    QVERIFY(!t.isOpen());
    QVERIFY2(t.f.warnings().isEmpty(), qPrintable(t.f.warnings().join(u'\n')));
}

void TestDateField::pastDaysCannotBePicked()
{
    const QDateTime now = local("Asia/Ho_Chi_Minh", 2026, 2, 10, 14, 45);
    Field t("Asia/Ho_Chi_Minh", now, now);
    QVERIFY(t.open());
    QQuickItem *yesterday = t.find(QStringLiteral("day9"));
    QVERIFY(yesterday);
    QVERIFY(!yesterday->isEnabled());
    // A click on a disabled cell must neither change the date nor close the popover.
    t.click(yesterday);
    QCOMPARE(t.date(), now);
    QVERIFY(t.isOpen());
    // Today stays available although its midnight, the value that picking it would write, is
    // already past at 14:45.
    QVERIFY(t.find(QStringLiteral("day10"))->isEnabled());
}

void TestDateField::quickPicksKeepTheTimeOfDay_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDateTime>("expected");
    // From 20 March 10:30 in Berlin, across the change to summer time.
    QTest::newRow("30") << 30 << "30 ngày" << local("Europe/Berlin", 2026, 4, 19, 10, 30);
    // Counted in calendar days: 11 left in March, 30 in April, 31 in May, then 18 in June. The
    // clock time stays 10:30 though the UTC offset has changed; adding 90 times 24 hours would
    // give 11:30.
    QTest::newRow("90") << 90 << "90 ngày" << local("Europe/Berlin", 2026, 6, 18, 10, 30);
    QTest::newRow("365") << 365 << "1 năm" << local("Europe/Berlin", 2027, 3, 20, 10, 30);
}

void TestDateField::quickPicksKeepTheTimeOfDay()
{
    QFETCH(int, days);
    QFETCH(QString, title);
    QFETCH(QDateTime, expected);
    // The chosen date, 1 August, is far from now, so the expected values hold only if the days are
    // counted from the clock and not from the field's date.
    Field t("Europe/Berlin", local("Europe/Berlin", 2026, 3, 20, 10, 30), local("Europe/Berlin", 2026, 8, 1));
    QVERIFY(t.open());
    QQuickItem *pick = t.find(QStringLiteral("quickPick%1").arg(days));
    QVERIFY(pick);
    QCOMPARE(pick->property("text").toString(), title);
    t.click(pick);
    QCOMPARE(t.date().toUTC(), expected);
    QCOMPARE(t.openWhenAsked(), QVariantList{true});
    QVERIFY(!t.isOpen());
}

void TestDateField::opensOnTheChosenMonthAndArrowsStopAtThisMonth()
{
    // A chosen date in an earlier month: that month, every day dimmed, the choice still shown.
    Field t("Asia/Ho_Chi_Minh", local("Asia/Ho_Chi_Minh", 2026, 2, 10, 9), local("Asia/Ho_Chi_Minh", 2025, 12, 24, 9));
    QVERIFY(t.open());
    QCOMPARE(t.find(QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("tháng 12 năm 2025"));
    QQuickItem *chosen = t.find(QStringLiteral("day24"));
    QVERIFY(!chosen->isEnabled());
    QVERIFY(chosen->property("selected").toBool());
    QQuickItem *previous = t.find(QStringLiteral("previousMonth"));
    QQuickItem *next = t.find(QStringLiteral("nextMonth"));
    // The month shown is already earlier than the current one, so there is no going further back.
    QVERIFY(!previous->isEnabled());
    QCOMPARE(previous->opacity(), 0.35);
    // Two steps forward, December to January to February, reach the month of now, where the back
    // arrow is still disabled.
    t.click(next);
    t.click(next);
    QCOMPARE(t.find(QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("tháng 2 năm 2026"));
    QVERIFY(!previous->isEnabled());
    QVERIFY(t.find(QStringLiteral("day10"))->property("today").toBool());
    t.click(next);
    QVERIFY(previous->isEnabled());
    t.click(previous);
    // The first click returns from March to February, which disables the arrow; this second one
    // must have no effect.
    t.click(previous);
    QCOMPARE(t.find(QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("tháng 2 năm 2026"));

    // Closed by a press outside, it opens again on the chosen month.
    QTest::mouseClick(&t.f.window(), Qt::LeftButton, {}, QPoint(590, 590));
    QVERIFY(!t.isOpen());
    // Without this wait, the next open() could see the old popover still reporting opened and
    // return too early.
    QTRY_VERIFY(!t.popoverOpened());
    QVERIFY(t.open());
    QCOMPARE(t.find(QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("tháng 12 năm 2025"));
}

void TestDateField::weekOrderFollowsTheLanguage()
{
    // February 2026 begins on a Sunday: no blank with Sunday first, six with Monday first.
    for (const auto &[language, firstX] : {std::pair{QStringLiteral("en"), 0}, std::pair{QStringLiteral("vi"), 6}}) {
        Field t("Asia/Ho_Chi_Minh", local("Asia/Ho_Chi_Minh", 2026, 2, 1, 9), local("Asia/Ho_Chi_Minh", 2026, 2, 3), language);
        QVERIFY(t.open());
        QQuickItem *first = t.find(QStringLiteral("day1"));
        QQuickItem *eighth = t.find(QStringLiteral("day8"));
        QVERIFY(first && eighth);
        // A cell is 34 wide with a gap of 2, so columns start every 36 pixels: day 1 is expected
        // at x = 0 for English and at 6 * 36 = 216 for Vietnamese.
        const qreal column = 34 + 2;
        // Measured from the grandparent of day 8's cell, so that the popover's own position in the
        // window does not enter into x.
        const qreal x = first->mapToItem(eighth->parentItem()->parentItem(), QPointF()).x();
        QCOMPARE(x, firstX * column);
        // A week later: the same column, one row down.
        QCOMPARE(eighth->mapToScene(QPointF()).x(), first->mapToScene(QPointF()).x());
        QCOMPARE(eighth->mapToScene(QPointF()).y() - first->mapToScene(QPointF()).y(), 34.0 + 4);
    }
}

// The test class is declared in a .cpp file, so its generated moc code has to be included here for
// the slots to be found.
QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"

void TestDateField::speaksTheApplicationsLanguage_data()
{
    QTest::addColumn<QString>("interfaceLocale");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstWeekday");
    QTest::addColumn<QString>("face");
    // The application's language on a desktop of the other one: nothing of the desktop's
    // language shows, only its region.
    QTest::newRow("English on a Vietnamese desktop") << "en_VN" << "March 2026" << "S" << "Mar 5, 2026";
    QTest::newRow("Vietnamese on an American desktop") << "vi_US" << "tháng 3 năm 2026" << "T2" << "5 thg 3, 2026";
}

void TestDateField::speaksTheApplicationsLanguage()
{
    QFETCH(QString, interfaceLocale);
    QFETCH(QString, title);
    QFETCH(QString, firstWeekday);
    QFETCH(QString, face);
    // The interface locale is shared state. The old value is captured before the change and put
    // back when the function exits, including the early return of a failing QCOMPARE.
    const auto restore = qScopeGuard([before = DateText::interfaceLocale()] { DateText::setInterfaceLocale(before); });
    DateText::setInterfaceLocale(interfaceLocale);
    ManualClock clock(local("Asia/Ho_Chi_Minh", 2026, 3, 1, 9));
    // Neither language nor region is set on this model, so what it shows has to come from the
    // interface locale set above.
    CalendarModel model(clock);
    model.setTimeZone(QStringLiteral("Asia/Ho_Chi_Minh"));
    model.setDate(local("Asia/Ho_Chi_Minh", 2026, 3, 5, 12));
    // Brings the calendar to the month of the date just set, which title() then names.
    model.showMonthOfDate();
    QCOMPARE(model.title(), title);
    QCOMPARE(model.weekdays().value(0), firstWeekday);
    QCOMPARE(model.dateText(), face);
}
