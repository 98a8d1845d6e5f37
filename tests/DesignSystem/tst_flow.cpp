/*
 * Checks how a wrapping row of items is laid out. A data table feeds sizes, a width limit and a
 * spacing to the static arrange() and compares positions and total size. Two further tests build
 * the item in QML and change its width and children, waiting for the new layout before reading
 * positions.
 */
#include "DesignFixture.h"
#include "DesignSystem/CYFlow.h"

#include <QTest>

#include <limits>

// The wrapping arrangement of CYFlow, as a table on the pure function, and the item that
// applies it.
namespace {
// Stands for "no width limit": no finite line can exceed it, so nothing wraps.
constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();
}

class TestFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrange_data();
    void arrange();
    void itemPlacesItsChildren();
    void repeatedChildrenAndEmptyHelpersTakeNoPlace();
};

void TestFlow::arrange_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<qreal>("maxWidth");
    QTest::addColumn<qreal>("spacing");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::addColumn<QSizeF>("size");

    const QSizeF chip(60, 30);
    // Two chips take 60 + 8 + 60 = 128; a third would need 196, more than 150. The second line
    // starts at 30 + 8 = 38, and the total height is 38 + 30 = 68.
    QTest::newRow("three chips in 150: two, then one") << QList<QSizeF>{chip, chip, chip} << qreal(150) << qreal(8)
                                                       << QList<QPointF>{{0, 0}, {68, 0}, {0, 38}} << QSizeF(128, 68);
    QTest::newRow("exactly full line fits") << QList<QSizeF>{chip, chip} << qreal(128) << qreal(8)
                                            << QList<QPointF>{{0, 0}, {68, 0}} << QSizeF(128, 30);
    QTest::newRow("one pixel short wraps") << QList<QSizeF>{chip, chip} << qreal(127) << qreal(8)
                                           << QList<QPointF>{{0, 0}, {0, 38}} << QSizeF(60, 68);
    // Wrapping cannot help a child wider than the limit, so it keeps its line and the reported
    // width, 300, exceeds maxWidth.
    QTest::newRow("oversized child stays first, unshrunk") << QList<QSizeF>{{300, 20}, chip} << qreal(150) << qreal(8)
                                                           << QList<QPointF>{{0, 0}, {0, 28}} << QSizeF(300, 58);
    // Line tops are 0, then 30 + 6 = 36, then 36 + 20 + 6 = 62, which makes the height 62 + 30 =
    // 92.
    QTest::newRow("oversized child after another wraps") << QList<QSizeF>{chip, {300, 20}, chip} << qreal(150) << qreal(6)
                                                         << QList<QPointF>{{0, 0}, {0, 36}, {0, 62}} << QSizeF(300, 92);
    QTest::newRow("no width: one line") << QList<QSizeF>{chip, chip, chip, chip} << unbounded << qreal(8)
                                        << QList<QPointF>{{0, 0}, {68, 0}, {136, 0}, {204, 0}} << QSizeF(264, 30);
    // The next line clears the tallest child: 50 + 10 = 60, not 20 + 10.
    QTest::newRow("line height is the tallest, tops aligned")
        << QList<QSizeF>{{40, 20}, {40, 50}, {40, 10}} << qreal(100) << qreal(10)
        << QList<QPointF>{{0, 0}, {50, 0}, {0, 60}} << QSizeF(90, 70);
    QTest::newRow("widest line wins") << QList<QSizeF>{{50, 10}, {90, 10}, {20, 10}} << qreal(100) << qreal(5)
                                      << QList<QPointF>{{0, 0}, {0, 15}, {0, 30}} << QSizeF(90, 40);
    // With no lines there is no spacing to count either, so the size must not turn negative.
    QTest::newRow("no children") << QList<QSizeF>{} << qreal(150) << qreal(8) << QList<QPointF>{} << QSizeF(0, 0);
    // Zero is a real limit, unlike unbounded: each chip gets a line of its own.
    QTest::newRow("zero width offered") << QList<QSizeF>{chip, chip} << qreal(0) << qreal(8)
                                        << QList<QPointF>{{0, 0}, {0, 38}} << QSizeF(60, 68);
}

void TestFlow::arrange()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(qreal, maxWidth);
    QFETCH(qreal, spacing);
    QFETCH(QList<QPointF>, positions);
    QFETCH(QSizeF, size);
    const CYFlow::Arrangement result = CYFlow::arrange(sizes, maxWidth, spacing);
    QCOMPARE(result.positions, positions);
    QCOMPARE(result.size, size);
}

void TestFlow::itemPlacesItsChildren()
{
    DesignFixture f;
    QQuickItem *flow = f.create(QStringLiteral(R"(
        CYFlow {
            spacing: 8
            Rectangle { width: 60; height: 30 }
            Rectangle { width: 60; height: 30; visible: false }
            Rectangle { width: 60; height: 30 }
            Rectangle { width: 60; height: 30 }
        })"));
    QVERIFY2(flow, qPrintable(f.warnings().join(u'\n')));
    // Indexes follow the order of declaration and include the hidden child, which is at 1.
    const QList<QQuickItem *> chips = flow->childItems();
    // No width of its own: one line, the hidden child left out.
    QTRY_COMPARE(flow->implicitWidth(), 196.0);
    QCOMPARE(flow->size(), QSizeF(196, 30));
    QCOMPARE(chips.at(3)->position(), QPointF(136, 0));

    flow->setWidth(150);
    QTRY_COMPARE(flow->implicitHeight(), 68.0);
    QCOMPARE(chips.at(0)->position(), QPointF(0, 0));
    QCOMPARE(chips.at(2)->position(), QPointF(68, 0));
    QCOMPARE(chips.at(3)->position(), QPointF(0, 38));
    // The implicit width stays that of a single line even after wrapping at 150; it does not
    // shrink to the 128 in use.
    QCOMPARE(flow->implicitWidth(), 196.0);

    // A child that grows or shows moves the others.
    chips.at(1)->setVisible(true);
    // The newly shown chip takes the second place, at x = 68, and pushes this one to the next
    // line.
    QTRY_COMPARE(chips.at(2)->position(), QPointF(0, 38));
    // Wider than the flow's 150, so it fills the first line alone and must keep its size.
    chips.at(0)->setWidth(160);
    QTRY_COMPARE(chips.at(1)->position(), QPointF(0, 38));
    QCOMPARE(chips.at(0)->size(), QSizeF(160, 30));
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

void TestFlow::repeatedChildrenAndEmptyHelpersTakeNoPlace()
{
    // Chips made by a Repeater, beside an empty Loader: neither helper item has a size, and
    // neither may add a place, a spacing or a line.
    DesignFixture f;
    QQuickItem *flow = f.create(QStringLiteral(R"(
        CYFlow {
            spacing: 8
            Repeater {
                model: 3
                Rectangle { width: 60; height: 30 }
            }
            Loader {}
        })"));
    QVERIFY2(flow, qPrintable(f.warnings().join(u'\n')));
    // One extra spacing for a helper item would already make this 204.
    QTRY_COMPARE(flow->implicitWidth(), 196.0);
    QCOMPARE(flow->implicitHeight(), 30.0);
    flow->setWidth(128);
    QTRY_COMPARE(flow->implicitHeight(), 68.0);
    // Room for two chips and one more spacing, where an item without size could slip in; the third
    // chip still needs 196.
    flow->setWidth(136);
    QTRY_COMPARE(flow->implicitHeight(), 68.0);
    // Exactly enough for three chips, so any spacing added for a helper would force a second line.
    flow->setWidth(196);
    QTRY_COMPARE(flow->implicitHeight(), 30.0);
    QCOMPARE(flow->implicitWidth(), 196.0);
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

QTEST_MAIN(TestFlow)
#include "tst_flow.moc"
