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

    // Starts the host and waits for "ready"; false when it ended instead or never said it, which
    // it explains on the test's output.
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
        QTest::qWaitFor([this] { return readOutput().contains("ready\n") || process.state() == QProcess::NotRunning; }, 20000);
        if (readOutput().contains("ready\n"))
            return true;
        explain(QStringLiteral("did not say \"ready\" within 20 s"));
        return false;
    }

    // How the host is, for a failure's message: running, or how it ended.
    QString status() const
    {
        if (process.state() != QProcess::NotRunning)
            return QStringLiteral("it runs (pid %1)").arg(process.processId());
        if (process.error() == QProcess::FailedToStart)
            return QStringLiteral("it did not start: ") + process.errorString();
        if (process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("it crashed (signal %1)").arg(process.exitCode());
        return QStringLiteral("it ended with status %1").arg(process.exitCode());
    }

    // Says on the test's output what went wrong with the host: how it is and the end of what it
    // printed (its lines name callers and keys, never a value; its errors are in the output).
    void explain(const QString &what)
    {
        qWarning().noquote() << QStringLiteral("rovudova-testhost ") + what + QStringLiteral("; ") + status()
                                    + QStringLiteral("; the end of its output:\n")
                                    + QString::fromUtf8(readOutput().right(2000));
        m_explained = true;
    }

    QByteArray readOutput()
    {
        m_out += process.readAllStandardOutput();
        return m_out;
    }

    ~TestHost()
    {
        if (QTest::currentTestFailed() && !m_explained && !process.program().isEmpty())
            explain(QStringLiteral("ran while the test failed"));
        if (process.state() != QProcess::NotRunning) {
            // The end of its standard input ends the host.
            process.closeWriteChannel();
            if (!process.waitForFinished(10000))
                process.kill();
        }
    }

private:
    QByteArray m_out;
    bool m_explained = false;
};
