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

class TestColorTokens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenTable_data();
    void tokenTable();
    void everyTokenIsAQmlProperty();
    void followsTheDarkFlagOnce();
    void qmlBindingsFollowTheTheme();
    void anEngineMayFollowTheDesktopAlone();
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
        {"onDangerTint", "#5a1414", "#ffd6d6"}, {"success", "#1f6b52", "#7fe3c0"},
        {"mascotWhite", "#ffffff", "#ffffff"},  {"mascotInk", "#0e2a2b", "#0e2a2b"},
        {"mascotPink", "#ff9a9a", "#ff9a9a"},   {"mascotMint", "#4fd1a5", "#4fd1a5"},
    };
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
    QCOMPARE(CYColor::value(entry->token, false).name(QColor::HexArgb), QStringLiteral("#ff") + light.mid(1));
    QCOMPARE(CYColor::value(entry->token, true).name(QColor::HexArgb), QStringLiteral("#ff") + dark.mid(1));
}

void TestColorTokens::everyTokenIsAQmlProperty()
{
    const QMetaObject &meta = CYColor::staticMetaObject;
    for (const CYColor::Entry &entry : CYColor::table()) {
        const int index = meta.indexOfProperty(entry.name);
        QVERIFY2(index >= 0, entry.name);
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
    f.setTheme(QStringLiteral("system"));
    QCOMPARE(changed.count(), 1);

    f.setTheme(QStringLiteral("light"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(colors.ink().name(), QStringLiteral("#0e2a2b"));
    QVERIFY(!colors.named(QStringLiteral("nope")).isValid());
}

void TestColorTokens::qmlBindingsFollowTheTheme()
{
    DesignFixture f;
    QQuickItem *item = f.create(QStringLiteral("Rectangle { color: CYColor.surface; border.color: CYColor.line; property bool dark: CYColor.dark }"));
    QVERIFY2(item, qPrintable(f.warnings().join(u'\n')));
    QCOMPARE(item->property("color").value<QColor>().name(), QStringLiteral("#ffffff"));
    f.setTheme(QStringLiteral("dark"));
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
    Appearance desktopOnly(f.desktop());
    QQmlEngine engine;
    DesignSystem::setUpEngine(engine, &desktopOnly);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Rovudova.Design\nQtObject { property color fill: CYColor.surface; property bool dark: CYColor.dark }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QQuickItem *themed = f.create(QStringLiteral("Rectangle { color: CYColor.surface }"));
    QVERIFY(themed);

    f.desktop().setColorScheme(ColorScheme::Dark);
    QCOMPARE(object->property("dark").toBool(), true);
    QCOMPARE(object->property("fill").value<QColor>().name(), QStringLiteral("#132a2b"));
    QCOMPARE(themed->property("color").value<QColor>().name(), QStringLiteral("#ffffff"));

    f.setTheme(QStringLiteral("dark"));
    f.desktop().setColorScheme(ColorScheme::Light);
    QCOMPARE(object->property("dark").toBool(), false);
    QCOMPARE(themed->property("color").value<QColor>().name(), QStringLiteral("#132a2b"));
}

QTEST_MAIN(TestColorTokens)
#include "tst_colortokens.moc"
