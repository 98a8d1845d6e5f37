// The cy tool end to end: the real program against the test host's agent socket.

#include "TestHost.h"
#include "../ThrowawayUser.h"

#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>

namespace {

// What a finished process left behind. Tests also build one by hand when they can't use
// runProgram(), as lockedApplication() does.
struct Outcome {
    // Exit codes here lie between 0 and 255, so -1 matches no status that a test expects.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams. The call blocks the test's own event
// loop, so it must not be used where the test process itself has to answer the program.
Outcome runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                   const QString &folder = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The host is another process: waiting here blocks nothing it needs.
    if (!process.waitForFinished(30000))
        process.kill();
    // An exit code counts only after a normal exit. A program that died from a signal gives -1
    // instead, so a crash can't pass for one of the expected statuses.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Starts from a copy of the test's own environment. A null socket removes CY_SOCK, so that none is
// inherited from the machine; any other string, even an empty one, is set.
QProcessEnvironment cyEnvironment(const QString &socket)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // cy's own lines in Vietnamese, whatever the machine's locale.
    env.remove(QStringLiteral("LC_ALL"));
    // LC_ALL and LC_MESSAGES both outrank LANG, so either one left in place would override the
    // value set next.
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("vi_VN.UTF-8"));
    if (socket.isNull())
        env.remove(QStringLiteral("CY_SOCK"));
    else
        env.insert(QStringLiteral("CY_SOCK"), socket);
    return env;
}

// Runs cy and waits for it. A non-empty env replaces the default one completely and socket is then
// ignored, so the caller must have put CY_SOCK into env itself, or left it out on purpose.
Outcome cy(const QString &socket, const QStringList &arguments, QProcessEnvironment env = {})
{
    if (env.isEmpty())
        env = cyEnvironment(socket);
    return runProgram(QStringLiteral(CY_PATH), arguments, env);
}

// Builds one entry of the seed array in the shape the test host's readSeed() takes. An empty
// envName is allowed. The fields key is left out when there are none, and the host then leaves the
// secret's fields unset.
QJsonObject secret(const QString &name, const QString &envName, const QString &value, const QJsonArray &fields = {})
{
    QJsonObject object{{QStringLiteral("name"), name}, {QStringLiteral("envName"), envName}, {QStringLiteral("value"), value}};
    if (!fields.isEmpty())
        object.insert(QStringLiteral("fields"), fields);
    return object;
}

// Quotes, a dollar sign and a backslash followed by the letter n, not a line feed: a shell that
// expanded or unquoted the value on its way would change it.
const QString demoValue = QStringLiteral("sk-demo-4f8a 'quoted' $HOME \\n");

// One line on standard error, nothing on standard output, a failure status.
void verifyFailure(const Outcome &outcome, const QString &message, int status = 1)
{
    // A failed QCOMPARE returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next line.
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.out, QByteArray());
    // The full text is compared, so a second line on standard error fails too. Callers pass the
    // message without the "cy: " prefix and the line feed.
    QCOMPARE(QString::fromUtf8(outcome.err), QStringLiteral("cy: ") + message + QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows of its
// namesake. The class has no members: what a test needs is made inside its slot and goes away with
// it.
class TestCyEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows listing, running, status passing and a command that can't be started on one host
    // that allows every request.
    void listsAndRuns()
    {
        TestHost host;
        QVERIFY(host.start(QStringLiteral("allow"),
                           {secret(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), demoValue,
                                   {QJsonObject{{QStringLiteral("label"), QStringLiteral("Org")},
                                                {QStringLiteral("envName"), QStringLiteral("DEMO_ORG")},
                                                {QStringLiteral("value"), QStringLiteral("org-42")},
                                                {QStringLiteral("isSecret"), false}}}),
                            secret(QStringLiteral("Second key"), QString(), QStringLiteral("second\nvalue"))}));
        const QString socket = host.socketPath();

        const Outcome listed = cy(socket, {QStringLiteral("ls")});
        QCOMPARE(listed.status, 0);
        // Each line is the variable, a tab and the name. An extra field follows its secret,
        // indented by two blanks, as "Demo · Org".
        const QString listing = QString::fromUtf8(listed.out);
        // In the vault's order, which follows the time of each change.
        const QString demo = QStringLiteral("DEMO_KEY\tDemo\n  DEMO_ORG\tDemo · Org\n");
        // The seed gave this secret no envName, so the variable is derived from its name: "Second
        // key" becomes SECOND_KEY.
        const QString second = QStringLiteral("SECOND_KEY\tSecond key\n");
        QVERIFY2(listing == demo + second || listing == second + demo, qPrintable(listing));

        // The command sees the values; nothing of them reaches the output.
        QProcessEnvironment env = cyEnvironment(socket);
        // The expected value travels in the environment as well, so its quotes and dollar sign
        // never have to be escaped inside the shell script below.
        env.insert(QStringLiteral("EXPECTED"), demoValue);
        // DEMO_ORG is not asked for by name, yet the script expects it: a field comes along with
        // its secret. printf turns the two characters \n into a line feed, which gives the
        // two-line value to compare SECOND_KEY with.
        const Outcome ran = cy(socket,
                               {QStringLiteral("run"), QStringLiteral("DEMO_KEY"), QStringLiteral("SECOND_KEY"),
                                QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("test \"$DEMO_KEY\" = \"$EXPECTED\" && test \"$DEMO_ORG\" = org-42 && "
                                               "test \"$SECOND_KEY\" = \"$(printf 'second\\nvalue')\"")},
                               env);
        // The script prints nothing and cy passes its status on, so 0 means that all three
        // comparisons held.
        QCOMPARE(ran.status, 0);
        QVERIFY(ran.out.isEmpty());
        QVERIFY(!ran.err.contains("sk-demo"));

        // The command's own status is passed on, and its arguments reach it unchanged.
        const Outcome status = cy(socket, {QStringLiteral("run"), QStringLiteral("DEMO_KEY"), QStringLiteral("--"),
                                           QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"$1\"; exit 7"),
                                           QStringLiteral("sh"), QStringLiteral("-- a b")});
        QCOMPARE(status.status, 7);
        // After sh -c, the word behind the script becomes $0 and the next one $1. That one is a
        // single argument beginning with "--", so this also shows that cy neither splits it nor
        // takes it for its own separator.
        QCOMPARE(status.out, QByteArray("-- a b\n"));

        const Outcome missing = cy(socket, {QStringLiteral("run"), QStringLiteral("DEMO_KEY"), QStringLiteral("--"),
                                            QStringLiteral("no-such-program-here")});
        // 127 is the status shells use for a command that was not found.
        QCOMPARE(missing.status, 127);
        // Only the start is compared; the reason after the colon is left open.
        QVERIFY(missing.err.startsWith("cy: không chạy được no-such-program-here: "));
    }

    // Round trip: the lines cy env prints go into a file, and two independent readers must get the
    // seeded values out of it.
    void envIsReadBackExactly()
    {
        // Each value is one that careless quoting would spoil: unquoted, HASH would be cut at the
        // # and SPACES would lose its blanks. None combines a single quote with a dollar sign;
        // that case is in envRefusesValuesNoFormFits().
        const QList<std::pair<QString, QString>> values{
            {QStringLiteral("PLAIN"), QStringLiteral("abc123")},
            {QStringLiteral("SPACES"), QStringLiteral("  two  spaces  ")},
            {QStringLiteral("DOUBLE"), QStringLiteral("say \"hi\"")},
            {QStringLiteral("SINGLE"), QStringLiteral("it's fine")},
            {QStringLiteral("DOLLAR"), QStringLiteral("$HOME ${HOME} $(id) `id`")},
            {QStringLiteral("BACKSLASH"), QStringLiteral("a\\b\\n c:\\path")},
            {QStringLiteral("NEWLINES"), QStringLiteral("line one\nline two\n")},
            {QStringLiteral("HASH"), QStringLiteral("x # not a comment")},
            {QStringLiteral("EMPTY"), QString()},
            {QStringLiteral("UNICODE"), QStringLiteral("mật khẩu ⚠︎")},
        };
        QJsonArray seed;
        QStringList names;
        for (const auto &[name, value] : values) {
            seed.append(secret(name.toLower(), name, value));
            names.append(name);
        }
        TestHost host;
        QVERIFY(host.start(QStringLiteral("allow"), seed));

        const Outcome written = cy(host.socketPath(), QStringList{QStringLiteral("env")} + names);
        QCOMPARE(written.status, 0);
        QCOMPARE(written.err, QByteArray());
        const QString file = host.dir.filePath(QStringLiteral("written.env"));
        {
            // The inner block ends the file's life here, which flushes and closes it before the
            // shell and Python open it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(written.out);
        }

        // A POSIX shell and a dotenv reader each read every value back exactly.
        for (const auto &[name, value] : values) {
            // arg() puts the name into the script, so for PLAIN it reads: . "$1"; printf %s
            // "$PLAIN". printf %s adds no line feed, so the one that ends NEWLINES is compared as
            // well.
            const Outcome shell = runProgram(QStringLiteral("sh"),
                                             {QStringLiteral("-c"), QStringLiteral(". \"$1\"; printf %s \"$%1\"").arg(name),
                                              QStringLiteral("sh"), file},
                                             QProcessEnvironment::systemEnvironment());
            QCOMPARE(shell.status, 0);
            QVERIFY2(QString::fromUtf8(shell.out) == value, qPrintable(name));
        }
        // Interpolation is off because the reader would otherwise expand ${HOME} in DOLLAR. JSON
        // brings line feeds and non-ASCII text back unharmed. The python3 at this path needs the
        // dotenv module.
        const Outcome dotenv = runProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json, sys\nfrom dotenv import dotenv_values\n"
                            "print(json.dumps(dotenv_values(sys.argv[1], interpolate=False)))"),
             file},
            QProcessEnvironment::systemEnvironment());
        QVERIFY2(dotenv.status == 0, dotenv.err.constData());
        const QJsonObject read = QJsonDocument::fromJson(dotenv.out).object();
        // The same number of keys means that no value, such as the two-line one, spilled over into
        // an extra entry.
        QCOMPARE(read.size(), values.size());
        for (const auto &[name, value] : values)
            QVERIFY2(read.value(name).toString() == value, qPrintable(name));
    }

    // For "it's $5" single quotes would end at the apostrophe, and inside double quotes a shell
    // would expand $5. cy must then refuse the whole request, including FINE, which comes first.
    void envRefusesValuesNoFormFits()
    {
        TestHost host;
        QVERIFY(host.start(QStringLiteral("allow"),
                           {secret(QStringLiteral("ok"), QStringLiteral("FINE"), QStringLiteral("fine")),
                            secret(QStringLiteral("mixed"), QStringLiteral("MIXED"), QStringLiteral("it's $5"))}));
        // Nothing is written, not even the line that would fit.
        verifyFailure(cy(host.socketPath(), {QStringLiteral("env"), QStringLiteral("FINE"), QStringLiteral("MIXED")}),
                      QStringLiteral("giá trị của MIXED không viết được thành dòng mà cả tệp .env lẫn shell đọc đúng; dùng cy run"));
    }

    // Goes through the ways a call can fail. Status 1 stands for a request that could not be
    // fulfilled, 2 for a command line that is wrong in itself.
    void failuresSayWhy()
    {
        TestHost host;
        QVERIFY(host.start(QStringLiteral("deny"),
                           {secret(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), demoValue)}));
        const QString socket = host.socketPath();
        // touch would create this file, so its absence shows that the refused command was never
        // started.
        const QString marker = host.dir.filePath(QStringLiteral("ran"));

        verifyFailure(cy(socket, {QStringLiteral("run"), QStringLiteral("DEMO_KEY"), QStringLiteral("--"),
                                  QStringLiteral("touch"), marker}),
                      QStringLiteral("bị từ chối"));
        QVERIFY(!QFile::exists(marker));
        verifyFailure(cy(socket, {QStringLiteral("env"), QStringLiteral("NOPE")}),
                      QStringLiteral("không có key NOPE trong Rovudova — thêm nó trong app"));
        verifyFailure(cy(socket, {QStringLiteral("run"), QStringLiteral("DEMO_KEY"), QStringLiteral("true")}),
                      QStringLiteral("thiếu -- trước lệnh: cy run TÊN... -- LỆNH..."), 2);
        verifyFailure(cy(socket, {QStringLiteral("run"), QStringLiteral("DEMO_KEY"), QStringLiteral("--")}),
                      QStringLiteral("thiếu lệnh sau --"), 2);
        verifyFailure(cy(socket, {QStringLiteral("env")}), QStringLiteral("thiếu tên key"), 2);
        // Requests are lines, so a line feed inside a name would end one request and begin
        // another, here LS.
        verifyFailure(cy(socket, {QStringLiteral("env"), QStringLiteral("A\nLS")}), QStringLiteral("tên key không hợp lệ"), 2);
        verifyFailure(cy(socket, {QStringLiteral("get")}), QStringLiteral("lệnh không rõ: get (xem cy --help)"), 2);
        // A request line over the application's limit is not even sent: "GETM" and 500 names of
        // ten bytes with their blanks, and a line feed.
        verifyFailure(cy(socket, QStringList{QStringLiteral("env")} + QStringList(500, QStringLiteral("K_ABCDEFG"))),
                      QStringLiteral("yêu cầu dài 5005 byte, quá giới hạn 4096 byte của một dòng yêu cầu gửi Rovudova; "
                                     "hãy xin ít key hơn mỗi lần"));
        // Only the refused run above was put to the user.
        QTRY_COMPARE(host.readOutput(), QByteArray("ready\nasked: tst_cy_e2e: DEMO_KEY\n"));

        // Not running, or the bridge switched off: no socket to reach.
        const QString gone = host.dir.filePath(QStringLiteral("gone.sock"));
        verifyFailure(cy(gone, {QStringLiteral("ls")}),
                      QStringLiteral("Rovudova chưa mở hoặc chưa bật cầu nối Agent (Cài đặt → Agent). socket: ") + gone);
        TestHost off;
        // With the bridge switched off in its settings the host finds no running bridge and exits
        // before it prints "ready", so start() has to return false. Its socket path is still known
        // and must appear in cy's message.
        QVERIFY(!off.start(QStringLiteral("allow"), {}, R"({"values": {"agentBridgeOn": {"type": "bool", "value": false}}})"));
        verifyFailure(cy(off.socketPath(), {QStringLiteral("ls")}),
                      QStringLiteral("Rovudova chưa mở hoặc chưa bật cầu nối Agent (Cài đặt → Agent). socket: ")
                          + off.socketPath());
    }

    // Linux gives the /proc files of a process that is not dumpable to root. The owner of
    // /proc/PID/mem therefore shows from outside whether the host's memory is closed to programs
    // of the same user.
    void hostMemoryIsHiddenFromOtherPrograms()
    {
        // Run as root, the test would own every process: the host runs as a throwaway user,
        // whose own processes would normally own their /proc files.
        ThrowawayUser user;
        // Without root there is no second user to act as, so the test is skipped and not failed.
        if (!user.make())
            QSKIP("acting as another user needs root (useradd or setuid)");
        // mkdtemp() writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/rovudova-host-XXXXXX";
        QVERIFY(::mkdtemp(folder));
        const QString path = QString::fromLocal8Bit(folder);
        // Runs on every way out, including a failed QVERIFY. It is declared before the processes
        // and so destroyed after them: the folder goes only once the host has ended.
        const auto removeFolder = qScopeGuard([&] { QDir(path).removeRecursively(); });
        // mkdtemp() makes a folder that only its owner, root, may enter; the host could not use it
        // without this.
        QVERIFY(::chown(folder, user.uid, user.gid) == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited values belong to the user running the test. All of them point into the
        // throwaway folder, so the host neither needs nor touches that user's files.
        for (const char *name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR"})
            env.insert(QString::fromLatin1(name), path);
        const auto startAsUser = [&](QProcess &process, const QString &program, const QStringList &arguments) {
            process.setProcessEnvironment(env);
            // The modifier runs in the child between fork and exec, so the test itself stays root.
            process.setChildProcessModifier([&user] {
                // The order matters: after setuid() the process may no longer change its groups. A
                // failed step ends the child with _exit(), so the program never runs as root and
                // the parent's exit handlers don't run in the copy.
                if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                    ::_exit(3);
            });
            process.start(program, arguments);
        };
        // Returns the owner's user id, or -1 when the entry can't be read, for instance because
        // the process has gone. That equals neither root's 0 nor the throwaway user's id.
        const auto memoryOwner = [](const QProcess &process) {
            struct stat info {};
            return ::stat(qPrintable(QStringLiteral("/proc/%1/mem").arg(process.processId())), &info) == 0
                       ? qint64(info.st_uid)
                       : qint64(-1);
        };

        QProcess host;
        startAsUser(host, QStringLiteral(TESTHOST_PATH),
                    {QStringLiteral("--data-dir"), path + QStringLiteral("/data"), QStringLiteral("--socket"),
                     path + QStringLiteral("/cy.sock"), QStringLiteral("--approve"), QStringLiteral("deny")});
        // Also stops waiting when the host has exited, so a failed start is reported at once with
        // its standard error and not after 20 seconds.
        QVERIFY(QTest::qWaitFor([&] { return host.canReadLine() || host.state() == QProcess::NotRunning; }, 20000));
        QVERIFY2(host.readLine() == "ready\n", host.readAllStandardError().constData());
        // The host runs as the throwaway user, yet root owns the file.
        QCOMPARE(memoryOwner(host), qint64(0));
        QFile limits(QStringLiteral("/proc/%1/limits").arg(host.processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        // simplified() folds the padded columns into single blanks. The first value after the name
        // is the soft limit.
        QVERIFY(limits.readAll().simplified().contains("Max core file size 0 "));

        // What any other program of that user shows.
        QProcess plain;
        // The counter-check: without it, the test would also pass on a system where root owned
        // these files for every process.
        startAsUser(plain, QStringLiteral("sleep"), {QStringLiteral("30")});
        // Changing the user makes a process non-dumpable until it executes a new program, so the
        // owner is read only after sleep has been started.
        QVERIFY(plain.waitForStarted());
        QCOMPARE(memoryOwner(plain), qint64(user.uid));
        plain.kill();
        plain.waitForFinished();
        // The host quits at the end of its standard input, so this asks for an orderly exit.
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(10000));
    }

    // A small server inside the test plays the locked application, so no test host is needed.
    void lockedApplication()
    {
        // The application answers while locked; cy passes its words on.
        QTemporaryDir dir;
        QLocalServer server;
        QVERIFY(server.listen(dir.filePath(QStringLiteral("cy.sock"))));
        // These handlers run in the test's own event loop. The blocking cy() helper would keep
        // them from answering, which is why the process is started by hand below.
        QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
            QLocalSocket *client = server.nextPendingConnection();
            QObject::connect(client, &QLocalSocket::readyRead, client, [client] {
                // readyRead may come before the whole request has arrived; the answer waits for
                // its line feed.
                if (!client->canReadLine())
                    return;
                // cy drops "ERR " and puts its own "cy: " in front of the rest.
                client->write(QStringLiteral("ERR Rovudova đang khoá — mở app và xác thực trước\n").toUtf8());
                // The socket closes only after the pending answer has been written.
                client->disconnectFromServer();
            });
        });
        QProcess process;
        process.setProcessEnvironment(cyEnvironment(server.fullServerName()));
        process.start(QStringLiteral(CY_PATH), {QStringLiteral("ls")});
        // qWaitFor() keeps processing events while it waits, which lets the server above accept
        // the connection and reply.
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        verifyFailure({process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()},
                      QStringLiteral("Rovudova đang khoá — mở app và xác thực trước"));
    }

    // Calling cy without arguments counts as asking for help, with status 0. The socket path leads
    // nowhere, so the text can't depend on a running application.
    void usage()
    {
        for (const QStringList &arguments : {QStringList(), QStringList{QStringLiteral("--help")}}) {
            const Outcome shown = cy(QStringLiteral("/nowhere"), arguments);
            QCOMPARE(shown.status, 0);
            QVERIFY(shown.out.contains("cy run TÊN... -- LỆNH..."));
        }
    }

    // LC_ALL comes before LC_MESSAGES and that before LANG. Each row changes the environment made
    // by cyEnvironment(), where only LANG is set, to Vietnamese.
    void speaksTheEnvironmentsLanguage_data()
    {
        QTest::addColumn<QStringList>("set"); // NAME=value over the Vietnamese LANG
        QTest::addColumn<bool>("vietnamese");
        QTest::newRow("LANG vi") << QStringList() << true;
        QTest::newRow("LANG en") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << false;
        QTest::newRow("LANG C") << QStringList{QStringLiteral("LANG=C.UTF-8")} << false;
        // The empty value is a sign for the test to remove LANG, not to set it to nothing.
        QTest::newRow("LANG unset") << QStringList{QStringLiteral("LANG=")} << false;
        QTest::newRow("LC_MESSAGES en before LANG vi") << QStringList{QStringLiteral("LC_MESSAGES=en_US.UTF-8")} << false;
        // Also shows that vi_VN without a character set is enough.
        QTest::newRow("LC_ALL vi before LC_MESSAGES en")
            << QStringList{QStringLiteral("LC_ALL=vi_VN"), QStringLiteral("LC_MESSAGES=en_US.UTF-8")} << true;
        // LC_ALL is really set to an empty string here, so the choice falls to LC_MESSAGES, which
        // is English.
        QTest::newRow("empty LC_ALL is passed over")
            << QStringList{QStringLiteral("LC_ALL="), QStringLiteral("LC_MESSAGES=en_US.UTF-8")} << false;
        // A plain test for the prefix "vi" would take "vic" for Vietnamese.
        QTest::newRow("a language that only starts with vi")
            << QStringList{QStringLiteral("LANG=vic")} << false;
    }
    // Checks help, a usage error and a connection failure, so all three kinds of text must follow
    // the same choice of language.
    void speaksTheEnvironmentsLanguage()
    {
        QFETCH(QStringList, set);
        QFETCH(bool, vietnamese);
        QProcessEnvironment env = cyEnvironment(QStringLiteral("/nowhere/cy.sock"));
        for (const QString &pair : set) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // Everything after the first equals sign is the value: "LANG=en_US.UTF-8" gives LANG
            // and en_US.UTF-8.
            const QString value = pair.section(QLatin1Char('='), 1);
            // Only LANG is removed when empty. An empty LC_ALL has to be inserted as it stands,
            // because that is the case its row tests.
            if (name == QLatin1String("LANG") && value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        // The socket argument stays empty because env already carries CY_SOCK.
        const Outcome help = cy({}, {QStringLiteral("--help")}, env);
        QCOMPARE(help.status, 0);
        QCOMPARE(help.out.contains("cy run TÊN... -- LỆNH..."), vietnamese);
        // Looking for both texts makes sure that exactly one of the two languages is shown.
        QCOMPARE(help.out.contains("cy run NAME... -- COMMAND..."), !vietnamese);
        verifyFailure(cy({}, {QStringLiteral("get")}, env),
                      vietnamese ? QStringLiteral("lệnh không rõ: get (xem cy --help)")
                                 : QStringLiteral("unknown command: get (see cy --help)"),
                      2);
        verifyFailure(cy({}, {QStringLiteral("ls")}, env),
                      (vietnamese ? QStringLiteral("Rovudova chưa mở hoặc chưa bật cầu nối Agent (Cài đặt → Agent). socket: ")
                                  : QStringLiteral("Rovudova is not open or its agent bridge is off (Settings → Agent). socket: "))
                          + QStringLiteral("/nowhere/cy.sock"));
    }

    // With neither CY_SOCK nor an XDG folder set, cy has to find cy.sock in .local/share/Rovudova
    // under HOME.
    void socketFoundWithoutCySock()
    {
        // Agents often start tools with HOME and PATH only: the data folder under HOME.
        TestHost host;
        QVERIFY(host.start(QStringLiteral("allow")));
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".local/share/Rovudova"));
        QVERIFY(QDir().mkpath(folder));
        // The link puts the host's socket at the expected place while the host keeps its own
        // folder.
        QVERIFY(QFile::link(host.socketPath(), folder + QStringLiteral("/cy.sock")));
        // Built from nothing, not from the system environment, so that no inherited variable can
        // help cy find the socket.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        const Outcome listed = cy(QString(), {QStringLiteral("ls")}, env);
        QCOMPARE(listed.status, 0);
        // The host was given no secrets, so an empty listing is right. The status of 0 shows that
        // it was reached, since an unreachable socket gives 1.
        QCOMPARE(listed.out, QByteArray());
    }
};

// The tests need an event loop for processes and sockets but no display, so the main function made
// here uses QCoreApplication.
QTEST_GUILESS_MAIN(TestCyEndToEnd)
#include "tst_cy_e2e.moc"
