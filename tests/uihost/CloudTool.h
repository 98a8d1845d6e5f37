#pragma once

// rovudova-cloud (CLOUD_TOOL_PATH) on a test's cloud store: people made, data folders signed
// in, the store dumped.

#include "UiHost.h"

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

// A person (given and family name, e-mail) made on the store `store`: the user record name,
// empty when the tool failed.
inline QString cloudPerson(const QString &store, const QString &given, const QString &family, const QString &email)
{
    const CloudToolRun made = cloudTool({QStringLiteral("--db"), store, QStringLiteral("create-user"), QStringLiteral("--given"), given,
                                         QStringLiteral("--family"), family, QStringLiteral("--email"), email});
    return made.exitCode == 0 ? made.output.trimmed() : QString();
}

// A host of `user` on the store, its data folder signed in before it starts, on the teams tab.
inline UiHost::Options signedInHostOptions(const QString &store, const QString &user, const QString &theme, const QString &language)
{
    UiHost::Options options = UiHost::cloudOptions(store, theme, language, std::nullopt, {QStringLiteral("-tab"), QStringLiteral("teams")});
    options.prepare = [store, user](const QString &dataDir, const QString &) {
        const CloudToolRun signedIn = cloudTool({QStringLiteral("--db"), store, QStringLiteral("sign-in"),
                                                 QStringLiteral("--data-dir"), dataDir, user});
        QVERIFY2(signedIn.exitCode == 0, qPrintable(dataDir));
    };
    return options;
}
