#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

// Plays the application's side of the agent socket and drives the real cy-mcp binary as a
// child process whose environment the test controls.
class HelperHarness
{
public:
    HelperHarness()
    {
        socketPath = folder.filePath(QStringLiteral("cy.sock"));
        server.listen(socketPath);
    }

    ~HelperHarness()
    {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished();
        }
    }

    // The test's own environment (an isolated home) with CY_SOCK naming this harness's socket.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CY_SOCK"), socketPath);
        // The helper's own lines in Vietnamese, whatever the machine's locale.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("vi_VN.UTF-8"));
        return env;
    }

    // Starts the helper; with `expectConnection` also waits until it connected.
    bool start(const QProcessEnvironment &env, bool expectConnection = true)
    {
        helper.setProcessEnvironment(env);
        QObject::connect(&helper, &QProcess::readyReadStandardOutput, &helper,
                         [this] { stdoutBytes += helper.readAllStandardOutput(); });
        helper.start(QStringLiteral(CY_MCP_PATH), {});
        if (!helper.waitForStarted() || !expectConnection)
            return helper.state() == QProcess::Running || !expectConnection;
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 10000))
            return false;
        app = server.nextPendingConnection();
        QObject::connect(app, &QLocalSocket::readyRead, app, [this] { appBytes += app->readAll(); });
        QObject::connect(app, &QLocalSocket::disconnected, app, [this] { appEnded = true; });
        return true;
    }
    bool start() { return start(environment()); }

    // Complete lines the helper sent to the application, without their line feeds.
    QList<QByteArray> appLines() const { return completeLines(appBytes); }
    QList<QByteArray> stdoutLines() const { return completeLines(stdoutBytes); }

    bool waitForAppLines(int count, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return appLines().size() >= count; }, timeout);
    }

    bool waitForExit(int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return helper.state() == QProcess::NotRunning; }, timeout);
    }

    void sendFromApp(const QByteArray &bytes)
    {
        app->write(bytes);
        app->flush();
    }

    void sendRun(const QJsonObject &request) { sendFromApp(runLine(request)); }

    static QByteArray runLine(const QJsonObject &request)
    {
        return "#RUN " + QJsonDocument(request).toJson(QJsonDocument::Compact).toBase64() + '\n';
    }

    struct Result
    {
        QByteArray id;
        QJsonObject fields;
    };

    // The run results among the application's lines, in the order they came.
    QList<Result> results() const
    {
        QList<Result> found;
        for (const QByteArray &line : appLines()) {
            if (!line.startsWith("#RESULT "))
                continue;
            const QList<QByteArray> parts = line.mid(8).split(' ');
            const auto payload = QByteArray::fromBase64Encoding(parts.value(1), QByteArray::AbortOnBase64DecodingErrors);
            found.append({parts.value(0), payload ? QJsonDocument::fromJson(*payload).object() : QJsonObject()});
        }
        return found;
    }

    std::optional<QJsonObject> result(const QByteArray &id) const
    {
        for (const Result &r : results()) {
            if (r.id == id)
                return r.fields;
        }
        return std::nullopt;
    }

    std::optional<QJsonObject> waitForResult(const QByteArray &id, int timeout = 15000)
    {
        (void)QTest::qWaitFor([&] { return result(id).has_value(); }, timeout);
        return result(id);
    }

    QTemporaryDir folder;
    QString socketPath;
    QLocalServer server;
    QLocalSocket *app = nullptr;
    QProcess helper;
    QByteArray appBytes;
    QByteArray stdoutBytes;
    bool appEnded = false;

private:
    static QList<QByteArray> completeLines(const QByteArray &bytes)
    {
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast(); // the part after the last line feed is not a line yet
        return lines;
    }
};
