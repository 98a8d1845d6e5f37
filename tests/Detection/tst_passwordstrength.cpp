#include "Detection/PasswordStrength.h"

#include <QTest>

using Level = PasswordStrength::Level;
Q_DECLARE_METATYPE(PasswordStrength::Level)

class TestPasswordStrength : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void estimate_data();
    void estimate();
    void levels();
};

void TestPasswordStrength::estimate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<Level>("level");
    QTest::addColumn<double>("bits");

    QTest::newRow("empty") << QString() << Level::weak << 0.0;
    QTest::newRow("common") << "password" << Level::weak << 0.0;
    QTest::newRow("common, any case") << "QWERTY123" << Level::weak << 0.0;
    QTest::newRow("common, Vietnamese") << "MatKhau123" << Level::weak << 0.0;
    // Not on the list itself; its own bits already keep it low.
    QTest::newRow("leet of a common one") << "P@ssw0rd" << Level::fair << 48.1789;
    // Strong by its bits, but "p@ssw0rd" reads as "password": at most fair, bits unchanged.
    QTest::newRow("leet of a common one, lengthened") << "P@ssw0rd!2024Xq" << Level::fair << 88.4582;
    QTest::newRow("Vietnamese word lengthened") << "Matkhau cua toi la 2024!" << Level::fair << 126.1524;
    QTest::newRow("digit run inside") << "Zx#123456!Qw.Lp" << Level::fair << -1.0;
    QTest::newRow("weak stays weak") << "admin" << Level::weak << 23.5022;
    QTest::newRow("long random") << "h7$Kq2!vXz9@Lm4#Wp8&" << Level::strong << 131.3971;
    QTest::newRow("Vietnamese phrase") << "Tôi yêu Sài Gòn mùa mưa" << Level::strong << 122.4651;
    QTest::newRow("one character") << "x" << Level::weak << 0.0;
    QTest::newRow("one character repeated") << "7777777777777777" << Level::weak << 0.0;
    QTest::newRow("8 letters, one upper") << "Abcdefgh" << Level::fair << 45.6035;
    QTest::newRow("10 lower-case letters") << "abcdefghij" << Level::fair << 47.0044;
    QTest::newRow("12 of all four kinds") << "aB3$cD4%eF5^" << Level::good << 78.8383;
    QTest::newRow("13 of all four kinds") << "aB3$cD4%eF5^g" << Level::strong << 85.4081;
    QTest::newRow("letters without case") << "水火木金土" << Level::weak << 5.0;
    QTest::newRow("emoji are other characters") << "🔑🔒🔑🔒" << Level::weak << 4 * std::log2(33.0) * 0.5;
    // Decomposed and precomposed forms are one character each.
    QTest::newRow("combining marks") << QStringLiteral("Tôi yêu Sài Gòn mùa mưa").normalized(QString::NormalizationForm_D) << Level::strong
                                     << 122.4651;
}

void TestPasswordStrength::estimate()
{
    QFETCH(QString, password);
    QFETCH(Level, level);
    QFETCH(double, bits);
    const PasswordStrength::Estimate e = PasswordStrength::estimate(password);
    QCOMPARE(e.level, level);
    if (bits >= 0)
        QVERIFY2(std::abs(e.bits - bits) < 1e-3, qPrintable(QString::number(e.bits)));
}

void TestPasswordStrength::levels()
{
    QVERIFY(Level::weak < Level::fair && Level::fair < Level::good && Level::good < Level::strong);
    QCOMPARE(PasswordStrength::levelFromRawValue(2), std::optional(Level::good));
    QVERIFY(!PasswordStrength::levelFromRawValue(4));
    QVERIFY(!PasswordStrength::levelFromRawValue(-1));
    QCOMPARE(PasswordStrength::commonPasswords.size(), size_t(15));
    for (const QStringView fragment : PasswordStrength::weakFragments)
        QVERIFY(fragment.size() <= 8 && fragment.toString() == fragment.toString().toLower());
}

QTEST_GUILESS_MAIN(TestPasswordStrength)
#include "tst_passwordstrength.moc"
