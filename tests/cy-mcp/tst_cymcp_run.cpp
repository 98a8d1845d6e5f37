// Run requests: what the helper answers, how it runs the command, and what it leaves out.

#include "HelperHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QUuid>
#include <QtTest>

#include <signal.h>

namespace {

// A process that is gone, or a zombie nobody has reaped yet, runs no more.
bool processIsGone(pid_t pid)
{
    // Signal 0 delivers nothing: the call only asks whether the pid can still be signalled.
    if (::kill(pid, 0) != 0)
        return true;
    // The process can end between the two checks, so a stat file that no longer opens also means
    // it is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the name in parentheses, and the name may itself hold blanks or
    // parentheses, hence the search from the end: in "42 (a) b) Z 1" the last ")" plus two lands
    // on "Z". An empty read yields no letter and counts as still running, so a polling caller
    // simply asks again.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// Each test starts a helper of its own through HelperHarness, plays the application by sending
// "#RUN" lines and reads the results that come back. No run or helper outlives its test function
// by design of the checks, and the tests share nothing but `home`.
class TestCyMcpRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test pairs this with result() by name and runs result() once for each row added here. The
    // other "_data" slots work the same way.
    void result_data();
    void result();
    void integralTimeoutInAnyNumberForm();
    void outputIsCappedAtTheLimit();
    void timeoutEndsTheWholeProcessGroup_data();
    void timeoutEndsTheWholeProcessGroup();
    void malformedRequestsGetNoAnswer();
    void runsAreConcurrent();
    void commandPath_data();
    void commandPath();
    void shellThatCannotStart();
    void terminationEndsTheRuns_data();
    void terminationEndsTheRuns();
    void killedHelperLeavesNoShell();
    void noCoreFilesButCommandsKeepTheirs();

private:
    // The HOME this test process was started with. Set once in initTestCase(), before the first
    // data function reads it.
    QString home;
};

void TestCyMcpRun::initTestCase()
{
    // A failure here skips the whole test class, so the rows that expect the home folder as the
    // fallback never run against a folder that does not exist.
    home = qEnvironmentVariable("HOME");
    QVERIFY(QDir(home).exists());
}

void TestCyMcpRun::result_data()
{
    QTest::addColumn<QJsonObject>("request"); // "id" is added
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exit");
    QTest::addColumn<bool>("timedOut");

    const QString folder = QDir::tempPath() + QStringLiteral("/run-folder");
    QDir().mkpath(folder);
    QFile::link(folder, QDir::tempPath() + QStringLiteral("/run-link"));
    QFile file(QDir::tempPath() + QStringLiteral("/run-file"));
    // Opening for writing creates the empty file. Only its name is used below, and the file stays
    // on disk after the object closes it, so the row still finds a file where a folder is wanted.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "pwd -P" prints the path with links resolved, so the expected paths must be resolved as
    // well, or the rows would fail where the temporary or home folder lies behind a link.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();

    // The error text stands between two pieces of standard output, so gathering the two streams
    // apart and joining them afterwards would give a different order.
    QTest::newRow("standard output and error in the order written")
        << QJsonObject{{"command", "print out; print err >&2; print out2"}} << "out\nerr\nout2\n" << 0 << false;
    // "print -n" writes no line break, which also shows that none is added to the output.
    QTest::newRow("exit code")
        << QJsonObject{{"command", "print -n partial; exit 3"}} << "partial" << 3 << false;
    // $$ is the shell itself. A run ended by a signal reports the bare signal number, 9 here, not
    // the 137 (128 + 9) that a shell would report for a child of its own.
    QTest::newRow("ended by SIGKILL") << QJsonObject{{"command", "kill -KILL $$"}} << "" << 9 << false;
    QTest::newRow("ended by SIGTERM") << QJsonObject{{"command", "kill -TERM $$"}} << "" << 15 << false;
    // "yes" ends only because writing to the closed pipe kills it. Had the command inherited an
    // ignored SIGPIPE, "yes" would complain about the failed write on standard error, which is
    // part of the output compared here.
    QTest::newRow("SIGPIPE behaves as usual in commands")
        << QJsonObject{{"command", "yes | head -n 2"}} << "y\ny\n" << 0 << false;
    // "cat" returns at once only if it meets the end of input; on an open standard input it would
    // wait and "end" would not be printed.
    QTest::newRow("standard input is empty")
        << QJsonObject{{"command", "cat; print end"}} << "end\n" << 0 << false;
    QTest::newRow("text with escapes and other scripts")
        << QJsonObject{{"command", "print -r -- \"Vi\u1EC7t \\\"q\\\"\t\u2713\""}}
        << QStringLiteral("Vi\u1EC7t \"q\"\t\u2713\n") << 0 << false;
    // Octal 377 is the byte 0xFF, which cannot occur in UTF-8. It becomes one replacement
    // character, and its neighbours stay as they are.
    QTest::newRow("invalid output bytes become U+FFFD")
        << QJsonObject{{"command", "printf 'a\\377b'"}} << QStringLiteral("a\uFFFDb") << 0 << false;

    QTest::newRow("cwd: a folder") << QJsonObject{{"command", "pwd -P"}, {"cwd", folder}} << canonicalFolder + "\n" << 0 << false;
    QTest::newRow("cwd: a link to a folder")
        << QJsonObject{{"command", "pwd -P"}, {"cwd", QDir::tempPath() + "/run-link"}} << canonicalFolder + "\n" << 0 << false;
    QTest::newRow("cwd: a file falls back to home")
        << QJsonObject{{"command", "pwd -P"}, {"cwd", file.fileName()}} << canonicalHome + "\n" << 0 << false;
    QTest::newRow("cwd: missing falls back to home")
        << QJsonObject{{"command", "pwd -P"}, {"cwd", "/no/such/folder"}} << canonicalHome + "\n" << 0 << false;
    QTest::newRow("cwd: not a string falls back to home")
        << QJsonObject{{"command", "pwd -P"}, {"cwd", 7}} << canonicalHome + "\n" << 0 << false;
    QTest::newRow("no cwd: home") << QJsonObject{{"command", "pwd -P"}} << canonicalHome + "\n" << 0 << false;

    QTest::newRow("env adds variables")
        << QJsonObject{{"command", "print -r -- \"$FOO|$BAR\""}, {"env", QJsonObject{{"FOO", "1 2"}, {"BAR", "x=y"}}}}
        << "1 2|x=y\n" << 0 << false;
    QTest::newRow("env overrides an inherited variable")
        << QJsonObject{{"command", "print -r -- $HOME"}, {"env", QJsonObject{{"HOME", "/elsewhere"}}}}
        << "/elsewhere\n" << 0 << false;
    QTest::newRow("env setting PATH wins over the composed one")
        << QJsonObject{{"command", "print -r -- $PATH"}, {"env", QJsonObject{{"PATH", "/only/this:/and/that"}}}}
        << "/only/this:/and/that\n" << 0 << false;
    // FOO alone would be fine, but the number in N discards the whole object. "${FOO-unset}"
    // prints "unset" only if FOO does not exist at all, so an empty FOO would be noticed too.
    QTest::newRow("env with a value that is no string sets nothing")
        << QJsonObject{{"command", "print -r -- \"${FOO-unset}\""}, {"env", QJsonObject{{"FOO", "bar"}, {"N", 1}}}}
        << "unset\n" << 0 << false;
    QTest::newRow("env that is no object sets nothing")
        << QJsonObject{{"command", "print -r -- \"${FOO-unset}\""}, {"env", QJsonArray{"FOO=bar"}}}
        << "unset\n" << 0 << false;

    // 15 is SIGTERM: "sleep" does not resist the terminate request, so no kill is needed.
    QTest::newRow("timeout 0 ends a running command at once")
        << QJsonObject{{"command", "sleep 5"}, {"timeout", 0}} << "" << 15 << true;
    QTest::newRow("negative timeout ends it at once")
        << QJsonObject{{"command", "sleep 5"}, {"timeout", -3}} << "" << 15 << true;
    // Cut down to a whole number, 0.5 would be 0 and end the run at once with 15, as in the row
    // for timeout 0. "ok" after a second shows that the value was dropped and that the limit used
    // instead is longer than that.
    QTest::newRow("timeout with a fraction counts as missing")
        << QJsonObject{{"command", "sleep 1; print ok"}, {"timeout", 0.5}} << "ok\n" << 0 << false;
    // Converted to a number, "0" would be 0 and end the run before it prints.
    QTest::newRow("timeout as a string counts as missing")
        << QJsonObject{{"command", "sleep 1; print ok"}, {"timeout", "0"}} << "ok\n" << 0 << false;
    QTest::newRow("timeout as a Boolean counts as missing")
        << QJsonObject{{"command", "sleep 1; print ok"}, {"timeout", false}} << "ok\n" << 0 << false;
}

void TestCyMcpRun::result()
{
    QFETCH(QJsonObject, request);
    QFETCH(QString, output);
    QFETCH(int, exit);
    QFETCH(bool, timedOut);

    HelperHarness h;
    QVERIFY(h.start());
    // Identities are UUIDs in practice: never a blank in them.
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    request.insert("id", QString::fromLatin1(id));
    h.sendRun(request);
    const auto result = h.waitForResult(id);
    QVERIFY(result);
    QCOMPARE(result->value("output").toString(), output);
    // The fallback values are chosen to fail: a missing "exit" reads as -100 instead of passing
    // for 0, and a missing "timedOut" reads as the opposite of what is expected.
    QCOMPARE(result->value("exit").toInt(-100), exit);
    QCOMPARE(result->value("timedOut").toBool(!timedOut), timedOut);
    // The three fields just compared are all there is; an extra one fails the test.
    QCOMPARE(result->size(), 3);
    // The run's lines never reach the agent.
    QVERIFY(h.stdoutBytes.isEmpty());
}

void TestCyMcpRun::integralTimeoutInAnyNumberForm()
{
    HelperHarness h;
    QVERIFY(h.start());
    // The JSON is spelled out by hand because a QJsonObject keeps only the value and would write
    // 1.0 and 1E0 alike as 1.
    h.sendFromApp("#RUN " + QByteArray(R"({"id":"a","command":"sleep 5","timeout":1.0})").toBase64() + "\n");
    h.sendFromApp("#RUN " + QByteArray(R"({"id":"b","command":"sleep 5","timeout":1E0})").toBase64() + "\n");
    for (const QByteArray id : {"a", "b"}) {
        const auto result = h.waitForResult(id);
        QVERIFY(result);
        QCOMPARE(result->value("timedOut").toBool(), true);
    }
}

void TestCyMcpRun::outputIsCappedAtTheLimit()
{
    // 262,143 bytes, then a three-byte character that the cap cuts after its first byte, then
    // more than a pipe holds: all read, none kept, and the exit code survives.
    HelperHarness h;
    QVERIFY(h.start());
    // The C++ escape leaves '\0' for "tr", which turns the zero bytes into letters. The cap is
    // 262,144 bytes, so one byte of the first euro sign still fits.
    h.sendRun({{"id", "big"},
               {"command", "head -c 262143 /dev/zero | tr '\\0' a; print -n '\u20AC\u20AC'; head -c 300000 /dev/zero; exit 3"}});
    const auto result = h.waitForResult("big");
    QVERIFY(result);
    // The lone first byte of the euro sign decodes to one replacement character: 262,143 + 1 =
    // 262,144 characters.
    const QString expected = QString(262143, QLatin1Char('a')) + QChar(0xFFFD);
    // Lengths are compared first, and the texts only with QVERIFY, so a failure reports two
    // numbers rather than two very long strings.
    QCOMPARE(result->value("output").toString().size(), expected.size());
    QVERIFY(result->value("output").toString() == expected);
    QCOMPARE(result->value("exit").toInt(), 3);
    QCOMPARE(result->value("timedOut").toBool(), false);
}

void TestCyMcpRun::timeoutEndsTheWholeProcessGroup_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exit");

    // The shell and the process it waits for both end at the terminate request.
    QTest::newRow("a waited-for background process") << "sleep 100 & print $!; wait" << 15;
    // Both ignore it (an ignored signal is inherited): the kill that follows ends them.
    QTest::newRow("commands that ignore the terminate request") << "trap '' TERM; sleep 100 & print $!; sleep 100" << 9;
}

void TestCyMcpRun::timeoutEndsTheWholeProcessGroup()
{
    QFETCH(QString, command);
    QFETCH(int, exit);

    HelperHarness h;
    QVERIFY(h.start());
    h.sendRun({{"id", "slow"}, {"command", command}, {"timeout", 1}});
    const auto result = h.waitForResult("slow");
    QVERIFY(result);
    QCOMPARE(result->value("timedOut").toBool(), true);
    QCOMPARE(result->value("exit").toInt(), exit);
    // The command's only output is the pid that "print $!" wrote. Text that is no number converts
    // to 0, which the next check rejects: kill() takes 0 as the caller's own process group, so
    // processIsGone(0) would tell nothing.
    const pid_t grandchild = pid_t(result->value("output").toString().trimmed().toInt());
    QVERIFY(grandchild > 0);
    // The result can arrive before the background process has fully gone, and this test is not its
    // parent and cannot wait for it, so it polls.
    QVERIFY(QTest::qWaitFor([&] { return processIsGone(grandchild); }, 10000));
}

void TestCyMcpRun::malformedRequestsGetNoAnswer()
{
    HelperHarness h;
    QVERIFY(h.start());
    const auto base64 = [](const QByteArray &json) { return json.toBase64(); };
    const QByteArray good = base64(R"({"id":"x","command":"print bad"})");
    // Each payload breaks one rule and is otherwise close to a valid request. The id "x12" has a
    // purpose: it makes the JSON 34 bytes long, one more than a multiple of three, so its base64
    // ends in "==" and there is padding to remove. An id one letter shorter would give 33 bytes
    // and no padding.
    const QList<QByteArray> payloads = {
        "",
        "!!!!",
        " " + good,                                   // a second blank after "#RUN"
        good + "\r",                                  // a line break is outside the alphabet
        base64(R"({"id":"x12","command":"print bad"})").replace('=', ""), // without its padding
        base64(R"([{"id":"x2","command":"print bad"}])"),
        base64(R"({"id":"x3","command":"print bad"} trailing)"),
        base64("not json"),
        base64(R"({"id":"x4"})"),
        base64(R"({"id":"x5","command":7})"),
        base64(R"({"id":5,"command":"print bad"})"),
        base64(R"({"command":"print bad"})"),
        base64("{\"id\":\"x6\",\"command\":\"print \xFF\"}"), // not UTF-8
    };
    for (const QByteArray &payload : payloads)
        h.sendFromApp("#RUN " + payload + "\n");
    // The valid request goes last, so its answer also shows that none of the lines before it
    // stopped the helper from reading on.
    h.sendRun({{"id", "good"}, {"command", "print good"}});

    const auto result = h.waitForResult("good");
    QVERIFY(result);
    QCOMPARE(result->value("output").toString(), QStringLiteral("good\n"));
    // The end of the agent's input: the helper answers every run it started before it ends the
    // session, so anything it wrongly accepted has answered by the time the session ends.
    h.helper.closeWriteChannel();
    QVERIFY(QTest::qWaitFor([&] { return h.appEnded; }, 10000));
    // Only "good" has answered; a second result would be a malformed request that was run.
    QCOMPARE(h.results().size(), 1);
    QVERIFY(h.stdoutBytes.isEmpty());
}

void TestCyMcpRun::runsAreConcurrent()
{
    HelperHarness h;
    QVERIFY(h.start());
    // The request sent first takes a second longer. Run one after the other, the two would answer
    // in the order sent, so the reversed order below proves that they overlap. Waiting for the
    // slow one means that both results are in when the list is read.
    h.sendRun({{"id", "first-sent"}, {"command", "sleep 1; print a"}, {"timeout", 30}});
    h.sendRun({{"id", "second-sent"}, {"command", "print b"}, {"timeout", 30}});
    QVERIFY(h.waitForResult("first-sent"));
    const QList<HelperHarness::Result> results = h.results();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).id, QByteArray("second-sent"));
    QCOMPARE(results.at(0).fields.value("output").toString(), QStringLiteral("b\n"));
    QCOMPARE(results.at(1).id, QByteArray("first-sent"));
    QCOMPARE(results.at(1).fields.value("output").toString(), QStringLiteral("a\n"));
}

void TestCyMcpRun::commandPath_data()
{
    QTest::addColumn<bool>("hasPath");
    QTest::addColumn<QString>("helperPath");
    QTest::addColumn<QString>("tail"); // what follows the three leading folders

    QTest::newRow("entries kept in order") << true << "/usr/bin:/bin" << ":/usr/bin:/bin";
    QTest::newRow("empty entries dropped") << true << ":/usr/bin::/bin:" << ":/usr/bin:/bin";
    // /usr/local/bin is already one of the leading folders and still appears a second time, at its
    // place in the helper's own PATH.
    QTest::newRow("no de-duplication") << true << "/usr/local/bin:/usr/bin:/bin" << ":/usr/local/bin:/usr/bin:/bin";
    // With hasPath false the helper starts without the variable at all, which differs from an
    // empty one; the helperPath column is not read.
    QTest::newRow("no PATH: /usr/bin and /bin") << false << "" << ":/usr/bin:/bin";
}

void TestCyMcpRun::commandPath()
{
    QFETCH(bool, hasPath);
    QFETCH(QString, helperPath);
    QFETCH(QString, tail);

    HelperHarness h;
    QProcessEnvironment env = h.environment();
    // Removed first in every row, so that the row without PATH does not pass on the one this test
    // runs with.
    env.remove(QStringLiteral("PATH"));
    if (hasPath)
        env.insert(QStringLiteral("PATH"), helperPath);
    QVERIFY(h.start(env));
    h.sendRun({{"id", "path"}, {"command", "print -r -- $PATH"}});
    const auto result = h.waitForResult("path");
    QVERIFY(result);
    QCOMPARE(result->value("output").toString(),
             "/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:" + home + "/.local/bin" + tail + "\n");
}

void TestCyMcpRun::shellThatCannotStart()
{
    // Neither the requested folder nor the home folder exists: the shell cannot start there.
    HelperHarness h;
    QProcessEnvironment env = h.environment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/no/such/home"));
    QVERIFY(h.start(env));
    h.sendRun({{"id", "nowhere"}, {"command", "print hi"}, {"cwd", "/no/such/folder"}});
    const auto result = h.waitForResult("nowhere");
    QVERIFY(result);
    QCOMPARE(result->value("output").toString(), QStringLiteral("cannot start /bin/zsh: No such file or directory"));
    // -1 stands apart from exit codes and signal numbers, which are not negative.
    QCOMPARE(result->value("exit").toInt(), -1);
    QCOMPARE(result->value("timedOut").toBool(true), false);

    // The helper goes on serving.
    h.sendRun({{"id", "next"}, {"command", "print hi"}, {"cwd", "/"}});
    const auto next = h.waitForResult("next");
    QVERIFY(next);
    QCOMPARE(next->value("output").toString(), QStringLiteral("hi\n"));
}

namespace {

// The processes of a process group that still run (zombies left out).
QList<pid_t> runningInGroup(pid_t group)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        // /proc also holds folders that are no processes; names that are not numbers are skipped.
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end after the folder was listed; it is left out like a zombie.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name: state, parent, process group.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        // From "42 (zsh) S 1 42 ..." the fields are "S", "1", "42": index 0 is the state and index
        // 2 the group. The size check covers a read that came back empty or short.
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toInt() == group)
            found.append(pid);
    }
    return found;
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    // A file that does not exist yet reads as empty, so callers can poll for a file that the
    // command has still to write.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "Max core file size" line of /proc/PID/limits.
QByteArray coreLimitLine(const QString &pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : limits.readAll().split('\n')) {
        // The columns are padded with runs of blanks; simplified() leaves single ones, so the line
        // can be split into fields and compared.
        if (line.startsWith("Max core file size"))
            return line.simplified();
    }
    return {};
}

} // namespace

void TestCyMcpRun::terminationEndsTheRuns_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("command");
    // The pid of the background sleep is appended after the shell's own, which
    // terminationEndsTheRuns() has the command write first.
    const QString sleeps = QStringLiteral("sleep 300 & print $! >> pids; sleep 300");
    QTest::newRow("SIGTERM") << int(SIGTERM) << sleeps;
    QTest::newRow("SIGINT") << int(SIGINT) << sleeps;
    QTest::newRow("SIGHUP") << int(SIGHUP) << sleeps;
    // Commands that ignore the terminate request are killed after the grace.
    QTest::newRow("SIGTERM, commands ignore it") << int(SIGTERM) << QStringLiteral("trap '' TERM; ") + sleeps;
}

void TestCyMcpRun::terminationEndsTheRuns()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, command);
    HelperHarness h;
    QVERIFY(h.start());
    const QString folder = h.folder.path();
    h.sendRun({{"id", "long"}, {"command", QStringLiteral("print $$ > pids; ") + command}, {"cwd", folder}, {"timeout", 600}});
    const QString pids = folder + QStringLiteral("/pids");
    // Two line breaks mean that both pids are written in full. Reading earlier could yield no
    // number or only part of the lines.
    QVERIFY(QTest::qWaitFor([&] { return fileText(pids).count('\n') == 2; }, 10000));
    // The first line is the shell's pid, which is also the number of the run's process group,
    // since the shell leads it.
    const pid_t group = pid_t(fileText(pids).split('\n').at(0).toInt());
    QVERIFY(group > 0);
    QVERIFY(runningInGroup(group).size() >= 2); // both sleeps (zsh may become the last one)

    ::kill(pid_t(h.helper.processId()), signalNumber);
    // The clock starts with the signal, not with the helper's exit: if the exit takes 3,200 ms,
    // the group has the remaining 1,800 ms to disappear. Past 5 s the wait is 0, which still
    // allows one check.
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QVERIFY(h.waitForExit(10000));
    // The usual shell convention: 143 for SIGTERM, 130 for SIGINT, 129 for SIGHUP.
    QCOMPARE(h.helper.exitCode(), 128 + signalNumber);
    // Nothing of the run is left 5 s after the signal (3 s of them the grace of a command
    // that ignores it).
    QVERIFY(QTest::qWaitFor([&] { return runningInGroup(group).isEmpty(); }, int(qMax<qint64>(0, 5000 - sinceSignal.elapsed()))));
}

void TestCyMcpRun::killedHelperLeavesNoShell()
{
    // Even a helper that has no chance to end its runs takes the shell, which holds the values
    // in its environment, with it.
    HelperHarness h;
    QVERIFY(h.start());
    const QString folder = h.folder.path();
    h.sendRun({{"id", "long"}, {"command", "print $$ > shell; sleep 300"}, {"cwd", folder}, {"env", QJsonObject{{"K", "v"}}}});
    const QString file = folder + QStringLiteral("/shell");
    // The closing line break shows that the pid is complete.
    QVERIFY(QTest::qWaitFor([&] { return fileText(file).endsWith('\n'); }, 10000));
    const pid_t shell = pid_t(fileText(file).trimmed().toInt());
    // The shell must be seen running first, or its absence later would prove nothing about the
    // killed helper.
    QVERIFY(shell > 0 && !processIsGone(shell));
    // QProcess::kill() sends SIGKILL, which cannot be caught, so no code of the helper runs to end
    // the shell.
    h.helper.kill();
    QVERIFY(h.waitForExit());
    QVERIFY(QTest::qWaitFor([&] { return processIsGone(shell); }, 10000));
    ::kill(-shell, SIGKILL); // the sleep it left behind
}

void TestCyMcpRun::noCoreFilesButCommandsKeepTheirs()
{
    HelperHarness h;
    QVERIFY(h.start());
    // The line reads "Max core file size", then the soft limit, so index 4 is the soft limit. If
    // the line is missing, value() gives an empty text and the comparison fails.
    QCOMPARE(coreLimitLine(QString::number(h.helper.processId())).split(' ').value(4), QByteArray("0"));
    // The command is the user's own: it has the limit the helper found.
    h.sendRun({{"id", "limit"}, {"command", "grep '^Max core file size' /proc/self/limits"}});
    const auto result = h.waitForResult("limit");
    QVERIFY(result);
    // "self" is this test process here and "grep" in the command. The helper inherited its first
    // limit from this process, so equal lines, soft and hard limit included, show that the command
    // got it back.
    QCOMPARE(result->value("output").toString().toUtf8().simplified(), coreLimitLine(QStringLiteral("self")));
}

// The tests need an event loop for QProcess and the waits but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestCyMcpRun)
#include "tst_cymcp_run.moc"
