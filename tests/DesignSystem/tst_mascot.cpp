#include "Core/AppLanguage.h"
#include "DesignFixture.h"
#include "DesignSystem/BeChot.h"
#include "DesignSystem/CYColor.h"

#include <QJsonValue>
#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

using Mood = BeChot::Mood;

QColor token(CYColor::Token t) { return CYColor::value(t, false); }

// Whether `actual` is `expected` within a small distance per channel (antialiasing and the
// cheeks' opacity blend colours a little).
bool near(const QColor &actual, const QColor &expected, int tolerance = 12)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describe(const QColor &c) { return c.name(QColor::HexArgb); }

// How many pixels of the top-left `area` of what the window shows differ from `expected`
// (the software renderer antialiases a little differently from QPainter).
int differingPixels(const QImage &shown, const QImage &expected, const QSize &area)
{
    const QImage picture = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            differing += !near(picture.pixelColor(x, y), expected.pixelColor(x, y), 24);
    return differing;
}

} // namespace

class TestMascot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moodRawValues_data();
    void moodRawValues();
    void decodingOnlyAcceptsTheFourTexts();
    void shackleFollowsTheMoodUnlessGiven();
    void probes_data();
    void probes();
    void openShackleShortensOnlyTheRightLeg();
    void bandColourChangesOnlyTheBand();
    void smallSizesKeepTwoPixelLines();
    void itemDrawsTheSameAsTheImage();
    void itemOfAnotherShapeDrawsItsSquareCentred();
    void qmlMoodsAreTheCanvasMoods();
    void accessibleLabelFollowsMoodAndLanguage();
};

void TestMascot::moodRawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("mood"); // -1: no mood
    QTest::newRow("happy") << "happy" << int(Mood::Happy);
    QTest::newRow("sleepy") << "sleepy" << int(Mood::Sleepy);
    QTest::newRow("worried") << "worried" << int(Mood::Worried);
    QTest::newRow("proud") << "proud" << int(Mood::Proud);
    QTest::newRow("capitalised") << "Happy" << -1;
    QTest::newRow("upper case") << "WORRIED" << -1;
    QTest::newRow("padded") << " proud" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("other") << "angry" << -1;
}

void TestMascot::moodRawValues()
{
    QFETCH(QString, raw);
    QFETCH(int, mood);
    const std::optional<Mood> parsed = BeChot::moodFromRawValue(raw);
    const Result<Mood> decoded = BeChot::decodeMood(QJsonValue(raw));
    if (mood < 0) {
        QVERIFY(!parsed);
        QVERIFY(!decoded.ok());
        return;
    }
    QCOMPARE(int(*parsed), mood);
    QVERIFY(decoded.ok());
    QCOMPARE(int(*decoded), mood);
    QCOMPARE(BeChot::rawValue(*parsed), raw);
    QCOMPARE(BeChot::encodeMood(*parsed), QJsonValue(raw));
}

void TestMascot::decodingOnlyAcceptsTheFourTexts()
{
    QVERIFY(!BeChot::decodeMood(QJsonValue(0)).ok());
    QVERIFY(!BeChot::decodeMood(QJsonValue()).ok());
    QVERIFY(!BeChot::decodeMood(QJsonValue(QJsonValue::Undefined)).ok());
    QVERIFY(!BeChot::decodeMood(QJsonValue(true)).ok());
}

void TestMascot::shackleFollowsTheMoodUnlessGiven()
{
    BeChot item;
    QSignalSpy open(&item, &BeChot::shackleOpenChanged);
    item.setMood(Mood::Happy);
    QVERIFY(item.shackleOpen());
    item.setMood(Mood::Worried);
    QVERIFY(!item.shackleOpen());
    QCOMPARE(open.count(), 1);
    item.setShackleOpen(true); // worried under an open shackle
    QVERIFY(item.shackleOpen());
    item.setMood(Mood::Sleepy);
    QVERIFY(item.shackleOpen());
    QCOMPARE(open.count(), 2);
    item.resetShackleOpen();
    QVERIFY(!item.shackleOpen());
    QCOMPARE(open.count(), 3);
    item.setShackleOpen(false); // the same as the mood's choice: nothing drawn changes
    QCOMPARE(open.count(), 3);
}

// Points of a 160 pixel drawing whose colour tells a recipe apart: each row says which colour
// must (or must not) be at a point, in fractions of the side.
void TestMascot::probes_data()
{
    QTest::addColumn<int>("mood");
    QTest::addColumn<QVariant>("shackleOpen"); // invalid: the mood decides
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<bool>("equal");

    const QColor ink = token(CYColor::Token::MascotInk);
    const QColor white = token(CYColor::Token::MascotWhite);
    const QColor mint = token(CYColor::Token::MascotMint);
    QColor cheek = token(CYColor::Token::MascotPink); // 85 % over the white body
    cheek = QColor::fromRgbF(cheek.redF() * 0.85 + 0.15, cheek.greenF() * 0.85 + 0.15, cheek.blueF() * 0.85 + 0.15);
    const QColor tongue(255, 122, 138);
    const QVariant none;

    for (const Mood mood : {Mood::Happy, Mood::Sleepy, Mood::Proud}) {
        const QByteArray name = BeChot::rawValue(mood).toLatin1();
        QTest::newRow(name + " has cheeks") << int(mood) << none << QPointF(0.19, 0.7) << cheek << true;
        QTest::newRow(name + " has no brows") << int(mood) << none << QPointF(0.32, 0.48) << white << true;
    }
    QTest::newRow("worried has no cheeks") << int(Mood::Worried) << none << QPointF(0.19, 0.7) << white << true;
    QTest::newRow("worried has brows") << int(Mood::Worried) << none << QPointF(0.32, 0.48) << ink << true;

    // The band in mint on both sides of the ink core at the top of the arc.
    QTest::newRow("band") << int(Mood::Sleepy) << none << QPointF(0.5, 0.08 - 0.045) << mint << true;
    QTest::newRow("core") << int(Mood::Sleepy) << none << QPointF(0.5, 0.08) << ink << true;

    // Open eyes with a highlight; closed eyes leave the eye's centre white below the lid line.
    QTest::newRow("happy's eye") << int(Mood::Happy) << none << QPointF(0.34, 0.62) << ink << true;
    QTest::newRow("happy's highlight") << int(Mood::Happy) << none << QPointF(0.34 + 0.0165, 0.6 - 0.03) << white << true;
    QTest::newRow("sleepy's lid sags") << int(Mood::Sleepy) << none << QPointF(0.34, 0.625) << ink << true;
    QTest::newRow("sleepy's eye is shut") << int(Mood::Sleepy) << none << QPointF(0.34, 0.57) << white << true;
    QTest::newRow("proud's lid arches") << int(Mood::Proud) << none << QPointF(0.34, 0.565) << ink << true;
    QTest::newRow("proud's eye is shut") << int(Mood::Proud) << none << QPointF(0.34, 0.63) << white << true;

    // The tongue inside the open smile; the small mouths leave that place white.
    QTest::newRow("happy's tongue") << int(Mood::Happy) << none << QPointF(0.5, 0.715 + 0.053) << tongue << true;
    QTest::newRow("proud's tongue") << int(Mood::Proud) << none << QPointF(0.5, 0.715 + 0.053) << tongue << true;
    QTest::newRow("sleepy has no open mouth") << int(Mood::Sleepy) << none << QPointF(0.5, 0.715 + 0.053) << white << true;
    QTest::newRow("worried frowns") << int(Mood::Worried) << none << QPointF(0.5, 0.715) << ink << true;
}

void TestMascot::probes()
{
    QFETCH(int, mood);
    QFETCH(QVariant, shackleOpen);
    QFETCH(QPointF, at);
    QFETCH(QColor, expected);
    QFETCH(bool, equal);

    BeChot::Look look{Mood(mood), std::nullopt, QColor()};
    if (shackleOpen.isValid())
        look.shackleOpen = shackleOpen.toBool();
    const QImage image = BeChot::image(look, QSize(160, 160));
    const QColor actual = image.pixelColor(qRound(at.x() * 160), qRound(at.y() * 160));
    QVERIFY2(near(actual, expected) == equal,
             qPrintable(QStringLiteral("%1 at (%2, %3)").arg(describe(actual)).arg(at.x()).arg(at.y())));
}

void TestMascot::openShackleShortensOnlyTheRightLeg()
{
    // The open right leg ends at 0.30 instead of 0.42; its round cap reaches down to the body's
    // outline, so the two drawings differ only at the end of that leg, whatever the mood.
    for (const Mood mood : {Mood::Happy, Mood::Sleepy, Mood::Worried, Mood::Proud}) {
        const QImage open = BeChot::image({mood, true, QColor()}, QSize(160, 160));
        const QImage closed = BeChot::image({mood, false, QColor()}, QSize(160, 160));
        QRect differing;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                if (open.pixel(x, y) != closed.pixel(x, y))
                    differing |= QRect(x, y, 1, 1);
        QVERIFY(!differing.isEmpty());
        const QRectF legEnd(0.7 * 160 - 12, 0.30 * 160, 24, 0.04 * 160);
        QVERIFY2(legEnd.contains(differing), qPrintable(QStringLiteral("%1,%2 %3×%4").arg(differing.x()).arg(differing.y())
                                                            .arg(differing.width()).arg(differing.height())));
    }
    // And the mood's own choice is what an unset shackle draws.
    QCOMPARE(BeChot::image({Mood::Happy, std::nullopt, QColor()}, QSize(160, 160)),
             BeChot::image({Mood::Happy, true, QColor()}, QSize(160, 160)));
    QCOMPARE(BeChot::image({Mood::Worried, std::nullopt, QColor()}, QSize(160, 160)),
             BeChot::image({Mood::Worried, false, QColor()}, QSize(160, 160)));
}

void TestMascot::bandColourChangesOnlyTheBand()
{
    const QColor sky(26, 50, 71);
    const QImage image = BeChot::image({Mood::Happy, std::nullopt, sky}, QSize(160, 160));
    QVERIFY(near(image.pixelColor(80, qRound(160 * 0.035)), sky));
    QVERIFY(near(image.pixelColor(80, qRound(160 * 0.08)), token(CYColor::Token::MascotInk)));
    // Nothing else takes the colour: the body is still white with an ink outline.
    QVERIFY(near(image.pixelColor(80, 100), token(CYColor::Token::MascotWhite)));
    // The transparent background stays transparent.
    QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
}

void TestMascot::smallSizesKeepTwoPixelLines()
{
    // At 24 pixels 5 % would be 1.2: the line unit stays 2. Across the body's left outline,
    // halfway down the body where it runs upright, the ink is 2 pixels (8 at 4× scale) wide.
    const int scale = 4;
    const QImage small = BeChot::image({Mood::Worried, std::nullopt, QColor()}, QSize(24, 24), scale);
    const qreal middle = 0.34 * 24 + (0.64 * 24 - 2) / 2;
    int inkPixels = 0;
    for (int x = 0; x < 0.2 * 24 * scale; ++x)
        inkPixels += near(small.pixelColor(x, qRound(middle * scale)), token(CYColor::Token::MascotInk), 40);
    QVERIFY2(inkPixels >= 7 && inkPixels <= 9, qPrintable(QString::number(inkPixels)));
}

void TestMascot::itemDrawsTheSameAsTheImage()
{
    DesignFixture f;
    QQuickItem *item = f.create(QStringLiteral("BeChot { mood: BeChot.Worried; size: 160; shackleOpen: true }"));
    QVERIFY2(item, qPrintable(f.warnings().join(u'\n')));
    QCOMPARE(item->width(), 160.0);
    QCOMPARE(item->height(), 160.0);
    auto *canvas = qobject_cast<BeChot *>(item);
    QVERIFY(canvas);
    QCOMPARE(canvas->mood(), Mood::Worried);
    QVERIFY(canvas->shackleOpen());
    item->setProperty("shackleOpen", QVariant()); // back to the mood's choice
    QVERIFY(!canvas->shackleOpen());

    QImage expected(f.window().size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        BeChot::draw(painter, QSizeF(160, 160), canvas->look());
    }
    QTRY_VERIFY(!f.grab().isNull());
    const int differing = differingPixels(f.grab(), expected, QSize(160, 160));
    QVERIFY2(differing < 40, qPrintable(QString::number(differing)));
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

void TestMascot::itemOfAnotherShapeDrawsItsSquareCentred()
{
    // A layout or an anchor may give the item another shape: the character stays `size`
    // square, centred, never stretched.
    DesignFixture f;
    QQuickItem *item = f.create(QStringLiteral("BeChot { mood: BeChot.Happy; size: 60; width: 160; height: 100 }"));
    QVERIFY2(item, qPrintable(f.warnings().join(u'\n')));
    auto *canvas = qobject_cast<BeChot *>(item);
    QVERIFY(canvas);

    QImage expected(f.window().size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.translate(50, 20);
        BeChot::draw(painter, QSizeF(60, 60), canvas->look());
    }
    QTRY_VERIFY(!f.grab().isNull());
    const int differing = differingPixels(f.grab(), expected, QSize(160, 100));
    QVERIFY2(differing < 40, qPrintable(QString::number(differing)));
}

void TestMascot::qmlMoodsAreTheCanvasMoods()
{
    DesignFixture f;
    QQuickItem *item = f.create(QStringLiteral(
        "BeChot { readonly property var moods: [BeChot.Happy, BeChot.Sleepy, BeChot.Worried, BeChot.Proud] }"));
    QVERIFY2(item, qPrintable(f.warnings().join(u'\n')));
    const QVariantList moods = item->property("moods").toList();
    const QMetaEnum canvas = QMetaEnum::fromType<Mood>();
    QCOMPARE(moods.size(), canvas.keyCount());
    for (int i = 0; i < canvas.keyCount(); ++i)
        QCOMPARE(moods.at(i).toInt(), canvas.value(i));
}

void TestMascot::accessibleLabelFollowsMoodAndLanguage()
{
    DesignFixture f;
    f.language().activate(QStringLiteral("vi"));
    QQuickItem *item = f.create(QStringLiteral("BeChot { mood: BeChot.Sleepy; readonly property string label: Accessible.name }"));
    QVERIFY2(item, qPrintable(f.warnings().join(u'\n')));
    QCOMPARE(item->property("label").toString(), QStringLiteral("Bé Chốt đang ngủ"));
    item->setProperty("mood", int(Mood::Proud));
    QCOMPARE(item->property("label").toString(), QStringLiteral("Bé Chốt tự hào"));
    f.language().activate(QStringLiteral("en"));
    QCOMPARE(item->property("label").toString(), QStringLiteral("Bé Chốt is proud"));
}

QTEST_MAIN(TestMascot)
#include "tst_mascot.moc"
