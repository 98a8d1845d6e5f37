#include "Core/AppLanguage.h"
#include "Core/AppTheme.h"
#include "Support/DateText.h"
#include "Support/InterfaceLanguage.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAppLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void storedChoice_data();
    void storedChoice();
    void systemCode_data();
    void systemCode();
    void locale();
    void fill_data();
    void fill();
    void lookupFollowsTheSwitch();
    void aSwitcherTakesItsTableAlong();
    void themeChoice();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};

void TestAppLanguage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_defaults = std::make_unique<UserDefaults>(m_dir->filePath(QStringLiteral("settings.json")));
}


void TestAppLanguage::storedChoice_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<AppLanguage>("expected");
    QTest::newRow("missing") << QVariant() << AppLanguage::System;
    QTest::newRow("vi") << QVariant(QStringLiteral("vi")) << AppLanguage::Vi;
    QTest::newRow("en") << QVariant(QStringLiteral("en")) << AppLanguage::En;
    QTest::newRow("system") << QVariant(QStringLiteral("system")) << AppLanguage::System;
    QTest::newRow("other case") << QVariant(QStringLiteral("EN")) << AppLanguage::System;
    QTest::newRow("unknown") << QVariant(QStringLiteral("fr")) << AppLanguage::System;
    QTest::newRow("not a text") << QVariant(1) << AppLanguage::System;
}

void TestAppLanguage::storedChoice()
{
    QFETCH(QVariant, stored);
    QFETCH(AppLanguage, expected);
    if (stored.isValid())
        QVERIFY(m_defaults->setValue(QStringLiteral("app.language"), stored));
    QCOMPARE(AppLanguages::current(*m_defaults), expected);
}

void TestAppLanguage::systemCode_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("code");
    QTest::newRow("fr, vi, en") << QStringList{"fr-FR", "vi-VN", "en-US"} << "vi";
    QTest::newRow("en-GB, vi") << QStringList{"en-GB", "vi"} << "en";
    QTest::newRow("fr, de") << QStringList{"fr", "de"} << "en";
    QTest::newRow("none") << QStringList{} << "en";
    QTest::newRow("garbage first") << QStringList{"zz-invalid", "vi"} << "vi";
}

void TestAppLanguage::systemCode()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, code);
    QCOMPARE(AppLanguages::code(AppLanguage::System, preferred), code);
    QCOMPARE(AppLanguages::code(AppLanguage::Vi, preferred), QStringLiteral("vi"));
    QCOMPARE(AppLanguages::code(AppLanguage::En, preferred), QStringLiteral("en"));
}

void TestAppLanguage::locale()
{
    QCOMPARE(AppLanguages::localeName(AppLanguage::En, {}, QLocale::Vietnam), QStringLiteral("en_VN"));
    QCOMPARE(AppLanguages::localeName(AppLanguage::Vi, {}, QLocale::Vietnam), QStringLiteral("vi_VN"));
    QCOMPARE(AppLanguages::localeName(AppLanguage::En, {}, QLocale::AnyTerritory), QStringLiteral("en"));
    QCOMPARE(AppLanguages::localeName(AppLanguage::System, {"fr", "vi"}, QLocale::UnitedStates), QStringLiteral("vi_US"));
}

void TestAppLanguage::fill_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one text") << "Đã chép %@" << QVariantList{"OPENAI_API_KEY"} << "Đã chép OPENAI_API_KEY";
    QTest::newRow("text then integer") << "%@ có %lld khoá" << QVariantList{"Nhóm", 3} << "Nhóm có 3 khoá";
    QTest::newRow("value with placeholder is not expanded again")
        << "%@ và %@" << QVariantList{"a%@b", "c"} << "a%@b và c";
    QTest::newRow("percent sign") << "100%% của %lld" << QVariantList{7} << "100% của 7";
    QTest::newRow("missing value keeps placeholder") << "%@ và %@" << QVariantList{"x"} << "x và %@";
    QTest::newRow("no placeholders") << "Xong" << QVariantList{"unused"} << "Xong";
    QTest::newRow("trailing percent") << "50%" << QVariantList{} << "50%";
    QTest::newRow("%d") << "%d giây" << QVariantList{60} << "60 giây";
}

void TestAppLanguage::fill()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    QCOMPARE(L10n::fill(format, args), expected);
}

void TestAppLanguage::lookupFollowsTheSwitch()
{
    LanguageSwitcher switcher;
    QSignalSpy spy(&switcher, &LanguageSwitcher::languageChanged);

    switcher.apply(AppLanguage::En, *m_defaults);
    QCOMPARE(m_defaults->stringOrDefault(QStringLiteral("app.language")), QStringLiteral("en"));
    QCOMPARE(switcher.code(), QStringLiteral("en"));
    QCOMPARE(AppThemes::title(AppTheme::Dark), QStringLiteral("Dark"));
    // A text with no entry in the table comes back as its Vietnamese source, filled.
    QCOMPARE(Tr::text("Chưa dịch %@", QStringLiteral("x")), QStringLiteral("Chưa dịch x"));

    // Dates are worded in the language of the texts, whatever the system's locale says.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    QCOMPARE(DateText::relative(now.addDays(-3), now), QStringLiteral("3 days ago"));

    switcher.apply(AppLanguage::Vi, *m_defaults);
    QCOMPARE(AppThemes::title(AppTheme::Dark), QStringLiteral("Tối"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(DateText::relative(now.addDays(-3), now), QStringLiteral("3 ngày trước"));

    // Activating the current language again is not a change.
    switcher.activate(QStringLiteral("vi"));
    QCOMPARE(spy.count(), 2);
}

// The table is the process's: a switcher that goes takes its language with it, so the next
// one starts from the source texts, and sizes are written in them again.
void TestAppLanguage::aSwitcherTakesItsTableAlong()
{
    {
        LanguageSwitcher switcher;
        switcher.activate(QStringLiteral("en"));
        QCOMPARE(AppThemes::title(AppTheme::Dark), QStringLiteral("Dark"));
        QCOMPARE(InterfaceLanguage::code(), QStringLiteral("en"));
    }
    QCOMPARE(AppThemes::title(AppTheme::Dark), QStringLiteral("Tối"));
    QCOMPARE(InterfaceLanguage::code(), QString());
    QCOMPARE(DateText::interfaceLocale(), DateText::systemLocale());
}

void TestAppLanguage::themeChoice()
{
    QCOMPARE(AppThemes::current(*m_defaults), AppTheme::System);
    QVERIFY(m_defaults->setValue(QStringLiteral("theme"), QStringLiteral("dark")));
    QCOMPARE(AppThemes::current(*m_defaults), AppTheme::Dark);
    QVERIFY(m_defaults->setValue(QStringLiteral("theme"), QStringLiteral("Dark")));
    QCOMPARE(AppThemes::current(*m_defaults), AppTheme::System);
    QVERIFY(!AppThemes::fromRawValue(QStringLiteral("Dark")));
    QCOMPARE(AppThemes::fromRawValue(QStringLiteral("light")), std::optional<AppTheme>(AppTheme::Light));
    QCOMPARE(AppThemes::title(AppTheme::System), QStringLiteral("Theo máy"));
}

QTEST_GUILESS_MAIN(TestAppLanguage)
#include "tst_applanguage.moc"
