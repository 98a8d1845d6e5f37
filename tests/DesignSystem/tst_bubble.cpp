/*
 * Tests marked-up text and the speech bubble that shows it, on two levels. A table runs formats
 * and arguments through MarkedText::styledText and compares the styled string, with no window
 * involved. The other tests build QML items through a DesignFixture and measure the result: widths
 * against font metrics, heights and positions against fixed numbers, and pixels of a grabbed
 * frame. Each of them has its own fixture, so no state passes from one to the next.
 */
#include "DesignFixture.h"
#include "DesignSystem/CYColor.h"
#include "DesignSystem/MarkedText.h"

#include <QFontMetricsF>
#include <QJsonValue>
#include <QQuickItem>
#include <QTest>

class TestBubble : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void styledText_data();
    void styledText();
    void insertedMarkupShowsLiterally();
    void ownMarksAreBold();
    void longTextWrapsAndTheMascotStaysOnTheBottom();
    void accessoryGoesUnderTheText();
    void unevenCornersAndInnerBorder();
};

// Marks written in the format become tags, while whatever an argument brings in has to show as it
// stands. Most rows probe one side of that line.
void TestBubble::styledText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("styled");

    QTest::newRow("plain") << "Mọi khoá đều ổn" << QVariantList() << "Mọi khoá đều ổn";
    QTest::newRow("own marks") << "Khoá **%@** đã lộ" << QVariantList{QStringLiteral("GitHub")}
                               << "Khoá <b>GitHub</b> đã lộ";
    QTest::newRow("two pairs") << "**a** và **b**" << QVariantList() << "<b>a</b> và <b>b</b>";
    // Marks pair up from the left: the first two enclose a, the third finds no partner and stays
    // as two asterisks.
    QTest::newRow("unpaired mark stays") << "**a** 2**3" << QVariantList() << "<b>a</b> 2**3";
    QTest::newRow("inserted markup and marks") << "Nguồn: %@" << QVariantList{QStringLiteral("<b>x</b> **y**")}
                                               << "Nguồn: &lt;b&gt;x&lt;/b&gt; **y**";
    QTest::newRow("inserted inside bold") << "**%@**" << QVariantList{QStringLiteral("a & \"b\" <img src=x>")}
                                          << "<b>a &amp; &quot;b&quot; &lt;img src=x&gt;</b>";
    // Placeholders are filled in one pass. If the result were scanned again, z would replace the
    // %@ that the first argument brought in.
    QTest::newRow("inserted placeholder is not expanded") << "%@ và %@" << QVariantList{QStringLiteral("%@"), QStringLiteral("z")}
                                                          << "%@ và z";
    // Styled text would collapse or drop these blanks, so the leading one, both of the double one
    // and the final tab become non-breaking spaces. A \r\n counts as one line break, not two.
    QTest::newRow("blanks and line breaks are kept") << " %@" << QVariantList{QStringLiteral("a  b\nc\r\nd\t")}
                                                    << "&nbsp;a&nbsp;&nbsp;b<br>c<br>d&nbsp;";
    // The blank after c and the one before d touch across the bold tag, so they count as a run of
    // two and both are kept. The single blanks around b stay ordinary.
    QTest::newRow("blanks at a bold edge") << "a **b** c ** d**" << QVariantList() << "a <b>b</b> c&nbsp;<b>&nbsp;d</b>";
    QTest::newRow("format's own markup is escaped") << "<i>%lld</i> ngày" << QVariantList{7} << "&lt;i&gt;7&lt;/i&gt; ngày";
    QTest::newRow("numbers stay numbers") << "**%lld** khoá" << QVariantList{qlonglong(12)} << "<b>12</b> khoá";
    // Values that convert to numbers without being numbers are texts, escaped like any other.
    QTest::newRow("a JSON text") << "**%@**" << QVariantList{QVariant::fromValue(QJsonValue(QStringLiteral("<b>x</b>")))}
                                 << "<b>&lt;b&gt;x&lt;/b&gt;</b>";
    QTest::newRow("a character") << "%@ khoá" << QVariantList{QVariant::fromValue(QChar(u'<'))} << "&lt; khoá";
    QTest::newRow("a JSON number") << "%lld khoá" << QVariantList{QVariant::fromValue(QJsonValue(3))} << "3 khoá";
    // Code spans ("§" stands for the span that opens them): their content as it stands.
    QTest::newRow("code") << "chạy `cy run` đi" << QVariantList() << "chạy §cy run</span> đi";
    QTest::newRow("code keeps asterisks and markup") << "`**a** <b> & x`" << QVariantList()
                                                     << "§**a** &lt;b&gt; &amp; x</span>";
    // Bold is closed before the code, put around the span and opened again after it, which keeps
    // the tags properly nested.
    QTest::newRow("bold around code") << "**a `b` c**" << QVariantList() << "<b>a </b><b>§b</span></b><b> c</b>";
    QTest::newRow("unpaired backtick stays") << "`a` b`c" << QVariantList() << "§a</span> b`c";
    QTest::newRow("value in code stays literal") << "`cy env %@`" << QVariantList{QStringLiteral("`x` **y**")}
                                                 << "§cy env `x` **y**</span>";
    QTest::newRow("inserted backticks are not code") << "%@" << QVariantList{QStringLiteral("`x`")} << "`x`";
}

void TestBubble::styledText()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, styled);
    // The font family is known only at run time, so the rows carry § and the real opening tag is
    // put in here.
    styled.replace(QStringLiteral("§"), QStringLiteral("<span style=\"font-family:'%1'\">").arg(MarkedText::monoFamily()));
    QCOMPARE(MarkedText::styledText(format, args), styled);
    // hasCode() reads the styled string. Backticks that are unpaired or come from an argument
    // leave no span, so it has to answer no for them.
    QCOMPARE(MarkedText::hasCode(MarkedText::styledText(format, args)), styled.contains(QLatin1String("<span")));
}

void TestBubble::insertedMarkupShowsLiterally()
{
    DesignFixture f;
    QQuickItem *marked = f.create(QStringLiteral(
        "CYMarkedText { format: \"Nguồn: %@ & \\\"c\\\"\"; args: [\"<b>x</b> **y**  <img src=\\\"image://none/z\\\">\"] }"));
    QVERIFY2(marked, qPrintable(f.warnings().join(u'\n')));
    const QString literal = QStringLiteral("Nguồn: <b>x</b> **y**  <img src=\"image://none/z\"> & \"c\"");
    QQuickItem *plain = f.create(QStringLiteral("CYText { }"));
    plain->setProperty("text", literal);
    // The same characters in the same font, nothing bold and nothing loaded: the same width.
    QCOMPARE(qRound(marked->implicitWidth()), qRound(plain->implicitWidth()));
    // With a single line, the implicit width compared above is that of the whole text and not of
    // the widest of several lines.
    QCOMPARE(marked->property("lineCount").toInt(), 1);
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

void TestBubble::ownMarksAreBold()
{
    DesignFixture f;
    QQuickItem *marked = f.create(QStringLiteral("CYMarkedText { format: \"Khoá **%@** đã lộ\"; args: [\"GitHub\"] }"));
    QVERIFY(marked);
    // Measuring with the item's own font keeps the expected width right whatever family and size
    // the fixture resolves to.
    const QFont font = marked->property("font").value<QFont>();
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const qreal expected = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Khoá ")) + QFontMetricsF(bold).horizontalAdvance(QStringLiteral("GitHub"))
        + QFontMetricsF(font).horizontalAdvance(QStringLiteral(" đã lộ"));
    // Bold has to be measurably wider than regular in this font, or the total width would say
    // nothing about the weight.
    QVERIFY(QFontMetricsF(bold).horizontalAdvance(QStringLiteral("GitHub")) > QFontMetricsF(font).horizontalAdvance(QStringLiteral("GitHub")) + 1);
    QVERIFY2(qAbs(marked->implicitWidth() - expected) < 1.5, qPrintable(QStringLiteral("%1 vs %2").arg(marked->implicitWidth()).arg(expected)));
}

void TestBubble::longTextWrapsAndTheMascotStaysOnTheBottom()
{
    DesignFixture f;
    QQuickItem *bubble = f.create(QStringLiteral("BeChotBubble { width: 360; mood: BeChot.Worried; text: \"Ngắn\" }"));
    QVERIFY2(bubble, qPrintable(f.warnings().join(u'\n')));
    auto *body = bubble->findChild<QQuickItem *>(QStringLiteral("bubble"));
    QVERIFY(body);
    // A one-line bubble is lower than the 52-pixel mascot: the row is the mascot's height and
    // the bubble stands on its bottom edge, taking the rest of the width after 52 + 10.
    QCOMPARE(bubble->height(), 52.0);
    QCOMPARE(body->x(), 62.0);
    QCOMPARE(body->width(), 298.0);
    QCOMPARE(body->y() + body->height(), 52.0);
    const qreal oneLine = body->height();

    bubble->setProperty("text", QStringLiteral("Một câu rất dài về một khoá đã lộ trong lịch sử lệnh của terminal, "
                                               "cần xoay vòng ngay hôm nay trước khi ai đó dùng nó."));
    // The body has 14 pixels of padding above and below, so two lines are 2 * (oneLine - 28) + 28
    // = 2 * oneLine - 28 high. With 20-pixel lines that is 2 * 48 - 28 = 68, and passing it means
    // a third line. The layout may settle later, hence the retry.
    QTRY_VERIFY(body->height() > 2 * oneLine - 28);
    QCOMPARE(bubble->height(), body->height());
    QCOMPARE(body->y(), 0.0);
    // The mascot is found by position: it has to stay the first child of the bubble.
    QQuickItem *mascot = bubble->childItems().at(0);
    QCOMPARE(mascot->y() + mascot->height(), bubble->height());
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

void TestBubble::accessoryGoesUnderTheText()
{
    DesignFixture f;
    QQuickItem *without = f.create(QStringLiteral("BeChotBubble { width: 360; text: \"Mọi khoá đều ổn\" }"));
    QQuickItem *with = f.create(QStringLiteral(
        "BeChotBubble { width: 360; text: \"Mọi khoá đều ổn\"; Rectangle { objectName: \"accessory\"; width: 80; height: 30 } }"));
    QVERIFY2(without && with, qPrintable(f.warnings().join(u'\n')));
    auto *bodyWithout = without->findChild<QQuickItem *>(QStringLiteral("bubble"));
    auto *bodyWith = with->findChild<QQuickItem *>(QStringLiteral("bubble"));
    // An empty accessory adds nothing; one adds its height and the 10-pixel spacing.
    QCOMPARE(bodyWith->height(), bodyWithout->height() + 30 + 10);
    auto *accessory = with->findChild<QQuickItem *>(QStringLiteral("accessory"));
    QVERIFY(accessory);
    // Mapped into the body, the accessory shows the padding directly: 14 pixels from the left
    // edge, and 14 left below its 30 pixels of height.
    const QPointF at = accessory->mapToItem(bodyWith, QPointF(0, 0));
    QCOMPARE(at.x(), 14.0);
    QCOMPARE(at.y() + 30 + 14, bodyWith->height());
}

void TestBubble::unevenCornersAndInnerBorder()
{
    DesignFixture f;
    f.window().resize(400, 200);
    QQuickItem *bubble = f.create(QStringLiteral("BeChotBubble { width: 380; text: \"Một\\nHai\\nBa\" }"));
    QVERIFY(bubble);
    auto *body = bubble->findChild<QQuickItem *>(QStringLiteral("bubble"));
    // The first grabs may come before the window can be drawn, so this waits for one that yields
    // an image.
    QTRY_VERIFY(!f.grab().isNull());
    const QImage frame = f.grab();
    // Scene coordinates serve as pixel positions in the frame, which needs a device pixel ratio of
    // 1.
    const QRect box = body->mapRectToScene(QRectF(0, 0, body->width(), body->height())).toRect();
    const QColor ink = CYColor::value(CYColor::Token::Ink, false);
    const QColor surface = CYColor::value(CYColor::Token::Surface, false);
    // The border is 2 pixels inside the edge, the straight parts solid ink.
    QCOMPARE(frame.pixelColor(box.left() + box.width() / 2, box.top()), ink);
    QCOMPARE(frame.pixelColor(box.left() + box.width() / 2, box.top() + 1), ink);
    QCOMPARE(frame.pixelColor(box.left() + box.width() / 2, box.top() + 3), surface);
    // The small bottom-left corner (6) reaches nearer its corner than the others (22).
    const auto diagonalInk = [&](QPoint corner, int dx, int dy) {
        // Walks diagonally inwards from a corner and returns the steps to the first dark pixel, or
        // 20 if there is none. Red tells them apart: light ink has 14, the white surface 255.
        for (int i = 0; i < 20; ++i) {
            const QColor c = frame.pixelColor(corner + QPoint(i * dx, i * dy));
            if (c.red() < 120)
                return i;
        }
        return 20;
    };
    const int bottomLeft = diagonalInk(box.bottomLeft(), 1, -1);
    const int topLeft = diagonalInk(box.topLeft(), 1, 1);
    const int bottomRight = diagonalInk(box.bottomRight(), -1, -1);
    // A round corner of radius r meets its diagonal about 0.29 * r in from each side: 1.8 pixels
    // for 6 and 6.4 for 22. The limits 2 and 4 lie between the two.
    QVERIFY2(bottomLeft <= 2 && topLeft >= 4 && bottomRight >= 4,
             qPrintable(QStringLiteral("%1 %2 %3").arg(bottomLeft).arg(topLeft).arg(bottomRight)));
}

QTEST_MAIN(TestBubble)
#include "tst_bubble.moc"
