#include "Toaster.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestToaster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAndHidesAfterItsLifetime();
    void newerToastReplacesAndKeepsItsOwnTimer();
    void dangerIcons_data();
    void dangerIcons();
};

void TestToaster::showsAndHidesAfterItsLifetime()
{
    Toaster toaster(200ms);
    QSignalSpy spy(&toaster, &Toaster::currentChanged);
    QVERIFY(!toaster.isShowing());
    toaster.show(QStringLiteral("Đã chép"), QStringLiteral("doc.on.doc"));
    QVERIFY(toaster.isShowing());
    QCOMPARE(toaster.current().text, QStringLiteral("Đã chép"));
    QCOMPARE(toaster.current().icon, QStringLiteral("doc.on.doc"));
    QTest::qWait(100);
    QVERIFY(toaster.isShowing());
    QTRY_VERIFY_WITH_TIMEOUT(!toaster.isShowing(), 2000);
    QCOMPARE(spy.count(), 2);
}

void TestToaster::newerToastReplacesAndKeepsItsOwnTimer()
{
    // The 2.4 s / 1 s case, scaled down: the second toast replaces the first at once and
    // disappears a lifetime after its own call, not after the first one's. The margins are
    // wide so a busy machine can't make the checks race the timers.
    constexpr int lifetime = 1500;
    Toaster toaster(std::chrono::milliseconds{lifetime});
    QElapsedTimer clock;
    clock.start();
    toaster.show(QStringLiteral("first"), QStringLiteral("lock.fill"));
    const QUuid first = toaster.current().id;
    QTest::qWait(600);
    const qint64 secondAt = clock.elapsed();
    toaster.show(QStringLiteral("second"), QStringLiteral("xmark.octagon.fill"));
    QCOMPARE(toaster.current().text, QStringLiteral("second"));
    QVERIFY(toaster.current().id != first);

    // Past the first toast's lifetime, the second is still there.
    while (clock.elapsed() < lifetime + 150)
        QTest::qWait(10);
    if (clock.elapsed() < secondAt + lifetime)
        QCOMPARE(toaster.current().text, QStringLiteral("second"));

    QTRY_VERIFY_WITH_TIMEOUT(!toaster.isShowing(), 5000);
    QVERIFY(clock.elapsed() >= secondAt + lifetime);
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
