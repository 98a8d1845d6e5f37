/*
 * Runs the command-line tool to its end, blocking the caller, and hands back its exit code and
 * both output streams decoded as UTF-8.
 */
#pragma once

#include <QProcess>
#include <QStringList>

// One run of the rovudova-cloud tool built beside the tests.
struct ToolRun {
    int exitCode = -1; // -1: it crashed or never ended
    QString out;
    QString err;
};

inline ToolRun runTool(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                       const QByteArray &input = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ROVUDOVA_BINARY_DIR "/bin/rovudova-cloud"), args);
    process.write(input);
    // Without end of file, a tool that reads all its input would wait until the timeout.
    process.closeWriteChannel();
    ToolRun run;
    // After 30 seconds, or when the tool cannot start, the texts stay empty; QProcess's destructor
    // kills a tool still running.
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
