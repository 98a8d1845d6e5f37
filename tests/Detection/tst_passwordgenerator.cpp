#include "Detection/PasswordGenerator.h"
#include "Detection/SecureRandom.h"

#include <QHash>
#include <QTest>

using PasswordGenerator::Options;
Q_DECLARE_METATYPE(PasswordGenerator::Options)

namespace {

// Which class a character belongs to, -1 for none.
int classOf(const QList<QString> &classes, QChar c)
{
    for (qsizetype i = 0; i < classes.size(); ++i)
        if (classes.at(i).contains(c))
            return int(i);
    return -1;
}

// The statistical checks allow a band around the expected count that is about eight standard
// deviations wide at their sample sizes, so they never fail by chance, while a remainder of
// one random byte per choice (12 % too many of a third of the pool, and worse for 64-bit
// remainders of huge ranges) or a class order left unshuffled lands well outside it.
bool near(double observed, double expected, double tolerance)
{
    return std::abs(observed - expected) <= tolerance * expected;
}

} // namespace

class TestPasswordGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void characterClasses_data();
    void characterClasses();
    void everyClassPresent_data();
    void everyClassPresent();
    void charactersAreUniform();
    void positionsAreUniform();
    void uniformDrawHasNoModuloBias();
};

void TestPasswordGenerator::characterClasses_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<QList<qsizetype>>("sizes");

    QTest::newRow("letters") << Options{20, false, false, false} << QList<qsizetype>{26, 26};
    QTest::newRow("all") << Options{20, true, true, false} << QList<qsizetype>{26, 26, 10, 16};
    QTest::newRow("all, no look-alikes") << Options{20, true, true, true} << QList<qsizetype>{24, 24, 8, 16};
    QTest::newRow("symbols only") << Options{20, false, true, true} << QList<qsizetype>{24, 24, 16};
}

void TestPasswordGenerator::characterClasses()
{
    QFETCH(Options, options);
    QFETCH(QList<qsizetype>, sizes);
    const QList<QString> classes = PasswordGenerator::characterClasses(options);
    QList<qsizetype> actual;
    for (const QString &c : classes)
        actual.append(c.size());
    QCOMPARE(actual, sizes);
    QCOMPARE(classes.first().front(), QChar(u'a'));
    if (options.symbols)
        QCOMPARE(classes.last(), QStringLiteral("!@#$%^&*-_=+?~.:"));
    const QString pool = classes.join(QString());
    for (const QChar c : PasswordGenerator::ambiguousCharacters)
        QCOMPARE(pool.contains(c), !options.avoidAmbiguous && (c.isLetter() || (options.digits && c.isDigit())));
}

void TestPasswordGenerator::everyClassPresent_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<int>("size");

    QTest::newRow("default") << Options{} << 20;
    QTest::newRow("length 1, letters") << Options{1, false, false, false} << 2;
    QTest::newRow("length 0, all") << Options{0, true, true, true} << 4;
    QTest::newRow("negative length") << Options{-7, true, true, false} << 4;
    QTest::newRow("length 3, all") << Options{3, true, true, true} << 4;
    QTest::newRow("length 48, look-alikes allowed") << Options{48, true, true, false} << 48;
}

void TestPasswordGenerator::everyClassPresent()
{
    QFETCH(Options, options);
    QFETCH(int, size);
    const QList<QString> classes = PasswordGenerator::characterClasses(options);
    for (int round = 0; round < 200; ++round) {
        const QString password = PasswordGenerator::generate(options);
        QCOMPARE(password.size(), size);
        QList<int> perClass(classes.size(), 0);
        for (const QChar c : password) {
            const int k = classOf(classes, c);
            QVERIFY2(k >= 0, "a character outside the chosen classes");
            ++perClass[k];
        }
        QVERIFY(!perClass.contains(0));
        if (options.avoidAmbiguous)
            for (const QChar c : PasswordGenerator::ambiguousCharacters)
                QVERIFY(!password.contains(c));
    }
    // Two passwords alike would mean no randomness at all.
    QVERIFY(PasswordGenerator::generate(Options{}) != PasswordGenerator::generate(Options{}));
}

void TestPasswordGenerator::charactersAreUniform()
{
    // Each password holds one character of each class and then 60 from the pool of 72.
    const Options options{64, true, true, true};
    const QList<QString> classes = PasswordGenerator::characterClasses(options);
    const qsizetype poolSize = classes.join(QString()).size();
    QCOMPARE(poolSize, 72);
    constexpr int rounds = 20000;
    QHash<QChar, int> counts;
    for (int round = 0; round < rounds; ++round)
        for (const QChar c : PasswordGenerator::generate(options))
            ++counts[c];
    for (const QString &characters : classes) {
        const double expected = rounds * (1.0 / double(characters.size()) + double(options.length - classes.size()) / double(poolSize));
        for (const QChar c : characters)
            QVERIFY2(near(counts.value(c), expected, 0.06), qPrintable(QStringLiteral("%1: %2 times, %3 expected").arg(c).arg(counts.value(c)).arg(expected)));
    }
}

void TestPasswordGenerator::positionsAreUniform()
{
    // One character of each class and nothing else: after the shuffle each class is equally
    // likely at every position.
    constexpr int rounds = 20000;
    for (const Options &options : {Options{0, true, true, true}, Options{0, false, false, false}, Options{0, true, false, true}}) {
        const QList<QString> classes = PasswordGenerator::characterClasses(options);
        const qsizetype n = classes.size();
        QList<int> counts(n * n, 0); // [position * n + class]
        for (int round = 0; round < rounds; ++round) {
            const QString password = PasswordGenerator::generate(options);
            QCOMPARE(password.size(), n);
            for (qsizetype p = 0; p < n; ++p)
                ++counts[p * n + classOf(classes, password.at(p))];
        }
        for (qsizetype p = 0; p < n; ++p)
            for (qsizetype k = 0; k < n; ++k)
                QVERIFY2(near(counts.at(p * n + k), double(rounds) / double(n), 0.10),
                         qPrintable(QStringLiteral("class %1 at position %2: %3 times").arg(k).arg(p).arg(counts.at(p * n + k))));
    }
}

void TestPasswordGenerator::uniformDrawHasNoModuloBias()
{
    SecureRandom random;
    QVERIFY(!random.uniform(0));
    QCOMPARE(random.uniform(1), std::optional<quint64>(0));

    // For n = 3 * 2^62 the 64-bit remainder r % n falls in the first third half of the time;
    // a uniform draw lands in each third a third of the time.
    constexpr quint64 n = 3ULL << 62;
    constexpr int rounds = 30000;
    int thirds[3] = {0, 0, 0};
    for (int round = 0; round < rounds; ++round) {
        const std::optional<quint64> k = random.uniform(n);
        QVERIFY(k && *k < n);
        ++thirds[*k / (1ULL << 62)];
    }
    for (const int count : thirds)
        QVERIFY2(near(count, rounds / 3.0, 0.10), qPrintable(QString::number(count)));
}

QTEST_GUILESS_MAIN(TestPasswordGenerator)
#include "tst_passwordgenerator.moc"
