/*
 * Runs the design system's QML components inside a DesignFixture and checks the properties and
 * pixels they produce. Tests create an item from a line of QML, change its text, theme or language
 * through the fixture, then read the same item again, so they check live bindings and not just
 * starting values. The plain-text test also compares rendered frames: a blue probe image, offered
 * as a file and through an image provider, shows up only if a text loads it. Each test builds its
 * own fixture, and several end by requiring that no QML warnings were collected.
 */
#include "Core/AppLanguage.h"
#include "DesignFixture.h"
#include "DesignSystem/CYColor.h"
#include "DesignSystem/CYStyles.h"

#include <QFontMetricsF>
#include <QImage>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shared by the PNG file, the provider's image and the pixel search, which compares exactly:
// drawing the probe in another shade would make showsProbe miss it.
const QColor probeColour(0, 0, 255);

// Records every image a text asks the engine for, and answers with a blue square.
class ProbeProvider final : public QQuickImageProvider {
public:
    explicit ProbeProvider(QStringList &requests)
        : QQuickImageProvider(QQuickImageProvider::Image)
        , m_requests(requests)
    {
    }
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        m_requests.append(id);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(probeColour);
        if (size)
            *size = image.size();
        return image;
    }

private:
    // A reference to the test's own list, so no image may be requested through this provider once
    // that list is gone.
    QStringList &m_requests;
};

// One matching pixel is enough. A frame without pixels gives false, the same answer as a frame
// without the probe.
bool showsProbe(const QImage &frame)
{
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixelColor(x, y) == probeColour)
                return true;
    return false;
}

} // namespace

class TestQmlComponents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textIsAlwaysPlain_data();
    void textIsAlwaysPlain();
    void textDefaults();
    void languageSwitchRetranslatesAtOnce();
    void fillsPlaceholders();
    void styleColoursFollowTheAppearance_data();
    void styleColoursFollowTheAppearance();
    void dangerPillTextIsFixed();
};

void TestQmlComponents::textIsAlwaysPlain_data()
{
    QTest::addColumn<QString>("source");
    // The %1 stands for the temporary directory, which exists only once the test runs; the
    // provider row has none and passes through unchanged.
    QTest::newRow("file") << QStringLiteral("file://%1/probe.png");
    QTest::newRow("image provider") << QStringLiteral("image://probe/x");
}

void TestQmlComponents::textIsAlwaysPlain()
{
    QFETCH(QString, source);
    QTemporaryDir dir;
    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(probeColour);
    QVERIFY(png.save(dir.filePath(QStringLiteral("probe.png"))));
    const QString markup = QStringLiteral("<b>x</b><img src=\"%1\">").arg(source.replace(QLatin1String("%1"), dir.path()));

    DesignFixture f;
    QStringList requests;
    // The engine takes ownership of the provider, so the test doesn't delete it.
    f.engine().addImageProvider(QStringLiteral("probe"), new ProbeProvider(requests));

    // What a Text left on its default format does with it: the probe shows in the first frame
    // drawn after the text was set. The image is loaded while that frame lays the text out
    // (a local file and an image provider are read there and then, not in the background), so
    // a frame drawn right after the plain text was set shows whatever it would have loaded.
    QQuickItem *rich = f.create(QStringLiteral("Text { }"));
    QVERIFY(rich);
    rich->setProperty("text", markup);
    QVERIFY(showsProbe(f.grab()));
    // The blue square must be out of the scene and its request out of the list, or the checks on
    // CYText below would see what the rich text left behind.
    delete rich;
    requests.clear();

    QQuickItem *text = f.create(QStringLiteral("CYText { }"));
    QVERIFY(text);
    text->setProperty("text", markup);
    QVERIFY(!showsProbe(f.grab()));
    // Tells something only in the image provider row; a local file never passes through
    // ProbeProvider, so there the frame is the evidence.
    QVERIFY(requests.isEmpty());
    QCOMPARE(text->property("text").toString(), markup);
    QCOMPARE(text->property("lineCount").toInt(), 1);
    // Exactly those characters: the width of the markup as plain text.
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    QCOMPARE(qRound(text->implicitWidth()), qRound(metrics.horizontalAdvance(markup)));
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

void TestQmlComponents::textDefaults()
{
    DesignFixture f;
    QQuickItem *text = f.create(QStringLiteral("CYText { text: \"Kho khoá\" }"));
    QVERIFY(text);
    const QFont font = text->property("font").value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Be Vietnam Pro"));
    QCOMPARE(font.pixelSize(), 15);
    QCOMPARE(font.weight(), QFont::Medium);
    QCOMPARE(text->property("color").value<QColor>().name(), QStringLiteral("#0e2a2b"));
    f.setTheme(QStringLiteral("dark"));
    QCOMPARE(text->property("color").value<QColor>().name(), QStringLiteral("#eaf4f1"));
}

void TestQmlComponents::languageSwitchRetranslatesAtOnce()
{
    DesignFixture f;
    f.language().activate(QStringLiteral("vi"));
    QQuickItem *text = f.create(QStringLiteral("CYText { text: qsTranslate(\"Rovudova\", \"Sáng\") }"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("Sáng"));
    // No event loop in between: the switch itself retranslates.
    f.language().activate(QStringLiteral("en"));
    // The Vietnamese text is the source string itself, so this English value is what proves that a
    // translation was looked up.
    QCOMPARE(text->property("text").toString(), QStringLiteral("Light"));
    f.language().activate(QStringLiteral("vi"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Sáng"));
}

void TestQmlComponents::fillsPlaceholders()
{
    DesignFixture f;
    QQuickItem *text = f.create(QStringLiteral(
        "CYText { property string name: \"%@ khoá\"; text: L10n.fill(\"Đã chép %@ · tự xoá sau %llds\", [name, 60]) }"));
    QVERIFY(text);
    // The name's own %@ must survive: filled-in values aren't scanned again for placeholders. %lld
    // takes the 60 and the s after it is ordinary text.
    QCOMPARE(text->property("text").toString(), QStringLiteral("Đã chép %@ khoá · tự xoá sau 60s"));
    text->setProperty("name", QStringLiteral("API"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Đã chép API · tự xoá sau 60s"));
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

// Rows hold tokens, not colours, because a token's colour depends on the appearance. Surface and
// Outlined expect the same card and differ only in the icon button's fill, SoftFill against
// Surface.
void TestQmlComponents::styleColoursFollowTheAppearance_data()
{
    using T = CYColor::Token;
    QTest::addColumn<int>("style");
    QTest::addColumn<T>("cardFill");
    QTest::addColumn<T>("cardText");
    QTest::addColumn<T>("iconFill");
    QTest::addColumn<T>("iconSymbol");
    QTest::newRow("surface") << int(CYCardStyle::Surface) << T::Surface << T::Ink << T::SoftFill << T::Ink;
    QTest::newRow("outlined") << int(CYCardStyle::Outlined) << T::Surface << T::Ink << T::Surface << T::Ink;
    QTest::newRow("mint") << int(CYCardStyle::Mint) << T::Mint << T::OnMint << T::Mint << T::OnMint;
    QTest::newRow("sky") << int(CYCardStyle::Sky) << T::Sky << T::OnSky << T::Sky << T::OnSky;
    QTest::newRow("sand") << int(CYCardStyle::Sand) << T::Sand << T::OnSand << T::Sand << T::OnSand;
    QTest::newRow("lilac") << int(CYCardStyle::Lilac) << T::Lilac << T::OnLilac << T::Lilac << T::OnLilac;
    QTest::newRow("danger") << int(CYCardStyle::Danger) << T::DangerTint << T::OnDangerTint << T::DangerTint << T::OnDangerTint;
}

void TestQmlComponents::styleColoursFollowTheAppearance()
{
    QFETCH(int, style);
    QFETCH(CYColor::Token, cardFill);
    QFETCH(CYColor::Token, cardText);
    QFETCH(CYColor::Token, iconFill);
    QFETCH(CYColor::Token, iconSymbol);
    DesignFixture f;
    // The style goes into the QML source as its enum number, which is why the column is an int.
    QQuickItem *card = f.create(QStringLiteral("CYCard { radius: 20; padding: 10; style: %1; Item {} }").arg(style));
    QQuickItem *button = f.create(QStringLiteral("CYIconButton { systemImage: \"key\"; style: %1 }").arg(style));
    QVERIFY2(card && button, qPrintable(f.warnings().join(u'\n')));
    // Both items live through the two themes, so the dark pass fails if a colour was read once at
    // creation.
    for (const bool dark : {false, true}) {
        f.setTheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QCOMPARE(card->property("fill").value<QColor>(), CYColor::value(cardFill, dark));
        QCOMPARE(card->property("foreground").value<QColor>(), CYColor::value(cardText, dark));
        QCOMPARE(button->property("fill").value<QColor>(), CYColor::value(iconFill, dark));
        QCOMPARE(button->property("foreground").value<QColor>(), CYColor::value(iconSymbol, dark));
    }
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

// The text keeps one dark colour in both themes while the fill follows the Danger token, so only
// the fill's expected value is looked up per theme.
void TestQmlComponents::dangerPillTextIsFixed()
{
    DesignFixture f;
    QQuickItem *pill = f.create(QStringLiteral("CYPillButton { text: \"Xoá\"; kind: CYPillButtonStyle.Danger }"));
    QVERIFY(pill);
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        f.setTheme(theme);
        QCOMPARE(pill->property("foreground").value<QColor>(), QColor(0x2a, 0x0b, 0x0b));
        QCOMPARE(pill->property("fill").value<QColor>(), CYColor::value(CYColor::Token::Danger, theme == QLatin1String("dark")));
    }
}

QTEST_MAIN(TestQmlComponents)
#include "tst_qmlcomponents.moc"
