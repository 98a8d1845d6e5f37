/*
 * Tests the colour tokens from the table up to finished cards. The table is compared with a
 * written-out list of light and dark values, then CYColor is watched from C++ and from QML while
 * the theme and the desktop's scheme change. Both switches go through the DesignFixture, whose
 * fake desktop stands in for the real one. The last tests compute contrast ratios, first for pairs
 * of tokens and then for the colours a built card reports, and hold them to the limit for small
 * text.
 */
#include "DesignFixture.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/CYColor.h"
#include "DesignSystem/DesignSystem.h"
#include "Platform/Appearance/FakeColorScheme.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// The relative luminance of an opaque colour, as the readability guidelines define it.
double luminance(const QColor &colour)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it, so that the
    // channels can be added as amounts of light. The weights add up to 1, which makes white 1.
    // Alpha is not read.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite for black: white on black is 1.05 / 0.05 = 21. Taking the
    // larger one first makes the order of the arguments irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What small text needs to stay readable.
constexpr double readable = 4.5;

CYColor::Token tokenNamed(const char *name)
{
    for (const CYColor::Entry &entry : CYColor::table()) {
        if (qstrcmp(entry.name, name) == 0)
            return entry.token;
    }
    // A misspelt name in a test table ends the whole run here, instead of checking some other
    // colour.
    qFatal("no colour token %s", name);
}

} // namespace

class TestColorTokens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenTable_data();
    void tokenTable();
    void everyTokenIsAQmlProperty();
    void followsTheDarkFlagOnce();
    void qmlBindingsFollowTheTheme();
    void anEngineMayFollowTheDesktopAlone();
    void textContrast_data();
    void textContrast();
    void cardTextContrast_data();
    void cardTextContrast();
};

void TestColorTokens::tokenTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    const char *rows[][3] = {
        {"background", "#f2f8f5", "#0b1a1b"},   {"surface", "#ffffff", "#132a2b"},
        {"softFill", "#dcede7", "#1b3536"},     {"line", "#c9ddd8", "#2e5553"},
        {"ink", "#0e2a2b", "#eaf4f1"},          {"inkSecondary", "#4f6b6a", "#9db8b4"},
        {"mint", "#4fd1a5", "#4fd1a5"},         {"onMint", "#0e2a2b", "#0b1a1b"},
        {"sky", "#cde7ff", "#1a3247"},          {"onSky", "#0e2a2b", "#cde7ff"},
        {"sand", "#fff1d6", "#3a3220"},         {"onSand", "#0e2a2b", "#ffe1a3"},
        {"lilac", "#e6deff", "#2b2547"},        {"onLilac", "#0e2a2b", "#d9ceff"},
        {"danger", "#ff6b6b", "#ff7b7b"},       {"dangerTint", "#ffe3e3", "#3d2224"},
        {"onDangerTint", "#5a1414", "#ffd6d6"}, {"dangerText", "#b8322f", "#ff7b7b"},
        {"onDanger", "#2a0b0b", "#2a0b0b"},     {"amber", "#ffc24b", "#ffc24b"},
        {"onAmber", "#3a2a00", "#3a2a00"},      {"amberText", "#8a5a00", "#ffc24b"},
        {"success", "#1f6b52", "#7fe3c0"},
        {"mascotWhite", "#ffffff", "#ffffff"},  {"mascotInk", "#0e2a2b", "#0e2a2b"},
        {"mascotPink", "#ff9a9a", "#ff9a9a"},   {"mascotMint", "#4fd1a5", "#4fd1a5"},
    };
    // A token added to the table without a row here fails at once, so none goes without a checked
    // value.
    QCOMPARE(std::size(rows), CYColor::table().size());
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
}

void TestColorTokens::tokenTable()
{
    QFETCH(QString, name);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    const auto table = CYColor::table();
    const auto entry = std::find_if(table.begin(), table.end(), [&](const CYColor::Entry &e) { return name == QLatin1String(e.name); });
    QVERIFY(entry != table.end());
    // HexArgb puts the alpha first, so #f2f8f5 is expected as #fff2f8f5. The comparison thus also
    // demands that the colour is fully opaque.
    QCOMPARE(CYColor::value(entry->token, false).name(QColor::HexArgb), QStringLiteral("#ff") + light.mid(1));
    QCOMPARE(CYColor::value(entry->token, true).name(QColor::HexArgb), QStringLiteral("#ff") + dark.mid(1));
}

void TestColorTokens::everyTokenIsAQmlProperty()
{
    const QMetaObject &meta = CYColor::staticMetaObject;
    for (const CYColor::Entry &entry : CYColor::table()) {
        // QML reaches a token by its table name, so each entry needs a property spelt the same
        // way; a missing one gives -1.
        const int index = meta.indexOfProperty(entry.name);
        QVERIFY2(index >= 0, entry.name);
        // All tokens share one notify signal. A property without it would keep its old colour in
        // bindings after a change of theme.
        QCOMPARE(meta.property(index).notifySignal().name(), QByteArray("darkChanged"));
    }
}

void TestColorTokens::followsTheDarkFlagOnce()
{
    DesignFixture f;
    CYColor colors(f.appearance());
    QSignalSpy changed(&colors, &CYColor::darkChanged);
    QCOMPARE(colors.ink().name(), QStringLiteral("#0e2a2b"));

    f.setTheme(QStringLiteral("dark"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(colors.isDark());
    QCOMPARE(colors.ink().name(), QStringLiteral("#eaf4f1"));
    QCOMPARE(colors.named(QStringLiteral("onMint")).name(), QStringLiteral("#0b1a1b"));
    QCOMPARE(colors.mint().name(), QStringLiteral("#4fd1a5"));

    // The desktop turning dark changes nothing while the theme already is dark.
    f.desktop().setColorScheme(ColorScheme::Dark);
    // The desktop has to turn dark before this switch. Then the theme goes from dark to a system
    // that is dark too, the flag keeps its value and no second signal is sent.
    f.setTheme(QStringLiteral("system"));
    QCOMPARE(changed.count(), 1);

    f.setTheme(QStringLiteral("light"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(colors.ink().name(), QStringLiteral("#0e2a2b"));
    // An unknown name gives an invalid colour rather than a default one.
    QVERIFY(!colors.named(QStringLiteral("nope")).isValid());
}

void TestColorTokens::qmlBindingsFollowTheTheme()
{
    DesignFixture f;
    QQuickItem *item = f.create(QStringLiteral("Rectangle { color: CYColor.surface; border.color: CYColor.line; property bool dark: CYColor.dark }"));
    QVERIFY2(item, qPrintable(f.warnings().join(u'\n')));
    QCOMPARE(item->property("color").value<QColor>().name(), QStringLiteral("#ffffff"));
    f.setTheme(QStringLiteral("dark"));
    // Read straight after the switch without waiting, so the binding has to update within
    // setTheme() itself.
    QCOMPARE(item->property("color").value<QColor>().name(), QStringLiteral("#132a2b"));
    QCOMPARE(item->property("dark").toBool(), true);
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

// The suggestion panel floats over other programs: its engine's colours follow the desktop's
// scheme whatever the application's theme says, while other engines keep following the theme.
void TestColorTokens::anEngineMayFollowTheDesktopAlone()
{
    DesignFixture f;
    f.setTheme(QStringLiteral("light"));
    // Built from the desktop alone, without the theme setting. It is declared before the engine
    // that uses it and so is destroyed after it.
    Appearance desktopOnly(f.desktop());
    QQmlEngine engine;
    DesignSystem::setUpEngine(engine, &desktopOnly);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Rovudova.Design\nQtObject { property color fill: CYColor.surface; property bool dark: CYColor.dark }",
                      QUrl());
    // create() hands the object to the caller, and the pointer frees it before the component and
    // the engine go.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QQuickItem *themed = f.create(QStringLiteral("Rectangle { color: CYColor.surface }"));
    QVERIFY(themed);

    // The two sources now disagree: the engine with its own Appearance turns dark, while the
    // fixture's item stays light with the theme.
    f.desktop().setColorScheme(ColorScheme::Dark);
    QCOMPARE(object->property("dark").toBool(), true);
    QCOMPARE(object->property("fill").value<QColor>().name(), QStringLiteral("#132a2b"));
    QCOMPARE(themed->property("color").value<QColor>().name(), QStringLiteral("#ffffff"));

    // The same the other way round, so neither result can come from an engine that merely keeps
    // its first colours.
    f.setTheme(QStringLiteral("dark"));
    f.desktop().setColorScheme(ColorScheme::Light);
    QCOMPARE(object->property("dark").toBool(), false);
    QCOMPARE(themed->property("color").value<QColor>().name(), QStringLiteral("#132a2b"));
}

// Words in the colour pairs the screens draw them in, in both themes.
void TestColorTokens::textContrast_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<bool>("dark");
    // The words come first and the ground second. Both are looked up in the same theme, so a pair
    // has to hold in light and in dark.
    const char *pairs[][2] = {
        // body text and secondary lines on the window, cards and soft fills
        {"ink", "background"}, {"ink", "surface"}, {"ink", "softFill"},
        {"inkSecondary", "background"}, {"inkSecondary", "surface"}, {"inkSecondary", "softFill"},
        // the primary pill's label, the coloured cards' words
        {"background", "ink"}, {"onMint", "mint"}, {"onSky", "sky"}, {"onSand", "sand"},
        {"onLilac", "lilac"}, {"onDangerTint", "dangerTint"},
        // ink on the signal fills: the danger pill, badges, the history's marks
        {"onDanger", "danger"}, {"onAmber", "amber"},
        // red words: errors, exposed keys, destructive menu rows, a weak password, also on the
        // exposed-key card and under a field on the sky card
        {"dangerText", "background"}, {"dangerText", "surface"}, {"dangerText", "softFill"},
        {"dangerText", "dangerTint"}, {"dangerText", "sky"},
        // amber words: a pending invitation, an unsaved finding
        {"amberText", "background"}, {"amberText", "surface"},
        // green words: done, allowed
        {"success", "background"}, {"success", "surface"}, {"success", "softFill"},
    };
    for (const auto &pair : pairs) {
        for (const bool dark : {false, true}) {
            QTest::addRow("%s on %s, %s", pair[0], pair[1], dark ? "dark" : "light")
                << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]) << dark;
        }
    }
}

void TestColorTokens::textContrast()
{
    QFETCH(QString, text);
    QFETCH(QString, ground);
    QFETCH(bool, dark);
    // The temporary byte array lives until the end of this statement, long enough for the lookup
    // by name.
    const QColor ink = CYColor::value(tokenNamed(text.toLatin1().constData()), dark);
    const QColor fill = CYColor::value(tokenNamed(ground.toLatin1().constData()), dark);
    const double ratio = contrast(ink, fill);
    // For example, light ink #0e2a2b on the white surface has a luminance of about 0.019 and
    // reaches 1.05 / 0.069, roughly 15:1. The message names both colours and the ratio.
    QVERIFY2(ratio >= readable, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), fill.name()).arg(ratio, 0, 'f', 2)));
}

// Every card style as QML builds it: its words on its fill and on a box set into it.
void TestColorTokens::cardTextContrast_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("theme");
    // These names are pasted into the QML source as members of CYCardStyle, so they have to match
    // its spelling.
    for (const char *style : {"Surface", "Outlined", "Mint", "Sky", "Sand", "Lilac", "Danger"}) {
        for (const char *theme : {"light", "dark"})
            QTest::addRow("%s, %s", style, theme) << QString::fromLatin1(style) << QString::fromLatin1(theme);
    }
}

void TestColorTokens::cardTextContrast()
{
    QFETCH(QString, style);
    QFETCH(QString, theme);
    DesignFixture f;
    // The theme is set before the card is built, so the card is created in it and no switch is
    // involved.
    f.setTheme(theme);
    QQuickItem *card = f.create(QStringLiteral("CYCard { style: CYCardStyle.%1; radius: 20; padding: 10; Item {} }").arg(style));
    QVERIFY2(card, qPrintable(f.warnings().join(u'\n')));
    const QColor ink = card->property("foreground").value<QColor>();
    const QColor fill = card->property("fill").value<QColor>();
    const QColor inset = card->property("inset").value<QColor>();
    // A missing property would give an invalid colour, which would otherwise count as black in the
    // ratio below.
    QVERIFY(inset.isValid());
    // luminance() ignores alpha, so the ratio on the inset means something only if that colour is
    // opaque and not a tint laid over the fill.
    QCOMPARE(inset.alpha(), 255);
    QVERIFY2(contrast(ink, fill) >= readable, qPrintable(QStringLiteral("on the fill %1:1").arg(contrast(ink, fill), 0, 'f', 2)));
    QVERIFY2(contrast(ink, inset) >= readable, qPrintable(QStringLiteral("on the inset %1:1").arg(contrast(ink, inset), 0, 'f', 2)));
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join(u'\n')));
}

// The fixture builds QML items in a window, so this test needs a GUI application.
QTEST_MAIN(TestColorTokens)
#include "tst_colortokens.moc"
