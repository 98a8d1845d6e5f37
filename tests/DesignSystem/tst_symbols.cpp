#include "DesignFixture.h"
#include "DesignSystem/Symbols.h"

#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString symbolFolder = QStringLiteral(ROVUDOVA_SOURCE_DIR "/Rovudova/DesignSystem/Resources/Symbols");

struct Coverage {
    int opaque = 0;
    int offColour = 0;
};

// Counts the fully covered pixels, and the covered pixels whose colour is not `color`.
Coverage coverage(const QImage &image, const QColor &color)
{
    Coverage c;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb px = line[x];
            if (qAlpha(px) == 255)
                ++c.opaque;
            // Un-premultiplying a faint edge pixel loses precision; judge the solid ones exactly.
            if (qAlpha(px) == 255 && (px & 0xFFFFFF) != (color.rgb() & 0xFFFFFF))
                ++c.offColour;
        }
    }
    return c;
}

int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

} // namespace

class TestSymbols : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseTable_data();
    void parseTable();
    void tableMatchesTheFiles();
    void everyEntryRendersInTheAskedColour();
    void provider();
    void unknownNameDrawsNothingAndLogsOnce();
    void iconItem();
};

void TestSymbols::parseTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Symbols::Symbol>>("expected");
    using S = Symbols::Symbol;
    QTest::newRow("pairs") << "key   key\nkey.fill\tkey-fill\n" << QList<S>{{"key", "key"}, {"key.fill", "key-fill"}};
    QTest::newRow("comments and blanks") << "# head\n\n  xmark close  # trailing\n" << QList<S>{{"xmark", "close"}};
    QTest::newRow("malformed lines are skipped") << "one\nxmark close\na b c\n" << QList<S>{{"xmark", "close"}};
    QTest::newRow("empty") << "" << QList<S>{};
}

void TestSymbols::parseTable()
{
    QFETCH(QString, text);
    QFETCH(QList<Symbols::Symbol>, expected);
    if (text.contains(QLatin1String("one")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("malformed")));
    if (text.contains(QLatin1String("a b c")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("malformed")));
    QCOMPARE(Symbols::parseTable(text), expected);
}

void TestSymbols::tableMatchesTheFiles()
{
    const QList<Symbols::Symbol> &table = Symbols::table();
    QVERIFY(table.size() >= 40);
    QStringList names, files;
    for (const Symbols::Symbol &symbol : table) {
        QVERIFY2(!names.contains(symbol.name), qPrintable(symbol.name + QStringLiteral(" is listed twice")));
        names.append(symbol.name);
        if (!files.contains(symbol.file))
            files.append(symbol.file);
        // ".fill" names take "-fill" drawings and the others don't.
        QCOMPARE(symbol.name.endsWith(QLatin1String(".fill")), symbol.file.endsWith(QLatin1String("-fill")));
    }
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);

    // The committed drawings are exactly the ones the table names.
    QStringList committed = QDir(symbolFolder).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (QString &file : committed)
        file.chop(4);
    committed.sort();
    files.sort();
    QCOMPARE(committed, files);
    QVERIFY(QFile::exists(symbolFolder + QStringLiteral("/LICENSE")));
}

void TestSymbols::everyEntryRendersInTheAskedColour()
{
    const QList<QColor> colours{QColor(0x0E, 0x2A, 0x2B), QColor(0xFF, 0x6B, 0x6B), QColor(0x7F, 0xE3, 0xC0)};
    for (const Symbols::Symbol &symbol : Symbols::table()) {
        for (const QColor &colour : colours) {
            const QImage image = Symbols::render(symbol.name, colour, QSize(48, 48));
            QCOMPARE(image.size(), QSize(48, 48));
            const Coverage c = coverage(image, colour);
            // Even the sparest glyph (the three dots of "ellipsis") covers more than 20 pixels at 48.
            QVERIFY2(c.opaque > 20, qPrintable(symbol.name + QStringLiteral(": ") + QString::number(c.opaque)));
            QVERIFY2(c.offColour == 0, qPrintable(symbol.name));
        }
    }
}

void TestSymbols::provider()
{
    Symbols::ImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage(QStringLiteral("ff1f6b52/person.2.fill"), &size, QSize(20, 20));
    QCOMPARE(size, QSize(20, 20));
    QVERIFY(coverage(image, QColor(0x1F, 0x6B, 0x52)).opaque > 0);
    QCOMPARE(coverage(image, QColor(0x1F, 0x6B, 0x52)).offColour, 0);
    // A half-transparent colour keeps its alpha.
    const QImage faint = provider.requestImage(QStringLiteral("80ff0000/xmark"), &size, QSize(24, 24));
    int strongest = 0;
    for (int y = 0; y < faint.height(); ++y)
        for (int x = 0; x < faint.width(); ++x)
            strongest = qMax(strongest, qAlpha(faint.pixel(x, y)));
    QVERIFY(strongest > 0x70 && strongest <= 0x80);

    QVERIFY(provider.requestImage(QStringLiteral("not-a-colour/xmark"), &size, QSize(24, 24)).isNull());
}

void TestSymbols::unknownNameDrawsNothingAndLogsOnce()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no symbol named \"no.such.symbol\"")));
    QVERIFY(Symbols::render(QStringLiteral("no.such.symbol"), Qt::black, QSize(24, 24)).isNull());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(Symbols::svgPath(QStringLiteral("no.such.symbol")).isEmpty());

    DesignFixture f;
    QQuickItem *icons = f.create(QStringLiteral(
        "Row { CYIcon { name: \"no.such.symbol\" } CYIcon { name: \"no.such.symbol\"; size: 30 } CYIcon { } }"));
    QVERIFY(icons);
    for (QQuickItem *icon : icons->childItems()) {
        QCOMPARE(icon->property("source").toUrl(), QUrl());
        QCOMPARE(icon->property("status").toInt(), 0); // Image.Null: nothing loaded, nothing drawn
    }
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

void TestSymbols::iconItem()
{
    DesignFixture f;
    QQuickItem *icon = f.create(QStringLiteral("CYIcon { name: \"trash\"; size: 15; color: CYColor.danger }"));
    QVERIFY(icon);
    QCOMPARE(icon->implicitWidth(), 18.0); // 1.2 × 15
    QCOMPARE(icon->property("status").toInt(), 1); // Image.Ready
    const QColor lightDanger(0xFF, 0x6B, 0x6B), darkDanger(0xFF, 0x7B, 0x7B);
    QImage frame = f.grab().copy(0, 0, 18, 18);
    QVERIFY(pixelsOf(frame, lightDanger) > 10);

    // The theme changes the colour token, and with it the drawing.
    f.setTheme(QStringLiteral("dark"));
    QTRY_COMPARE(icon->property("status").toInt(), 1);
    frame = f.grab().copy(0, 0, 18, 18);
    QVERIFY(pixelsOf(frame, darkDanger) > 10);
    QCOMPARE(pixelsOf(frame, lightDanger), 0);
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
