#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs rovudova-testhost on a temporary folder, as end-to-end tests use it: a vault seeded from
// JSON, an approval answer, optional settings written before it starts.
class TestHost {
public:
    QTemporaryDir dir;
    QProcess process;

    QString dataDir() const { return dir.filePath(QStringLiteral("data")); }
    QString socketPath() const { return dir.filePath(QStringLiteral("cy.sock")); }

    // Starts the host and waits for "ready"; false when it ended instead.
    bool start(const QString &approve, const QJsonArray &seed = {}, const QByteArray &settings = {},
               const QStringList &more = {})
    {
        QDir().mkpath(dataDir());
        QStringList arguments{QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--socket"), socketPath(),
                              QStringLiteral("--approve"), approve};
        arguments += more;
        if (!seed.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("seed.json")));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(QJsonDocument(seed).toJson());
            arguments << QStringLiteral("--seed") << file.fileName();
        }
        if (!settings.isEmpty()) {
            QFile file(dataDir() + QStringLiteral("/settings.json"));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(settings);
        }
        process.start(QStringLiteral(TESTHOST_PATH), arguments);
        return QTest::qWaitFor([this] { return readOutput().contains("ready\n") || process.state() == QProcess::NotRunning; },
                               20000)
               && readOutput().contains("ready\n");
    }

    QByteArray readOutput()
    {
        m_out += process.readAllStandardOutput();
        return m_out;
    }

    ~TestHost()
    {
        if (process.state() != QProcess::NotRunning) {
            // The end of its standard input ends the host.
            process.closeWriteChannel();
            if (!process.waitForFinished(10000))
                process.kill();
        }
    }

private:
    QByteArray m_out;
};
