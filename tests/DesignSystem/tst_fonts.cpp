#include "DesignSystem/AppFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <functional>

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

QString fontFile(const QString &face)
{
    return QStringLiteral(ROVUDOVA_SOURCE_DIR "/Rovudova/DesignSystem/Resources/Fonts/") + face + QStringLiteral(".ttf");
}

} // namespace

using FontMaker = std::function<QFont()>;
Q_DECLARE_METATYPE(FontMaker)

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void namedTokens_data();
    void namedTokens();
    void textFaceByWeight_data();
    void textFaceByWeight();
    void displayFaceByWeight_data();
    void displayFaceByWeight();
    void monospaced();
    void foldersWithAndWithoutFonts();
};

void TestFonts::initTestCase()
{
    QCOMPARE(AppFonts::registerAppFonts(), 6);
    const QStringList after = QFontDatabase::families();
    QVERIFY(after.contains(QStringLiteral("Be Vietnam Pro")));
    QVERIFY(after.contains(QStringLiteral("Unbounded")));
    // Once per process: a second call adds nothing.
    QCOMPARE(AppFonts::registerAppFonts(), 0);
    QCOMPARE(QFontDatabase::families(), after);
}

void TestFonts::namedTokens_data()
{
    QTest::addColumn<FontMaker>("font");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::newRow("displayLarge") << FontMaker(AppFonts::displayLarge) << "Unbounded-Bold" << 28;
    QTest::newRow("displayTitle") << FontMaker(AppFonts::displayTitle) << "Unbounded-Bold" << 24;
    QTest::newRow("displayHeadline") << FontMaker(AppFonts::displayHeadline) << "Unbounded-SemiBold" << 15;
    QTest::newRow("appCaptionBold") << FontMaker(AppFonts::appCaptionBold) << "BeVietnamPro-Bold" << 12;
    QTest::newRow("appBody") << FontMaker(AppFonts::appBody) << "BeVietnamPro-Medium" << 15;
    QTest::newRow("appCaption") << FontMaker(AppFonts::appCaption) << "BeVietnamPro-Medium" << 12;
}

void TestFonts::namedTokens()
{
    QFETCH(FontMaker, font);
    QFETCH(QString, face);
    QFETCH(int, pixels);
    const QFont f = font();
    QCOMPARE(f.pixelSize(), pixels);
    QCOMPARE(QFontInfo(f).pixelSize(), pixels);
    QCOMPARE(facesDrawing(f, sample), QStringList{face});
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

void TestFonts::monospaced()
{
    const QFont mono = AppFonts::mono(13, QFont::DemiBold);
    QCOMPARE(mono.pixelSize(), 13);
    QCOMPARE(mono.weight(), QFont::DemiBold);
    QCOMPARE(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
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
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
