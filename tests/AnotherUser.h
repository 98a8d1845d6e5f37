#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

// Runs a test function of this test program again as a user that is not root, when we are
// root (Done, its failures reported here); No when this process is not root and runs the
// test itself; Impossible when no other user can run it here. Only another user sees a
// read-only file or a folder it may not enter refused: root may do everything.
//   switch (delegateToAnotherUser("readOnlyFilesAreLeftAlone")) {
//   case Delegation::Impossible: QSKIP("…");
//   case Delegation::Done: return;
//   case Delegation::No: break;
//   }
enum class Delegation { No, Done, Impossible };

inline Delegation delegateToAnotherUser(const char *function)
{
    if (::geteuid() != 0)
        return Delegation::No;
    // Root may write every file: only another user sees a read-only file refused. Any id
    // no account uses serves; it gets a folder of its own outside our private one.
    uid_t uid = 0;
    for (uid_t candidate = 61000; candidate < 62000 && uid == 0; ++candidate) {
        if (!::getpwuid(candidate) && !::getgrgid(candidate))
            uid = candidate;
    }
    QByteArray folder = "/tmp/rovudova-user-XXXXXX";
    if (uid == 0 || !::mkdtemp(folder.data()))
        return Delegation::Impossible;
    const QString root = QFile::decodeName(folder);
    auto cleanup = qScopeGuard([&] { QDir(root).removeRecursively(); });
    for (const char *sub : {"home", "config", "tmp"}) {
        const QByteArray path = folder + '/' + sub;
        ::mkdir(path.constData(), 0700);
        [[maybe_unused]] const int owned = ::chown(path.constData(), uid, uid);
    }
    [[maybe_unused]] const int owned = ::chown(folder.constData(), uid, uid);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([uid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(127);
    });
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    if (!child.waitForFinished(120000)) {
        qWarning("the run as another user did not finish");
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // The other user may not reach this program (a private build folder): nothing to learn.
    if (child.error() == QProcess::FailedToStart || (child.exitCode() == 127 && output.isEmpty()))
        return Delegation::Impossible;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QTest::qFail(("as user " + QByteArray::number(uid) + ":\n" + output).constData(), __FILE__, __LINE__);
    return Delegation::Done;
}
