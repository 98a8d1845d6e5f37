#pragma once

// rovudova-cloud (CLOUD_TOOL_PATH) on a test's cloud store: people made, data folders signed
// in, the store dumped.

#include "UiHost.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct CloudToolRun {
    // -1 when the tool hung or crashed.
    int exitCode = -1;
    QString output;
};

// `input` goes to its standard input (a password), never into the arguments. A run that did
// not end well says so on the test's output (what the tool wrote to standard error is there).
inline CloudToolRun cloudTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(CLOUD_TOOL_PATH), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    // A server's connection string holds its password.
    const QString command = QString(QStringLiteral("rovudova-cloud ") + arguments.join(QLatin1Char(' ')))
                                .replace(QRegularExpression(QStringLiteral("password=\\S+")), QStringLiteral("password=…"));
    if (!tool.waitForFinished(30000)) {
        qWarning().noquote() << command << "did not end within 30 s";
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    const CloudToolRun run{tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                           QString::fromUtf8(tool.readAllStandardOutput())};
    if (run.exitCode != 0)
        qWarning().noquote() << command << (run.exitCode < 0 ? QStringLiteral("crashed") : QStringLiteral("ended with status %1").arg(run.exitCode));
    return run;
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

// The host's "cloud" (or whole) state says its sync is at rest.
inline bool syncIdle(const QJsonObject &cloud)
{
    return cloud.value(QLatin1String("sync")).toObject().value(QLatin1String("case")).toString() == QLatin1String("idle");
}

// The key of the team named `name` in a host's "cloud" state; empty when it has none.
inline QString teamKey(const QJsonObject &cloud, const QString &name)
{
    for (const QJsonValue &team : cloud.value(QLatin1String("teams")).toArray()) {
        if (team.toObject().value(QLatin1String("name")).toString() == name)
            return team.toObject().value(QLatin1String("key")).toString();
    }
    return {};
}

// Anna and Bao on one embedded cloud store, each with a host signed in and at rest. Bao's
// account key is published once his host is up: only then can he be invited.
struct AnnaAndBao {
    QTemporaryDir cloud;
    QString store = cloud.filePath(QStringLiteral("cloud.sqlite"));
    std::unique_ptr<UiHost> anna;
    std::unique_ptr<UiHost> bao;

    bool start(const XvfbServer &x, const QString &theme, const QString &language)
    {
        const QString annaUser = cloudPerson(store, QStringLiteral("Anna"), QStringLiteral("Nguyen"), QStringLiteral("anna@example.org"));
        const QString baoUser = cloudPerson(store, QStringLiteral("Bao"), QStringLiteral("Tran"), QStringLiteral("bao@example.org"));
        if (annaUser.isEmpty() || baoUser.isEmpty())
            return false;
        anna = std::make_unique<UiHost>(x, signedInHostOptions(store, annaUser, theme, language));
        if (!anna->waitForReady())
            return false;
        bao = std::make_unique<UiHost>(x, signedInHostOptions(store, baoUser, theme, language));
        if (!bao->waitForReady())
            return false;
        return anna->waitForAnswer(QStringLiteral("cloud"), syncIdle, 20000) && bao->waitForAnswer(QStringLiteral("cloud"), syncIdle, 20000);
    }
};
