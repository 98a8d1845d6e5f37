/*
 * Checks the settings store UserDefaults, which keeps typed values in a JSON file, by writing
 * through one object and reading through another on the same path. Value types must survive the
 * trip, the typed getters must fall back to the caller's default when the stored type doesn't fit,
 * and the change signal must follow real changes. The later tests put damaged, odd or unwritable
 * things in the file's place and expect defaults, an error text and no lost data. Each test has a
 * directory of its own, so each starts without a settings file.
 */
#include "Support/UserDefaults.h"

#include "../HostileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestUserDefaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void typesSurviveRestart();
    void intOrDefault_data();
    void intOrDefault();
    void boolOrDefault_data();
    void boolOrDefault();
    void changeSignalOnlyOnRealChange();
    void unsupportedTypeRefused();
    void damagedFileGivesDefaultsAndIsKept();
    void hostileFileHoldsNothingUp_data();
    void hostileFileHoldsNothingUp();
    void unwritableFolderReportsError();

private:
    // Depends on the directory init made for the current test, so the name is stable within a test
    // and new in the next.
    QString path() const { return m_dir->filePath(QStringLiteral("settings.json")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUserDefaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUserDefaults::typesSurviveRestart()
{
    // The 123 milliseconds at the end show that dates are not cut to whole seconds.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'765'432'100'123, Qt::UTC);
    {
        UserDefaults defaults(path());
        QVERIFY(defaults.setValue(QStringLiteral("b"), true));
        QVERIFY(defaults.setValue(QStringLiteral("i"), 60));
        // This is 2^53 + 1, which a double can't hold; storing it as a plain floating-point number
        // would bring back a value one lower.
        QVERIFY(defaults.setValue(QStringLiteral("big"), qint64(9'007'199'254'740'993)));
        QVERIFY(defaults.setValue(QStringLiteral("d"), 0.5));
        QVERIFY(defaults.setValue(QStringLiteral("t"), QStringLiteral("60")));
        QVERIFY(defaults.setValue(QStringLiteral("date"), date));
        // The length is explicit because the first byte is NUL: 2 bytes, a space and 8 letters
        // make 11.
        QVERIFY(defaults.setValue(QStringLiteral("data"), QByteArray("\x00\xff bookmark", 11)));
        QVERIFY(defaults.setValue(QStringLiteral("list"), QVariantList{1, QStringLiteral("x"), false}));
        QVERIFY(defaults.setValue(QStringLiteral("dict"), QVariantMap{{QStringLiteral("claude"), QStringLiteral("ok")}}));
    }
    // The first store was destroyed at the end of its block, so what is read here can come only
    // from the file.
    UserDefaults reread(path());
    QCOMPARE(reread.value(QStringLiteral("b")).typeId(), QMetaType::Bool);
    // Integers come back as 64-bit whatever width went in, so callers must not test for Int.
    QCOMPARE(reread.value(QStringLiteral("i")).typeId(), QMetaType::LongLong);
    QCOMPARE(reread.value(QStringLiteral("i")).toLongLong(), 60);
    QCOMPARE(reread.value(QStringLiteral("big")).toLongLong(), qint64(9'007'199'254'740'993));
    QCOMPARE(reread.value(QStringLiteral("d")).typeId(), QMetaType::Double);
    QCOMPARE(reread.value(QStringLiteral("t")).typeId(), QMetaType::QString);
    QCOMPARE(reread.dateValue(QStringLiteral("date")), date);
    QCOMPARE(reread.dataValue(QStringLiteral("data")), QByteArray("\x00\xff bookmark", 11));
    // The type rule holds inside lists too: the int 1 returns as a qint64.
    QCOMPARE(reread.value(QStringLiteral("list")).toList(), (QVariantList{qint64(1), QStringLiteral("x"), false}));
    QCOMPARE(reread.value(QStringLiteral("dict")).toMap().value(QStringLiteral("claude")).toString(), QStringLiteral("ok"));
    QVERIFY(!reread.contains(QStringLiteral("missing")));
    QVERIFY(!reread.value(QStringLiteral("missing")).isValid());

    QVERIFY(reread.remove(QStringLiteral("b")));
    // A second store opened while the first still lives sees the removal, so it reached the disk
    // at once and did not wait for the destructor.
    QVERIFY(!UserDefaults(path()).contains(QStringLiteral("b")));
}

// The default is 60 throughout, so an expected 60 means the stored value was not usable as an
// integer.
void TestUserDefaults::intOrDefault_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("missing") << QVariant() << qint64(60);
    QTest::newRow("int") << QVariant(30) << qint64(30);
    QTest::newRow("zero") << QVariant(0) << qint64(0);
    QTest::newRow("negative") << QVariant(-5) << qint64(-5);
    QTest::newRow("whole double") << QVariant(45.0) << qint64(45);
    // A double counts only when it is whole; 45.5 is neither rounded nor cut but gives the
    // default.
    QTest::newRow("fractional double") << QVariant(45.5) << qint64(60);
    QTest::newRow("text is never parsed") << QVariant(QStringLiteral("60")) << qint64(60);
    // The row before stores the default's own digits and can't show the difference; here parsing
    // would give 15, so 60 proves the fallback.
    QTest::newRow("text number") << QVariant(QStringLiteral("15")) << qint64(60);
    QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc()) << qint64(60);
    QTest::newRow("list") << QVariant(QVariantList{1}) << qint64(60);
}

void TestUserDefaults::intOrDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, expected);
    UserDefaults defaults(path());
    // An invalid QVariant stands for a missing key, so nothing is stored and no file needs to
    // exist.
    if (stored.isValid())
        QVERIFY(defaults.setValue(QStringLiteral("autoLockSeconds"), stored));
    QCOMPARE(defaults.intOrDefault(QStringLiteral("autoLockSeconds"), 60), expected);
    // And the same after a reload from the file.
    QCOMPARE(UserDefaults(path()).intOrDefault(QStringLiteral("autoLockSeconds"), 60), expected);
}

void TestUserDefaults::boolOrDefault_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << QVariant() << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("true") << QVariant(true) << true;
    // Numbers do convert to bool, zero as false and others as true, unlike text.
    QTest::newRow("number 0") << QVariant(0) << false;
    QTest::newRow("number 2") << QVariant(2) << true;
    // The default is true, so a store that parsed the word would give false and fail the row.
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
    QTest::newRow("text NO") << QVariant(QStringLiteral("NO")) << true;
}

void TestUserDefaults::boolOrDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);
    UserDefaults defaults(path());
    if (stored.isValid())
        QVERIFY(defaults.setValue(QStringLiteral("requireUnlock"), stored));
    QCOMPARE(defaults.boolOrDefault(QStringLiteral("requireUnlock"), true), expected);
}

void TestUserDefaults::changeSignalOnlyOnRealChange()
{
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    QVERIFY(defaults.setValue(QStringLiteral("theme"), QStringLiteral("dark")));
    // Setting an equal value succeeds without a signal, so the return value tells success, not
    // change.
    QVERIFY(defaults.setValue(QStringLiteral("theme"), QStringLiteral("dark")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("theme"));
    // Same printed value, other type: a real change.
    QVERIFY(defaults.setValue(QStringLiteral("n"), 1));
    QVERIFY(defaults.setValue(QStringLiteral("n"), true));
    // One signal for the theme, one for the number 1 and one for its change to true.
    QCOMPARE(spy.count(), 3);
    // Removing an absent key counts as success and stays silent.
    QVERIFY(defaults.remove(QStringLiteral("absent")));
    QCOMPARE(spy.count(), 3);
}

void TestUserDefaults::unsupportedTypeRefused()
{
    UserDefaults defaults(path());
    // The warning must be announced before the call that prints it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refusing a settings value")));
    QVERIFY(!defaults.setValue(QStringLiteral("p"), QVariant::fromValue(QPoint(1, 2))));
    QVERIFY(!defaults.contains(QStringLiteral("p")));
}

void TestUserDefaults::damagedFileGivesDefaultsAndIsKept()
{
    // Three braces are opened and one closed, so the text is not valid JSON although the theme
    // entry in it is complete. The entry must not be salvaged.
    const QByteArray damaged = "{\"version\":1,\"values\":{\"theme\":{\"type\":\"text\",\"value\":\"dark\"}"; // cut short
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings file is damaged")));
    UserDefaults defaults(path());
    QVERIFY(!defaults.contains(QStringLiteral("theme")));
    QCOMPARE(defaults.boolOrDefault(QStringLiteral("requireUnlock"), true), true);
    QVERIFY(!defaults.lastError().isEmpty());

    // Reading alone changes nothing on disk.
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
    }

    // The damaged file is moved aside at the first write and not on loading, so a program that
    // only reads leaves it in place.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged settings file kept as")));
    QVERIFY(defaults.setValue(QStringLiteral("theme"), QStringLiteral("light")));
    // Exactly one copy is expected, and its name has a varying end, so it is looked up by pattern.
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
    QCOMPARE(UserDefaults(path()).stringOrDefault(QStringLiteral("theme")), QStringLiteral("light"));
}

void TestUserDefaults::hostileFileHoldsNothingUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("is not a regular file");
    // Following the link leads to a device that never ends, so the kind of the target has to be
    // checked, not just the path.
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero") << QStringLiteral("is not a regular file");
    // The number in the message is the bound in bytes: 64 * 1024 * 1024 = 67108864.
    QTest::newRow("larger than the bound") << QStringLiteral("huge") << QStringLiteral("is larger than 67108864 bytes");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("is a folder");
}

void TestUserDefaults::hostileFileHoldsNothingUp()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The store reads at most 64 MiB.
    const qint64 bound = qint64(64) * 1024 * 1024;
    QVERIFY(HostileFile::make(path(), kind, bound));
    // The store is made at once (no wait on a writer, no endless read), on its defaults, and
    // says why.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot read the settings file")));
    UserDefaults defaults(path());
    QCOMPARE(defaults.boolOrDefault(QStringLiteral("requireUnlock"), true), true);
    // lastError ends with the reason, so whatever precedes it is left open here.
    QVERIFY2(defaults.lastError().endsWith(reason), qPrintable(defaults.lastError()));
    // One byte over the bound is the smallest size to be refused; the unchanged size shows that
    // the refusal didn't cut or replace the file.
    if (kind == QLatin1String("huge"))
        QCOMPARE(QFileInfo(path()).size(), bound + 1);
}

void TestUserDefaults::unwritableFolderReportsError()
{
    // A regular file where the folder should be: no write can succeed, even as root.
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // No warning is announced before this line because a file that can't be there counts as
    // missing; the failure shows when saving.
    UserDefaults defaults(blocker + QStringLiteral("/settings.json"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot save settings")));
    QVERIFY(!defaults.setValue(QStringLiteral("x"), 1));
    // After a failed save the value must not stay in memory either, or the program would go on
    // with a setting that is lost at the next start.
    QVERIFY(!defaults.contains(QStringLiteral("x")));
    QVERIFY(!defaults.lastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
