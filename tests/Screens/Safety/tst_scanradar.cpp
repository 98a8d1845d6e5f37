#include "Screens/Safety/ScanRadar.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

const QColor mint(79, 209, 165);
const QColor danger(255, 107, 107);
const QColor softFill(220, 237, 231);

RadarFrame frame(bool scanning, bool alert, double progress, double t = 0)
{
    RadarFrame f;
    f.t = t;
    f.progress = progress;
    f.size = 118;
    f.scanning = scanning;
    f.alert = alert;
    f.mint = mint;
    f.danger = danger;
    f.softFill = softFill;
    return f;
}

QImage render(const RadarFrame &f)
{
    QImage image(118, 118, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RadarPainter radar;
    radar.paint(painter, f);
    return image;
}

// The colour at a point, back from premultiplied alpha.
QColor at(const QImage &image, double x, double y) { return image.pixelColor(int(std::lround(x)), int(std::lround(y))); }

// The most opaque colour within a pixel of a point: a thin antialiased line covers a pixel
// beside the exact one as often as the one itself.
QColor near(const QImage &image, QPointF p)
{
    QColor best(Qt::transparent);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = at(image, p.x() + dx, p.y() + dy);
            if (c.alpha() > best.alpha())
                best = c;
        }
    }
    return best;
}

// A point at `radius` from the centre, `degrees` clockwise from the right.
QPointF polar(double radius, double degrees)
{
    const double a = degrees * M_PI / 180;
    return {59 + radius * std::cos(a), 59 + radius * std::sin(a)};
}

bool reddish(const QColor &c) { return c.alpha() > 0 && c.red() > c.green() + 40; }
bool greenish(const QColor &c) { return c.alpha() > 0 && c.green() > c.red() + 40; }

} // namespace

class TestScanRadar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layers()
    {
        QCOMPARE(RadarLayers::sweepAngle(0.9), 180.0);
        QCOMPARE(RadarLayers::sweepAngle(1.8), 0.0);
        QCOMPARE(RadarLayers::sweepAngle(2.7), 180.0);

        const RadarLayers::Pulse first = RadarLayers::pulse(0, 0.9);
        QCOMPARE(first.phase, 0.5);
        QCOMPARE(first.opacity, 0.25);
        QCOMPARE(first.scale, 0.67);
        const RadarLayers::Pulse second = RadarLayers::pulse(1, 0.9);
        QCOMPARE(second.phase, 0.0);
        QCOMPARE(second.opacity, 0.5);
        QCOMPARE(second.scale, 0.42);

        // k = 2.5: the third position, half faded.
        for (int i = 0; i < 4; ++i) {
            const RadarLayers::Blip blip = RadarLayers::blip(i, 3.0, 118);
            QCOMPARE(blip.angle, 2 * 0.9 + i * 1.7);
            QCOMPARE(blip.opacity, 0.5);
            QVERIFY(qFuzzyCompare(blip.radius, ((i % 3) * 0.06 + 0.22) * 118));
            QVERIFY(qFuzzyCompare(blip.offset.x(), blip.radius * std::cos(blip.angle)));
        }
        // Just before the jump the blips have almost faded; at it they stand anew.
        QVERIFY(RadarLayers::blip(0, 3.5999, 118).opacity < 0.01);
        QCOMPARE(RadarLayers::blip(0, 3.6, 118).angle, 3 * 0.9);

        QCOMPARE(RadarLayers::ringScale(3), 3 / 3.4);
        QCOMPARE(RadarLayers::arcEnd(0), 0.001);
        QCOMPARE(RadarLayers::arcEnd(0.5), 0.5);
        QCOMPARE(RadarLayers::tint(false, true, mint, danger), danger);
        QCOMPARE(RadarLayers::tint(true, true, mint, danger), mint);
        QCOMPARE(RadarLayers::tint(false, false, mint, danger), mint);
    }

    // At rest with an alert the rings and the arc are danger; while scanning they stay mint.
    void restingAlertIsDanger()
    {
        const double ring2 = 59 * RadarLayers::ringScale(2);
        QVERIFY(reddish(near(render(frame(false, true, 1)), polar(ring2, 45))));
        QVERIFY(reddish(near(render(frame(false, true, 1)), polar(56.64, 90))));
        QVERIFY(greenish(near(render(frame(false, false, 1)), polar(ring2, 45))));
        const QImage scanning = render(frame(true, true, 1, 0.45));
        QVERIFY(greenish(near(scanning, polar(56.64, 90))));
        QVERIFY(!reddish(near(scanning, polar(ring2, 45))));
    }

    // Progress 0 is a dot at the top; 1 a full ring over the track.
    void arc()
    {
        const QImage empty = render(frame(false, false, 0));
        QVERIFY(greenish(at(empty, 59, 59 - 56.64)));
        const QColor side = at(empty, 59 + 56.64, 59);
        QCOMPARE(side.rgb(), softFill.rgb());
        const QImage full = render(frame(false, false, 1));
        for (double degrees : {-90.0, 0.0, 90.0, 180.0})
            QVERIFY2(greenish(at(full, polar(56.64, degrees).x(), polar(56.64, degrees).y())), qPrintable(QString::number(degrees)));
        const QImage half = render(frame(false, false, 0.5));
        QVERIFY(greenish(at(half, polar(56.64, 0).x(), polar(56.64, 0).y())));
        QCOMPARE(at(half, polar(56.64, 180).x(), polar(56.64, 180).y()).rgb(), softFill.rgb());
    }

    // The sweep's bright edge leads its clockwise turn: just behind it (counter-clockwise)
    // the light is strongest, just ahead of it there is none.
    void sweepLeadsWithItsBrightEdge()
    {
        // t = 0.45 s: the edge has turned 90° clockwise, to the bottom.
        const QImage image = render(frame(true, false, 0, 0.45));
        // Between the inner disc (29.5) and the outer ring, away from the pulses and blips.
        const QColor behind = at(image, polar(40, 80).x(), polar(40, 80).y());
        const QColor ahead = at(image, polar(40, 100).x(), polar(40, 100).y());
        QVERIFY2(behind.alpha() > ahead.alpha() + 60,
                 qPrintable(QStringLiteral("%1 %2").arg(behind.alpha()).arg(ahead.alpha())));
    }

    // The kept layers give the same picture as everything painted afresh.
    void cachedEqualsUncached()
    {
        for (const RadarFrame &f : {frame(true, false, 0.42, 12.3), frame(false, true, 1), frame(false, false, 0)}) {
            QImage fresh(118, 118, QImage::Format_ARGB32_Premultiplied);
            fresh.fill(Qt::transparent);
            QPainter painter(&fresh);
            RadarPainter::paintUncached(painter, f);
            painter.end();
            const QImage cached = render(f);
            int differing = 0;
            for (int y = 0; y < 118; ++y) {
                for (int x = 0; x < 118; ++x) {
                    const QColor a = fresh.pixelColor(x, y);
                    const QColor b = cached.pixelColor(x, y);
                    if (std::abs(a.alpha() - b.alpha()) > 24 || std::abs(a.green() - b.green()) > 24)
                        ++differing;
                }
            }
            // Only the resampled edges of the turned sweep may differ a little.
            QVERIFY2(differing < 118 * 118 / 100, qPrintable(QString::number(differing)));
        }
    }
};

QTEST_MAIN(TestScanRadar)
#include "tst_scanradar.moc"
