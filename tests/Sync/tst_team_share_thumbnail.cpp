// The picture of a team's share: the mascot on mint, 448 pixels square, as PNG.

#include "Sync/Share/TeamShareThumbnail.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

class TestTeamShareThumbnail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mascotOnMint()
    {
        const std::optional<QByteArray> png = teamShareThumbnail();
        QVERIFY(png);
        QVERIFY(png->startsWith("\x89PNG"));
        const QImage image = QImage::fromData(*png, "PNG");
        QCOMPARE(image.size(), QSize(448, 448));
        const QColor mint(79, 209, 165);
        // The padding is the background; the middle is the mascot.
        for (const QPoint corner : {QPoint(0, 0), QPoint(447, 0), QPoint(0, 447), QPoint(447, 447), QPoint(63, 224)})
            QCOMPARE(image.pixelColor(corner).rgb(), mint.rgb());
        int drawn = 0;
        for (int y = 64; y < 384; y += 8) {
            for (int x = 64; x < 384; x += 8)
                drawn += image.pixelColor(x, y).rgb() != mint.rgb();
        }
        QVERIFY2(drawn > 200, qPrintable(QString::number(drawn)));
    }
};

QTEST_MAIN(TestTeamShareThumbnail)
#include "tst_team_share_thumbnail.moc"
