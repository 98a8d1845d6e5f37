#pragma once

#include "Cloud/PostgresBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ck::testing {

// A throwaway PostgreSQL server for the tests of one program: initdb with scram-sha-256 in a
// temporary folder (its socket there), 127.0.0.1 on a free port with TLS from a CA made here,
// every statement logged (unless turned off before the first use: a benchmark measures the
// store, not the writing of a log no real server keeps). Started on first use, stopped and
// removed when the program ends, however it ends (see startGuard()). initdb refuses root, so a
// test running as root runs the server as Debian's postgres user.
class PgTestServer {
public:
    // The program's server; none (see skipReason()) when no PostgreSQL server program is
    // installed. A server that is installed but does not start is a failure, not a skip.
    static PgTestServer *shared()
    {
        static std::unique_ptr<PgTestServer> server;
        static bool tried = false;
        if (!tried) {
            tried = true;
            if (!binDir().isEmpty()) {
                server.reset(new PgTestServer);
                if (!server->start())
                    qFatal("the PostgreSQL test server did not start: %s", qPrintable(server->m_error));
                qAddPostRoutine([] { server.reset(); });
            }
        }
        return server.get();
    }
    static void setStatementLogging(bool on) { statementLogging() = on; }
    static QString skipReason() { return QStringLiteral("no PostgreSQL server program is installed (Debian package postgresql)"); }

    ~PgTestServer()
    {
        if (m_started)
            run(binDir() + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                                                       QStringLiteral("-w"), QStringLiteral("stop")});
    }

    QString socketDir() const { return m_dir.path(); }
    int port() const { return m_port; }
    QString caFile() const { return m_dir.path() + QStringLiteral("/ca.crt"); }
    QString logFile() const { return m_dir.path() + QStringLiteral("/server.log"); }
    QString superPassword() const { return m_superPassword; }
    QString folder() const { return m_dir.path(); }

    // The operator's connection string to `database` over the socket.
    QString conninfo(const QString &database) const
    {
        return operatorConninfo(database) + QStringLiteral(" password=") + m_superPassword;
    }
    // The same without the password, as the operator's tool takes it (the password then comes
    // on its standard input).
    QString operatorConninfo(const QString &database) const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres sslmode=disable").arg(socketDir()).arg(m_port).arg(database);
    }

    // A new database with the store installed in it: a copy of one installed once.
    QString createStore()
    {
        if (!m_templateMade) {
            superQuery(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ck_template"));
            ServerAddress operatorAddress;
            operatorAddress.conninfo = conninfo(QStringLiteral("ck_template"));
            PostgresBackend(operatorAddress).install();
            m_templateMade = true;
        }
        const QString name = QStringLiteral("ck_%1").arg(++m_databases);
        superQuery(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE ck_template").arg(name));
        return name;
    }

    // Runs `sql` as the superuser in `database`, with the store's schema first in the path.
    void superQuery(const QString &database, const QString &sql) const
    {
        const QString connection = QStringLiteral("pgtest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setConnectOptions(conninfo(database));
            if (!db.open())
                qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET search_path = ck, public")) || !q.exec(sql))
                qFatal("cannot run %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // Everything pg_dump writes of `database`.
    QByteArray dumpDatabase(const QString &database) const
    {
        QProcess dump;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), m_superPassword);
        dump.setProcessEnvironment(env);
        dump.start(binDir() + QStringLiteral("/pg_dump"), {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"),
                                                           QString::number(m_port), QStringLiteral("-U"), QStringLiteral("postgres"),
                                                           database});
        if (!dump.waitForFinished(60000) || dump.exitCode() != 0)
            qFatal("pg_dump failed: %s", dump.readAllStandardError().constData());
        return dump.readAllStandardOutput();
    }

    // Stops the server, ending every connection, and starts it again, as an operator's upgrade
    // would. False when it did not come back.
    bool restart() const
    {
        return run(binDir() + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logFile(),
                                                          QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                                                          QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("restart")});
    }

    QByteArray serverLog() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The newest installed server's programs; empty when none is installed.
    static QString binDir()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &version : versions)
            if (QFile::exists(root.filePath(version + QStringLiteral("/bin/initdb"))))
                return root.filePath(version + QStringLiteral("/bin"));
        return {};
    }

private:
    PgTestServer() = default;

    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }

    static bool asRoot() { return ::geteuid() == 0; }

    static bool &statementLogging()
    {
        static bool on = true;
        return on;
    }

    // Runs a server program, as the postgres user when we are root.
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (asRoot()) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw)
                return false;
            const uid_t uid = pw->pw_uid;
            const gid_t gid = pw->pw_gid;
            process.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
            });
        }
        process.start(program, arguments);
        const bool finished = process.waitForFinished(120000);
        const QString out = QString::fromLocal8Bit(process.readAll());
        if (output)
            *output = out;
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    bool fail(const QString &what)
    {
        m_error = what;
        return false;
    }

    bool makeCertificates()
    {
        const QString d = m_dir.path() + QLatin1Char('/');
        const QString openssl = QStringLiteral("openssl");
        const auto ssl = [&](const QStringList &arguments) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(openssl, arguments);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QFile ext(d + QStringLiteral("server.ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=DNS:localhost\n");
        ext.close();
        return ssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=rovudova test CA"),
                                 QStringLiteral("-keyout"), d + QStringLiteral("ca.key"), QStringLiteral("-out"), d + QStringLiteral("ca.crt")})
            && ssl(QStringList{QStringLiteral("req")} + ec
                   + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                                 d + QStringLiteral("server.key"), QStringLiteral("-out"), d + QStringLiteral("server.csr")})
            && ssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("server.csr"),
                    QStringLiteral("-CA"), d + QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), d + QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    d + QStringLiteral("server.ext"), QStringLiteral("-out"), d + QStringLiteral("server.crt")});
    }

    bool start()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!makeCertificates())
            return fail(QStringLiteral("openssl could not make the certificates"));
        m_superPassword = QUuid::createUuid().toString(QUuid::Id128);
        QFile pwfile(m_dir.path() + QStringLiteral("/pwfile"));
        if (!pwfile.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the password file"));
        pwfile.write(m_superPassword.toUtf8() + '\n');
        pwfile.close();
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return fail(QStringLiteral("no free port"));
            m_port = probe.serverPort();
        }
        if (asRoot()) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw)
                return fail(QStringLiteral("running as root, and there is no postgres user"));
            QStringList names = QDir(m_dir.path()).entryList(QDir::Files);
            names.append(QString());
            for (const QString &name : names)
                if (::chown(QFile::encodeName(m_dir.path() + QLatin1Char('/') + name).constData(), pw->pw_uid, pw->pw_gid) != 0)
                    return fail(QStringLiteral("cannot hand the folder to postgres"));
        }
        QFile::setPermissions(m_dir.path() + QStringLiteral("/server.key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString output;
        if (!run(binDir() + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("--auth-local=scram-sha-256"),
                  QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--pwfile=") + m_dir.path() + QStringLiteral("/pwfile"),
                  QStringLiteral("--no-sync")},
                 &output))
            return fail(QStringLiteral("initdb failed: ") + output);
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append))
            return fail(QStringLiteral("cannot write postgresql.conf"));
        conf.write(QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\nunix_socket_directories = '%2'\n"
                                  "ssl = on\nssl_cert_file = '%2/server.crt'\nssl_key_file = '%2/server.key'\n"
                                  "log_statement = '%3'\nlog_connections = on\nfsync = off\nsynchronous_commit = off\n"
                                  "full_page_writes = off\nmax_connections = 300\nshared_buffers = 32MB\n")
                       .arg(m_port)
                       .arg(m_dir.path(), statementLogging() ? QStringLiteral("all") : QStringLiteral("none"))
                       .toUtf8());
        conf.close();
        if (!run(binDir() + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logFile(),
                                                        QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                                        QStringLiteral("start")},
                 &output))
            return fail(QStringLiteral("pg_ctl start failed: ") + output + QString::fromLocal8Bit(serverLog()));
        m_started = true;
        if (!startGuard())
            return fail(QStringLiteral("cannot start the server's guard"));
        return true;
    }

    // The server outlives a program that is killed or aborts (its own process group, started
    // by pg_ctl), and the destructor does not run then: a guard process, outside the program's
    // process tree, waits for the end of a pipe only this program holds open and then stops the
    // server and removes its folder. After a normal end it finds both gone already.
    bool startGuard()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        // Made before the fork: the child only makes async-signal-safe calls.
        const QByteArray pgCtl = QFile::encodeName(binDir() + QStringLiteral("/pg_ctl"));
        const QByteArray data = QFile::encodeName(dataDir());
        const QByteArray folder = QFile::encodeName(m_dir.path());
        const char *script = "read _; \"$0\" -D \"$1\" -m immediate -w stop; rm -rf \"$2\"";
        const passwd *pw = asRoot() ? ::getpwnam("postgres") : nullptr;
        const uid_t uid = pw ? pw->pw_uid : ::geteuid();
        const gid_t gid = pw ? pw->pw_gid : ::getegid();
        const bool dropRoot = pw != nullptr;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        if (child == 0) {
            // Its own session, and orphaned at once, so that a test runner that kills the
            // program's process tree misses it.
            ::setsid();
            if (::fork() != 0)
                ::_exit(0);
            const int null = ::open("/dev/null", O_RDWR);
            if (::dup2(ends[0], 0) < 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
                ::_exit(126);
            ::close_range(3, ~0U, 0);
            if (dropRoot && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(126);
            ::execl("/bin/sh", "sh", "-c", script, pgCtl.constData(), data.constData(), folder.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(ends[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Never closed: it closes when the program ends, whichever way.
        m_guardPipe = ends[1];
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The postgres user must reach the folder: a test's own temporary folder may be closed to it.
    QTemporaryDir m_dir{(asRoot() ? QStringLiteral("/tmp") : QDir::tempPath()) + QStringLiteral("/rovudova-pg-XXXXXX")};
    QString m_superPassword;
    QString m_error;
    int m_port = 0;
    int m_databases = 0;
    bool m_started = false;
    bool m_templateMade = false;
    int m_guardPipe = -1;
};

} // namespace ck::testing
