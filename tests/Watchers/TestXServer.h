#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// A private X server for the tests that need a real clipboard: Xvfb on the first free display,
// which it reports through -displayfd, so tests running side by side never collide, and a
// random cookie in an authority file of its own, so no other user's program can connect.
// start() points DISPLAY and XAUTHORITY at it for this process and the programs it starts;
// call it before the QGuiApplication exists. The server ends with the object.
class TestXServer {
public:
    ~TestXServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    // An empty text when the server runs, else why it does not.
    QString start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString authority = m_dir.filePath(QStringLiteral("Xauthority"));
        QByteArray cookie(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(cookie.data()), cookie.size() / 4);
        // One entry for any display (family "wild"): the display is not known before the start.
        QProcess xauth;
        xauth.start(QStringLiteral("xauth"), {QStringLiteral("-q"), QStringLiteral("-f"), authority, QStringLiteral("nmerge"), QStringLiteral("-")});
        xauth.write("ffff 0000 0000 0012 " + QByteArray("MIT-MAGIC-COOKIE-1").toHex() + " 0010 " + cookie.toHex() + "\n");
        xauth.closeWriteChannel();
        if (!xauth.waitForFinished(10000) || xauth.exitCode() != 0)
            return QStringLiteral("xauth failed: ") + QString::fromLocal8Bit(xauth.readAllStandardError());

        int fds[2];
        if (::pipe(fds) != 0)
            return QStringLiteral("no pipe");
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-auth"), authority,
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1024x768x24")});
        ::close(fds[1]);
        if (!m_server.waitForStarted(10000)) {
            ::close(fds[0]);
            return QStringLiteral("Xvfb does not start");
        }
        QByteArray number;
        while (!number.endsWith('\n')) {
            pollfd wait{fds[0], POLLIN, 0};
            if (::poll(&wait, 1, 20000) <= 0)
                break;
            char c = 0;
            const ssize_t got = ::read(fds[0], &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            number.append(c);
        }
        ::close(fds[0]);
        if (!number.endsWith('\n'))
            return QStringLiteral("Xvfb reported no display");
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", m_display.toLocal8Bit());
        qputenv("XAUTHORITY", authority.toLocal8Bit());
        return {};
    }

    QString display() const { return m_display; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_display;
};
