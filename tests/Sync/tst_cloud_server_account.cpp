// Signing in to the server store: verified TLS only, the password in the key store and nowhere
// else, signing out, and notifications that arrive without polling.

#include "Cloud/CloudSim.h"
#include "Cloud/Container.h"
#include "Cloud/PostgresBackend.h"
#include "CloudToolRun.h"
#include "PgTestServer.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/KeyStore/KeyStore.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace ck;
using ck::testing::PgTestServer;
using ck::testing::wait;

namespace {

QCoro::Task<bool> refuse(QString) { co_return false; }

// One computer: data and settings folders, its key store, container and account.
struct Computer {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> settings;
    FakeKeyStore keys;
    std::unique_ptr<Container> container;
    std::unique_ptr<CloudAccount> account;

    Computer()
    {
        settings = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("settings.json")));
        ContainerConfig config;
        config.deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        config.backend = QStringLiteral("server");
        // A poll this slow never runs during a test: whatever arrives came through LISTEN.
        config.pollInterval = std::chrono::hours(1);
        container = std::make_unique<Container>(nullptr, config);
        account = std::make_unique<CloudAccount>(*container, keys, &refuse);
        account->setSettings(settings.get());
    }
    ~Computer()
    {
        account.reset();
        container.reset();
    }
    QByteArray settingsFile() const
    {
        QFile file(settings->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

class CloudServerAccount : public QObject {
    Q_OBJECT

    PgTestServer *m_server = nullptr;
    QString m_database;
    QString m_password;
    std::unique_ptr<PostgresBackend> m_operator;

    Result<void> signIn(Computer &computer, const QString &host, const QString &ca, const QString &password,
                        const QString &login = QStringLiteral("anna_tls"))
    {
        return wait(computer.account->signInToServer(host, m_server->port(), m_database, ca, login, password));
    }

    // A new user whose login signs in with the password given back.
    QString createUser(const QString &login, const QString &name)
    {
        const QString password = PostgresBackend::randomPassword();
        UserInfo user;
        user.login = login;
        user.passwordVerifier = PostgresBackend::scramVerifier(password);
        user.givenName = name;
        user.email = login + QStringLiteral("@example.org");
        return m_operator->createUser(user).isEmpty() ? QString() : password;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = PgTestServer::shared();
        if (!m_server)
            QSKIP(qPrintable(PgTestServer::skipReason()));
        m_database = m_server->createStore();
        ServerAddress address;
        address.conninfo = m_server->conninfo(m_database);
        m_operator = std::make_unique<PostgresBackend>(address);
        m_password = createUser(QStringLiteral("anna_tls"), QStringLiteral("Anna"));
        QVERIFY(!m_password.isEmpty());
    }

    void cleanupTestCase() { m_operator.reset(); }

    // Each refusal stores nothing: no setting, no key-store item.
    void refusedSignIns_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("withCA");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("error");
        QTest::newRow("no CA") << "localhost" << false << true << "Không kết nối an toàn được tới máy chủ: chứng chỉ không khớp";
        QTest::newRow("a name the certificate does not carry")
            << "127.0.0.1" << true << true << "Không kết nối an toàn được tới máy chủ: chứng chỉ không khớp";
        QTest::newRow("wrong password") << "localhost" << true << false << "Sai tên đăng nhập hoặc mật khẩu";
    }
    void refusedSignIns()
    {
        QFETCH(QString, host);
        QFETCH(bool, withCA);
        QFETCH(bool, rightPassword);
        QFETCH(QString, error);
        Computer computer;
        const Result<void> result =
            signIn(computer, host, withCA ? m_server->caFile() : QString(), rightPassword ? m_password : QStringLiteral("wrong-password"));
        QVERIFY(!result);
        QCOMPARE(result.errorMessage(), error);
        QVERIFY(computer.keys.items.isEmpty());
        QVERIFY(!computer.settings->contains(QStringLiteral("cloudBackend")));
        QVERIFY(!computer.settings->contains(QStringLiteral("cloudServerLogin")));
        QVERIFY(!computer.account->signedIn());
    }

    void signInAndOut()
    {
        Computer computer;
        const Result<void> result = signIn(computer, QStringLiteral("localhost"), m_server->caFile(), m_password);
        QVERIFY2(result, qPrintable(result ? QString() : result.errorMessage()));
        QVERIFY(computer.account->signedIn());
        QCOMPARE(computer.account->accountName(), QStringLiteral("Anna"));
        QCOMPARE(computer.settings->stringOrDefault(QStringLiteral("cloudBackend")), QStringLiteral("server"));
        QCOMPARE(computer.settings->stringOrDefault(QStringLiteral("cloudServerHost")), QStringLiteral("localhost"));
        QCOMPARE(computer.settings->intOrDefault(QStringLiteral("cloudServerPort"), 0), m_server->port());
        QCOMPARE(computer.settings->stringOrDefault(QStringLiteral("cloudServerDatabase")), m_database);
        QCOMPARE(computer.settings->stringOrDefault(QStringLiteral("cloudServerCA")), m_server->caFile());
        QCOMPARE(computer.settings->stringOrDefault(QStringLiteral("cloudServerLogin")), QStringLiteral("anna_tls"));
        QCOMPARE(computer.keys.items.value(QStringLiteral("cloud-password.anna_tls@localhost")), m_password.toUtf8());
        // The password is in the key store alone.
        QVERIFY(!computer.settingsFile().contains(m_password.toUtf8()));
        QVERIFY(!m_server->serverLog().contains(m_password.toUtf8()));
        const QString device = computer.container->config().deviceID;
        const auto bound = [&] {
            for (const StoreDump::Device &d : m_operator->dump().devices)
                if (d.deviceID == device)
                    return d.userName;
            return QString();
        };
        QVERIFY(!bound().isEmpty());

        const Result<void> out = wait(computer.account->signOut());
        QVERIFY(out);
        QVERIFY(!computer.account->signedIn());
        QVERIFY(!computer.keys.items.contains(QStringLiteral("cloud-password.anna_tls@localhost")));
        QCOMPARE(wait(computer.container->accountStatus()), AccountStatus::NoAccount);
        QVERIFY(bound().isEmpty());
    }

    // A socket folder needs no CA; its password item gets a name the key stores take (a folder
    // holds "/"), and the next start reads it back from the settings.
    void socketFolderSignIn()
    {
        Computer computer;
        const QString folder = m_server->socketDir();
        const Result<void> result = signIn(computer, folder, QString(), m_password);
        QVERIFY2(result, qPrintable(result ? QString() : result.errorMessage()));
        QVERIFY(computer.account->signedIn());
        const QString item = serverPasswordItem(QStringLiteral("anna_tls"), folder);
        QVERIFY(KeyStore::isValidItemName(item));
        QVERIFY(item.startsWith(QLatin1String("cloud-password.h-")));
        QCOMPARE(computer.keys.items.value(item), m_password.toUtf8());
        ContainerConfig config = ContainerConfig::forFolders(QString::fromLatin1(kContainerIdentifier), computer.dir.path(),
                                                             *computer.settings);
        QVERIFY(readServerPassword(config, computer.keys));
        QCOMPARE(config.server.password, m_password);
        QVERIFY(wait(computer.account->signOut()));
        QVERIFY(computer.keys.items.isEmpty());
        // A name and port that are an item name already keep the name they always had.
        QCOMPARE(serverPasswordItem(QStringLiteral("anna_tls"), QStringLiteral("db.example.org")),
                 QStringLiteral("cloud-password.anna_tls@db.example.org"));
    }

    // The tool's sign-in and sign-out on an application's folders: the password from standard
    // input into the folder's key store, and nowhere in the settings or the tool's output and log.
    void toolSignsInAndOut()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(data);
        QDir().mkpath(config);
        const QStringList folders{QStringLiteral("account"), QStringLiteral("--data-dir"), data, QStringLiteral("--config-dir"), config};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.zureriziv.rovudova.*=true"));
        const QStringList server{QStringLiteral("--host"), QStringLiteral("localhost"), QStringLiteral("--port"),
                                 QString::number(m_server->port()), QStringLiteral("--database"), m_database,
                                 QStringLiteral("--ca"), m_server->caFile(), QStringLiteral("--login"), QStringLiteral("anna_tls")};
        const QString item = config + QStringLiteral("/cloud-password.anna_tls@localhost.item");

        ToolRun run = runTool(folders + QStringList{QStringLiteral("sign-in-server")} + server, env, "wrong-password\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Sai tên đăng nhập hoặc mật khẩu")), qPrintable(run.err));
        QVERIFY(!QFile::exists(item));
        QString log = run.out + run.err;

        run = runTool(folders + QStringList{QStringLiteral("sign-in-server")} + server, env, m_password.toUtf8() + '\n');
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("account: Anna <anna_tls@example.org>\n")), qPrintable(run.out));
        QVERIFY(QFile::exists(item));
        log += run.out + run.err;
        // A later run finds the server through the settings and the password in the key store.
        run = runTool(folders + QStringList{QStringLiteral("status")}, env);
        QVERIFY2(run.out.startsWith(QStringLiteral("account: Anna <anna_tls@example.org>\n")), qPrintable(run.out + run.err));
        log += run.out + run.err;

        run = runTool(folders + QStringList{QStringLiteral("sign-out")}, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("signed out\n"));
        QVERIFY(!QFile::exists(item));
        log += run.out + run.err;

        QFile settings(config + QStringLiteral("/settings.json"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(m_password.toUtf8()));
        QVERIFY(!log.contains(m_password));
        QVERIFY(!m_server->serverLog().contains(m_password.toUtf8()));
    }

    // Another device's write reaches this one at once, through LISTEN, with no poll running.
    void notificationsWithoutPolling()
    {
        // A user of its own, whose first device makes the account's key and can write.
        const QString password = createUser(QStringLiteral("cara_notified"), QStringLiteral("Cara"));
        QVERIFY(!password.isEmpty());
        Computer first;
        Computer second;
        QVERIFY(signIn(first, QStringLiteral("localhost"), m_server->caFile(), password, QStringLiteral("cara_notified")));
        QVERIFY(signIn(second, QStringLiteral("localhost"), m_server->caFile(), password, QStringLiteral("cara_notified")));
        QCOMPARE(first.account->keyState(), CloudAccount::KeyState::ready);
        QSignalSpy firstHeard(first.container.get(), &Container::remoteNotification);
        QSignalSpy secondHeard(second.container.get(), &Container::remoteNotification);
        // Until a device has counted every notice of what was committed so far: the server sends
        // them with the answer to its next call at the latest; the store thread takes them
        // before it runs the call after that, whose answer then comes after them.
        const auto heardAll = [](Computer &computer) {
            for (int call = 0; call < 2; ++call)
                wait(computer.container->accountStatus());
        };
        // The sign-ins' own notices are let past.
        heardAll(first);
        heardAll(second);
        firstHeard.clear();
        secondHeard.clear();
        const ZoneID zone{QStringLiteral("notified-") + QUuid::createUuid().toString(QUuid::Id128).left(6)};
        QVERIFY(!wait(first.container->privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {})).saveResults.value(zone));
        // It comes unasked, with no call of the second device's, once the write is committed.
        QVERIFY(!secondHeard.isEmpty() || secondHeard.wait(5000));
        heardAll(first);
        heardAll(second);
        QCOMPARE(secondHeard.size(), 1);
        QCOMPARE(firstHeard.size(), 0);
    }
};

QTEST_GUILESS_MAIN(CloudServerAccount)
#include "tst_cloud_server_account.moc"
