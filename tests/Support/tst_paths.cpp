/*
 * Checks where Paths puts the application's folders, socket and helper programs, and how it
 * shortens a path for display. The folder tests steer Paths through HOME and the XDG variables,
 * which it reads anew on each call, so a test must set them before asking. init and cleanup save
 * and put back those variables around every test, and each test gets its own temporary directory.
 * The tilde tests pass the home folder as an argument and touch neither the environment nor the
 * disk.
 */
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void xdgFolders();
    void defaultsUnderHome();
    void relativeXdgIgnored();
    void foldersArePrivate();
    void socketPath();
    void realHomeIsThePasswordEntry();
    void helperProgramBesideThenLibexec();
    void withTilde_data();
    void withTilde();

private:
    // Replaced by init for each test; letting go of the old object deletes the previous test's
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // HOME, XDG_DATA_HOME and XDG_CONFIG_HOME as they were before the current test.
    QByteArray m_home, m_data, m_config;
};

void TestPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_home = qgetenv("HOME");
    m_data = qgetenv("XDG_DATA_HOME");
    m_config = qgetenv("XDG_CONFIG_HOME");
}

// Qt Test calls this after a failed test too, so one test's environment does not reach the next.
void TestPaths::cleanup()
{
    qputenv("HOME", m_home);
    qputenv("XDG_DATA_HOME", m_data);
    qputenv("XDG_CONFIG_HOME", m_config);
}

void TestPaths::xdgFolders()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("conf"))));
    QCOMPARE(Paths::appDataDirectory(), m_dir->filePath(QStringLiteral("data/Rovudova")));
    QCOMPARE(Paths::configDirectory(), m_dir->filePath(QStringLiteral("conf/Rovudova")));
    QCOMPARE(Paths::configHome(), m_dir->filePath(QStringLiteral("conf")));
    // The temporary directory started out empty, so the folder can exist only because asking for
    // its path created it.
    QVERIFY(QFileInfo(Paths::appDataDirectory()).isDir());
}

void TestPaths::defaultsUnderHome()
{
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(Paths::appDataDirectory(), m_dir->filePath(QStringLiteral(".local/share/Rovudova")));
    QCOMPARE(Paths::configDirectory(), m_dir->filePath(QStringLiteral(".config/Rovudova")));
}

void TestPaths::relativeXdgIgnored()
{
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    // The XDG rules accept absolute paths only, so this value must count as unset and give the
    // default under HOME.
    qputenv("XDG_DATA_HOME", "relative/data");
    QCOMPARE(Paths::appDataDirectory(), m_dir->filePath(QStringLiteral(".local/share/Rovudova")));
}

void TestPaths::foldersArePrivate()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    const QString folder = Paths::appDataDirectory();
    // Made open by someone else: every use makes it private again.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    // This second call is what restores the mode; without it the stat below would still see 0755.
    QCOMPARE(Paths::appDataDirectory(), folder);
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(folder).constData(), &st) == 0);
    // The mask drops the file type bits, leaving the permissions: 0700 is access for the owner
    // alone.
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

void TestPaths::socketPath()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    QCOMPARE(Paths::agentSocketPath(), m_dir->filePath(QStringLiteral("data/Rovudova/cy.sock")));
    // On Linux a socket address has 108 bytes for the path, and one of them goes to the closing
    // NUL.
    QCOMPARE(Paths::maxSocketPathBytes(), 107);
}

void TestPaths::realHomeIsThePasswordEntry()
{
    // A false HOME shows that the answer comes from the password database and not from the
    // environment.
    qputenv("HOME", "/nowhere/else");
    const passwd *pw = ::getpwuid(::getuid());
    QVERIFY(pw);
    QCOMPARE(Paths::realHome(), QFile::decodeName(pw->pw_dir));
}

// Walks through the search order by adding one file at a time: nothing exists, then libexec only,
// then both. The order of the steps matters, since each result depends on what the earlier ones
// left on disk.
void TestPaths::helperProgramBesideThenLibexec()
{
    const QString bin = m_dir->filePath(QStringLiteral("prefix/bin"));
    const QString libexec = m_dir->filePath(QStringLiteral("prefix/libexec/rovudova"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(libexec));
    // An empty file with the owner's execute bit is enough, as the tests look programs up and
    // don't run them. Opening comes first because it creates the file whose permissions are then
    // changed.
    auto makeProgram = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };

    // Nothing installed: the place beside the executable.
    QCOMPARE(Paths::helperProgram(QStringLiteral("cy-mcp"), bin), bin + QStringLiteral("/cy-mcp"));
    QVERIFY(makeProgram(libexec + QStringLiteral("/cy-mcp")));
    QCOMPARE(Paths::helperProgram(QStringLiteral("cy-mcp"), bin), m_dir->filePath(QStringLiteral("prefix/libexec/rovudova/cy-mcp")));
    QVERIFY(makeProgram(bin + QStringLiteral("/cy-mcp")));
    QCOMPARE(Paths::helperProgram(QStringLiteral("cy-mcp"), bin), bin + QStringLiteral("/cy-mcp"));
    // A folder of that name is no program.
    QVERIFY(QDir().mkpath(bin + QStringLiteral("/cy")));
    // With nothing in libexec the fallback is this same path, so the line alone can't tell a
    // skipped folder from an accepted one; the lookup after the next step can.
    QCOMPARE(Paths::helperProgram(QStringLiteral("cy"), bin), bin + QStringLiteral("/cy"));
    QVERIFY(makeProgram(libexec + QStringLiteral("/cy")));
    QCOMPARE(Paths::helperProgram(QStringLiteral("cy"), bin), libexec + QStringLiteral("/cy"));
}

// "~" stands for the home folder only at the start of a path and at a path boundary.
void TestPaths::withTilde_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the home folder") << u"/home/dev"_s << u"/home/dev"_s << u"~"_s;
    QTest::newRow("under it") << u"/home/dev/.claude/projects"_s << u"/home/dev"_s << u"~/.claude/projects"_s;
    QTest::newRow("a program under it") << u"/home/an/.local/bin/cy"_s << u"/home/an"_s << u"~/.local/bin/cy"_s;
    QTest::newRow("home written with a slash") << u"/home/dev/x"_s << u"/home/dev/"_s << u"~/x"_s;
    // "/home/dev" is a prefix of the text, but the next character is "2" and not a slash, so
    // nothing is replaced.
    QTest::newRow("another login's folder") << u"/home/dev2/x"_s << u"/home/dev"_s << u"/home/dev2/x"_s;
    QTest::newRow("holding the home path") << u"/srv/home/dev/x"_s << u"/home/dev"_s << u"/srv/home/dev/x"_s;
    QTest::newRow("outside") << u"/tmp/cache"_s << u"/home/dev"_s << u"/tmp/cache"_s;
    QTest::newRow("a program elsewhere") << u"/usr/local/bin/cy"_s << u"/home/an"_s << u"/usr/local/bin/cy"_s;
    QTest::newRow("no home known") << u"/home/dev/x"_s << QString() << u"/home/dev/x"_s;
    // Every absolute path lies under "/", so a root home shortens nothing.
    QTest::newRow("home is the root") << u"/x"_s << u"/"_s << u"/x"_s;
    QTest::newRow("root as home, a program") << u"/usr/bin/cy"_s << u"/"_s << u"/usr/bin/cy"_s;
}

void TestPaths::withTilde()
{
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, shown);
    QCOMPARE(Paths::withTilde(path, home), shown);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
