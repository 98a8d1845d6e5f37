#include "DesignSystem/AppFonts.h"
#include "DesignSystem/CYFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMetaProperty>
#include <QRawFont>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

namespace {

// Vietnamese with stacked diacritics, capitals, digits and punctuation.
const QString sample = QStringLiteral("Kho khoá đang ngủ — Mở bằng mật khẩu để dùng key của bạn. "
                                      "ĐĂNG NHẬP Ỹ ữ ặ ờ 0123 “gõ” …");

// The PostScript names of the faces that draw `text` in `font`: one per glyph run.
QStringList facesDrawing(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QString face = AppFonts::postScriptName(run.rawFont());
        if (!faces.contains(face))
            faces.append(face);
    }
    return faces;
}

// The lines of `text` wrapped at `width` as a wrapping Text item does.
QStringList linesAt(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QString fontFile(const QString &face)
{
    return QStringLiteral(ROVUDOVA_SOURCE_DIR "/Rovudova/DesignSystem/Resources/Fonts/") + face + QStringLiteral(".ttf");
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void namedTokens_data();
    void namedTokens();
    void everyFontPropertyIsAStyle();
    void textFaceByWeight_data();
    void textFaceByWeight();
    void displayFaceByWeight_data();
    void displayFaceByWeight();
    void monospaced_data();
    void monospaced();
    void foldersWithAndWithoutFonts();
    void balancedWidth_data();
    void balancedWidth();
    void balancedWidthKeepsWordsWhole_data();
    void balancedWidthKeepsWordsWhole();
};

void TestFonts::initTestCase()
{
    // Six faces of our own and the four upright fixed-width faces of the system's package.
    QCOMPARE(AppFonts::registerAppFonts(), 10);
    const QStringList after = QFontDatabase::families();
    QVERIFY(after.contains(QStringLiteral("Be Vietnam Pro")));
    QVERIFY(after.contains(QStringLiteral("Unbounded")));
    QVERIFY(after.contains(QStringLiteral("JetBrains Mono")));
    // Once per process: a second call adds nothing.
    QCOMPARE(AppFonts::registerAppFonts(), 0);
    QCOMPARE(QFontDatabase::families(), after);
}

void TestFonts::namedTokens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    const auto weightName = [](QFont::Weight w) {
        return w >= QFont::Bold ? "Bold" : w >= QFont::DemiBold ? "SemiBold" : w >= QFont::Medium ? "Medium" : "Regular";
    };
    for (const AppFonts::TypeStyle &style : AppFonts::typeScale()) {
        const char *family = style.face == AppFonts::Face::Display ? "Unbounded-"
                             : style.face == AppFonts::Face::Mono  ? "JetBrainsMono-"
                                                                   : "BeVietnamPro-";
        QTest::newRow(style.name) << QString::fromLatin1(style.name)
                                  << QString::fromLatin1(family) + QString::fromLatin1(weightName(style.weight))
                                  << style.pixelSize;
    }
}

// Every style of the scale is a property of CYFont in QML, drawn by the face its weight names;
// and CYFont has no font property outside the scale (one would silently give the fallback).
void TestFonts::namedTokens()
{
    QFETCH(QString, name);
    QFETCH(QString, face);
    QFETCH(int, pixels);
    CYFont tokens;
    const QVariant value = tokens.property(name.toLatin1().constData());
    QVERIFY2(value.isValid(), qPrintable(QStringLiteral("CYFont has no property ") + name));
    const QFont f = value.value<QFont>();
    QCOMPARE(f.pixelSize(), pixels);
    QCOMPARE(QFontInfo(f).pixelSize(), pixels);
    const QString text = face.startsWith(QLatin1String("JetBrainsMono")) ? QStringLiteral("AWS_REGION=eu-west-1 O0Il1 ••••") : sample;
    QCOMPARE(facesDrawing(f, text), QStringList{face});
}

void TestFonts::everyFontPropertyIsAStyle()
{
    QStringList styles;
    for (const AppFonts::TypeStyle &style : AppFonts::typeScale())
        styles.append(QString::fromLatin1(style.name));
    const QMetaObject &meta = CYFont::staticMetaObject;
    QStringList outside;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        if (meta.property(i).metaType() == QMetaType::fromType<QFont>() && !styles.contains(QString::fromLatin1(meta.property(i).name())))
            outside.append(QString::fromLatin1(meta.property(i).name()));
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u' ')));
    QCOMPARE(styles.size(), QSet<QString>(styles.begin(), styles.end()).size());
}

void TestFonts::textFaceByWeight_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("face");
    QTest::newRow("thin") << int(QFont::Thin) << "BeVietnamPro-Regular";
    QTest::newRow("light") << int(QFont::Light) << "BeVietnamPro-Regular";
    QTest::newRow("regular") << int(QFont::Normal) << "BeVietnamPro-Regular";
    QTest::newRow("medium") << int(QFont::Medium) << "BeVietnamPro-Medium";
    QTest::newRow("semibold") << int(QFont::DemiBold) << "BeVietnamPro-SemiBold";
    QTest::newRow("bold") << int(QFont::Bold) << "BeVietnamPro-Bold";
    QTest::newRow("heavy") << int(QFont::ExtraBold) << "BeVietnamPro-Bold";
    QTest::newRow("black") << int(QFont::Black) << "BeVietnamPro-Bold";
}

void TestFonts::textFaceByWeight()
{
    QFETCH(int, weight);
    QFETCH(QString, face);
    QCOMPARE(facesDrawing(AppFonts::appText(14, weight), sample), QStringList{face});
}

void TestFonts::displayFaceByWeight_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("face");
    QTest::newRow("regular") << int(QFont::Normal) << "Unbounded-Bold";
    QTest::newRow("medium") << int(QFont::Medium) << "Unbounded-Bold";
    QTest::newRow("semibold") << int(QFont::DemiBold) << "Unbounded-SemiBold";
    QTest::newRow("bold") << int(QFont::Bold) << "Unbounded-Bold";
    QTest::newRow("black") << int(QFont::Black) << "Unbounded-Bold";
}

void TestFonts::displayFaceByWeight()
{
    QFETCH(int, weight);
    QFETCH(QString, face);
    QCOMPARE(facesDrawing(AppFonts::display(34, weight), sample), QStringList{face});
}

void TestFonts::monospaced_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("face");
    QTest::newRow("light") << int(QFont::Light) << "JetBrainsMono-Regular";
    QTest::newRow("regular") << int(QFont::Normal) << "JetBrainsMono-Regular";
    QTest::newRow("medium") << int(QFont::Medium) << "JetBrainsMono-Medium";
    QTest::newRow("semibold") << int(QFont::DemiBold) << "JetBrainsMono-SemiBold";
    QTest::newRow("bold") << int(QFont::Bold) << "JetBrainsMono-Bold";
    QTest::newRow("black") << int(QFont::Black) << "JetBrainsMono-Bold";
}

// Code-like text keeps its columns whatever the desktop's own fixed-width choice: one face
// draws a variable name, a masked value, look-alike letters and a recovery code, every
// character as wide as the others.
void TestFonts::monospaced()
{
    QFETCH(int, weight);
    QFETCH(QString, face);
    const QFont mono = AppFonts::mono(13, weight);
    QCOMPARE(mono.pixelSize(), 13);
    const QString code = QStringLiteral("OPENAI_API_KEY \u2022\u2022\u2022\u2022\u2022\u2022 O0Il1 K7QX-9M2P-4RTZ-8WBN-3HJD-6YCF");
    QCOMPARE(facesDrawing(mono, code), QStringList{face});
    const QFontMetricsF metrics(mono);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    QVERIFY(advance > 0);
    for (const QChar c : code)
        QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(c), advance), qPrintable(QStringLiteral("'%1' is %2 px, '0' %3 px").arg(c).arg(metrics.horizontalAdvance(c)).arg(advance)));
}

void TestFonts::foldersWithAndWithoutFonts()
{
    QTemporaryDir rootOnly;
    QVERIFY(QFile::copy(fontFile(QStringLiteral("Unbounded-Bold")), rootOnly.filePath(QStringLiteral("a.ttf"))));
    QVERIFY(QFile::copy(fontFile(QStringLiteral("Unbounded-Bold")), rootOnly.filePath(QStringLiteral("not-a-font.otf"))));
    QCOMPARE(AppFonts::registerFontFolder(rootOnly.path()), 1);

    QTemporaryDir both;
    QVERIFY(QDir(both.path()).mkdir(QStringLiteral("Fonts")));
    QVERIFY(QFile::copy(fontFile(QStringLiteral("BeVietnamPro-Bold")), both.filePath(QStringLiteral("Fonts/b.ttf"))));
    QVERIFY(QFile::copy(fontFile(QStringLiteral("BeVietnamPro-Medium")), both.filePath(QStringLiteral("c.ttf"))));
    QCOMPARE(AppFonts::registerFontFolder(both.path()), 2);

    QTemporaryDir empty;
    QCOMPARE(AppFonts::registerFontFolder(empty.path()), 0);
    QCOMPARE(AppFonts::registerFontFolder(empty.filePath(QStringLiteral("missing"))), 0);

    // Of the fixed-width package only the upright faces that mono() picks are taken.
    QTemporaryDir monoFaces;
    const QDir package(QString::fromLatin1(AppFonts::monoFolder));
    for (const char *file : {"JetBrainsMono-Bold.ttf", "JetBrainsMono-BoldItalic.ttf", "JetBrainsMono-Thin.ttf"})
        QVERIFY(QFile::copy(package.filePath(QString::fromLatin1(file)), monoFaces.filePath(QString::fromLatin1(file))));
    QCOMPARE(AppFonts::registerMonoFaces(monoFaces.path()), 1);
    QCOMPARE(AppFonts::registerMonoFaces(empty.path()), 0);
}

// A title that would leave its last word alone is given the narrowest width with as many
// lines; a text of one line keeps the width it has.
void TestFonts::balancedWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("Vietnamese title") << QStringLiteral("Lộ key? Bé Chốt báo ngay") << 2;
    QTest::newRow("English title") << QStringLiteral("Leaked a key? Bé Chốt tells you at once") << 2;
}

void TestFonts::balancedWidth()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    const CYFont fonts;
    const QFont font = fonts.display(24, QFont::Bold);
    const qreal full = QFontMetricsF(font).horizontalAdvance(text);
    // Just too narrow for the last word on the line before it.
    const QString lastWord = text.section(QLatin1Char(' '), -1);
    const qreal width = (full - QFontMetricsF(font).horizontalAdvance(lastWord)) / (lines - 1) + 2;
    const QStringList before = linesAt(text, font, width);
    QCOMPARE(before.size(), lines);
    QVERIFY2(!before.last().contains(QLatin1Char(' ')), qPrintable(before.join(u'|')));

    const qreal balanced = fonts.balancedWidth(text, font, width);
    QVERIFY(balanced < width);
    const QStringList after = linesAt(text, font, balanced);
    QCOMPARE(after.size(), lines);
    QVERIFY2(after.last().contains(QLatin1Char(' ')), qPrintable(after.join(u'|')));

    QCOMPARE(fonts.balancedWidth(text, font, full + 10), full + 10);
    QCOMPARE(fonts.balancedWidth(QString(), font, 100), 100.0);
}

// However narrow the width offered, a balanced title breaks between words only: a long first
// word followed by a short one could otherwise end its first line inside the word ("OpenA" /
// "I Codex"), which keeps the count of lines the balancing looks at.
void TestFonts::balancedWidthKeepsWordsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("long first word") << QStringLiteral("OpenAI Codex");
    QTest::newRow("domain then words") << QStringLiteral("dashboard.stripe.com API keys");
    QTest::newRow("Vietnamese title") << QStringLiteral("Hướng dẫn cy run + tool MCP");
}

void TestFonts::balancedWidthKeepsWordsWhole()
{
    QFETCH(QString, text);
    const CYFont fonts;
    const QFont font = fonts.display(24, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QStringList words = text.split(QLatin1Char(' '));
    qreal widest = 0;
    for (const QString &word : words)
        widest = std::max(widest, metrics.horizontalAdvance(word));
    // From the widest word's width up to the whole text's, in steps of a few pixels.
    for (qreal width = widest + 1; width < metrics.horizontalAdvance(text); width += 3) {
        const qreal balanced = fonts.balancedWidth(text, font, width);
        QVERIFY(balanced <= width);
        const QStringList lines = linesAt(text, font, balanced);
        QCOMPARE(lines.join(QLatin1Char(' ')).split(QLatin1Char(' ')), words);
        QCOMPARE(lines.size(), linesAt(text, font, width).size());
    }
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
