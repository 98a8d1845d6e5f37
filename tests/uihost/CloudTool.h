#pragma once

// rovudova-cloud (CLOUD_TOOL_PATH) on a test's cloud store: people made, data folders signed
// in, the store dumped.

#include <QProcess>
#include <QString>
#include <QStringList>

struct CloudToolRun {
    // -1 when the tool hung or crashed.
    int exitCode = -1;
    QString output;
};

// `input` goes to its standard input (a password), never into the arguments.
inline CloudToolRun cloudTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(CLOUD_TOOL_PATH), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, QString::fromUtf8(tool.readAllStandardOutput())};
}
