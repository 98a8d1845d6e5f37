#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// A private X server for tests: Xvfb on a display it picks itself (-displayfd), so tests
// running side by side never collide, reachable only through its local socket and with a
// cookie of its own, so no other user's program can connect. That socket is the abstract one
// alone (-nolisten unix): -displayfd picks a number whose abstract socket is free in this
// network namespace, but /tmp/.X11-unix is shared with servers of other namespaces (other
// containers, sandboxes) that may pick the same number and replace the file. And it never
// resets (-noreset): a server resetting once its last client left (between two hosts a test
// starts) re-creates a replaced socket file and stops answering new connections. environment() is what a client
// process needs to draw on it; useInThisProcess() points this process at it (call it before
// the QGuiApplication exists). The server ends with the object.
//
//   XvfbServer x;
//   QVERIFY2(x.start(), qPrintable(x.error()));
//   process.setProcessEnvironment(x.environment());
class XvfbServer {
public:
    ~XvfbServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    bool start()
    {
        QByteArray cookie(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(cookie.data()), cookie.size() / 4);
        m_cookie = QString::fromLatin1(cookie.toHex());
        // The server takes every cookie of its file, whatever display the entry names.
        const QString serverAuth = m_dir.filePath(QStringLiteral("server.auth"));
        if (!addCookie(serverAuth, QStringLiteral(":0")))
            return false;
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"), serverAuth,
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-nolisten"),
                               QStringLiteral("unix"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1400x1000x24")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return fail(QStringLiteral("Xvfb does not start: %1").arg(m_server.errorString()));
        QByteArray number;
        while (!number.contains('\n')) {
            if (!m_server.waitForReadyRead(20000))
                return fail(QStringLiteral("Xvfb names no display: %1").arg(QString::fromLocal8Bit(m_server.readAllStandardError())));
            number += m_server.readAllStandardOutput();
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return addCookie(m_dir.filePath(QStringLiteral("client.auth")), m_display);
    }

    QString display() const { return m_display; }
    QString error() const { return m_error; }

    void useInThisProcess() const
    {
        const QProcessEnvironment environment = this->environment();
        for (const QString &name : {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"), QStringLiteral("QT_QPA_PLATFORM")})
            qputenv(name.toLocal8Bit().constData(), environment.value(name).toLocal8Bit());
    }

    // The system environment with this display, its cookie and the X platform.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("XAUTHORITY"), m_dir.filePath(QStringLiteral("client.auth")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

private:
    bool addCookie(const QString &file, const QString &display)
    {
        QProcess xauth;
        xauth.start(QStringLiteral("xauth"), {QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("add"),
                                              display, QStringLiteral("."), m_cookie});
        if (!xauth.waitForFinished(10000) || xauth.exitCode() != 0)
            return fail(QStringLiteral("xauth fails: %1").arg(QString::fromLocal8Bit(xauth.readAllStandardError())));
        return true;
    }

    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_cookie;
    QString m_display;
    QString m_error;
};

// The main() of a test that draws in its own process: the process on a private X server for
// the whole run, the application object (Application) made once the server is there.
template <typename Application, typename Test>
int runTestOnPrivateDisplay(int argc, char *argv[], const char *name)
{
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s: no X server: %s\n", name, qPrintable(server.error()));
        return 1;
    }
    server.useInThisProcess();
    Application app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
