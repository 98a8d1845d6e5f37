#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

// A private D-Bus session bus for one test program, with an optional gnome-keyring that
// serves the Secret Service on it. The bus activates nothing by itself, so a keyring that was
// stopped stays gone. Both die with the test program, whatever happens to it.
class TestSessionBus {
public:
    ~TestSessionBus()
    {
        stopKeyring();
        stop(m_bus);
    }

    // Starts the bus and points this process at it; false with a reason when it cannot.
    bool start(QString *why)
    {
        if (!m_dir.isValid())
            return fail(why, QStringLiteral("no temporary folder"));
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return fail(why, file.errorString());
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(m_dir.path()).toUtf8());
        file.close();

        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        m_bus.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        dieWithParent(m_bus);
        m_bus.start();
        if (!m_bus.waitForStarted(5000))
            return fail(why, QStringLiteral("dbus-daemon does not start: ") + m_bus.errorString());
        QElapsedTimer timer;
        timer.start();
        while (!m_bus.canReadLine() && timer.elapsed() < 5000)
            m_bus.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty())
            return fail(why, QStringLiteral("dbus-daemon printed no address"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        return true;
    }

    QString address() const { return m_address; }

    // Starts gnome-keyring's Secret Service, its login keyring unlocked with a test password.
    bool startKeyring(QString *why)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_keyring.setProcessEnvironment(env);
        m_keyring.setProgram(QStringLiteral("gnome-keyring-daemon"));
        m_keyring.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                QStringLiteral("--components=secrets")});
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dieWithParent(m_keyring);
        m_keyring.start();
        if (!m_keyring.waitForStarted(5000))
            return fail(why, QStringLiteral("gnome-keyring-daemon does not start: ") + m_keyring.errorString());
        m_keyring.write("test-password");
        m_keyring.closeWriteChannel();
        return true;
    }

    void stopKeyring() { stop(m_keyring); }

private:
    static bool fail(QString *why, const QString &message)
    {
        if (why)
            *why = message;
        return false;
    }

    static void dieWithParent(QProcess &process)
    {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
};
