/*
 * Checks what a Toaster shows, when a toast ends and which icons count as danger. Two tests hand
 * it a FakeOneShotTimer and move time by hand, so the last millisecond of a lifetime can be
 * checked without waiting. Another gives only a lifetime and lets real time pass on the event
 * loop. The icon table goes through both the static rule and a toast that is shown.
 */
#include "Core/Toaster.h"

#include "Platform/Timer/FakeOneShotTimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestToaster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAndHidesAfterItsLifetime();
    void newerToastReplacesAndKeepsItsOwnTimer();
    void hidesOnItsOwnTimer();
    void dangerIcons_data();
    void dangerIcons();
};

void TestToaster::showsAndHidesAfterItsLifetime()
{
    // Ownership goes to the toaster with the unique_ptr; the raw pointer is kept to advance the
    // time and must not be used after the toaster is gone.
    auto *timer = new FakeOneShotTimer;
    Toaster toaster(std::unique_ptr<OneShotTimer>(timer), 200ms);
    QSignalSpy spy(&toaster, &Toaster::currentChanged);
    QVERIFY(!toaster.isShowing());
    toaster.show(QStringLiteral("Đã chép"), QStringLiteral("doc.on.doc"));
    QVERIFY(toaster.isShowing());
    QCOMPARE(toaster.current().text, QStringLiteral("Đã chép"));
    QCOMPARE(toaster.current().icon, QStringLiteral("doc.on.doc"));
    timer->advance(199ms);
    QVERIFY(toaster.isShowing());
    timer->advance(1ms);
    QVERIFY(!toaster.isShowing());
    // One change for showing and one for hiding.
    QCOMPARE(spy.count(), 2);
}

void TestToaster::newerToastReplacesAndKeepsItsOwnTimer()
{
    // The second toast, 1 s after the first, replaces it at once and disappears a lifetime
    // after its own call, not after the first one's.
    auto *timer = new FakeOneShotTimer;
    Toaster toaster(std::unique_ptr<OneShotTimer>(timer), Toaster::defaultLifetime);
    toaster.show(QStringLiteral("first"), QStringLiteral("lock.fill"));
    const QUuid first = toaster.current().id;
    timer->advance(1000ms);
    toaster.show(QStringLiteral("second"), QStringLiteral("xmark.octagon.fill"));
    QCOMPARE(toaster.current().text, QStringLiteral("second"));
    QVERIFY(toaster.current().id != first);

    // Past the first toast's lifetime, the second is still there.
    timer->advance(Toaster::defaultLifetime - 1000ms);
    QCOMPARE(toaster.current().text, QStringLiteral("second"));
    // With L as the default lifetime, the second toast began at 1000 ms and the clock now stands
    // at L. This step goes to L + 999 ms, and the next one to L + 1000 ms, where the toast ends.
    timer->advance(1000ms - 1ms);
    QVERIFY(toaster.isShowing());
    timer->advance(1ms);
    QVERIFY(!toaster.isShowing());
}

// The application's toaster counts on a timer of its own.
void TestToaster::hidesOnItsOwnTimer()
{
    Toaster toaster(50ms);
    toaster.show(QStringLiteral("Đã chép"), QStringLiteral("doc.on.doc"));
    QVERIFY(toaster.isShowing());
    // Ten seconds is only the bound: the check ends as soon as the toast is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!toaster.isShowing(), 10000);
}

void TestToaster::dangerIcons_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("danger");
    QTest::newRow("xmark.octagon.fill") << "xmark.octagon.fill" << true;
    QTest::newRow("person.2.slash") << "person.2.slash" << true;
    QTest::newRow("exclamationmark.triangle") << "exclamationmark.triangle" << true;
    QTest::newRow("lock.fill") << "lock.fill" << false;
    QTest::newRow("doc.on.doc") << "doc.on.doc" << false;
    QTest::newRow("case-sensitive") << "XMARK" << false;
}

void TestToaster::dangerIcons()
{
    QFETCH(QString, icon);
    QFETCH(bool, danger);
    QCOMPARE(Toaster::isDangerIcon(icon), danger);
    Toaster toaster;
    toaster.show(QStringLiteral("x"), icon);
    QCOMPARE(toaster.current().isDanger(), danger);
}

QTEST_GUILESS_MAIN(TestToaster)
#include "tst_toaster.moc"
