// Signing in to the server store: verified TLS only, the password in the key store and nowhere
// else, signing out, and notifications that arrive without polling.

#include "CloudAccount.h"
#include "CloudSim.h"
#include "Container.h"
#include "FakeKeyStore.h"
#include "PgTestServer.h"
#include "PostgresBackend.h"
#include "UserDefaults.h"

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

    Result<void> signIn(Computer &computer, const QString &host, const QString &ca, const QString &password)
    {
        return wait(computer.account->signInToServer(host, m_server->port(), m_database, ca, QStringLiteral("anna_tls"), password));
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
        m_password = PostgresBackend::randomPassword();
        UserInfo anna;
        anna.login = QStringLiteral("anna_tls");
        anna.passwordVerifier = PostgresBackend::scramVerifier(m_password);
        anna.givenName = QStringLiteral("Anna");
        anna.email = QStringLiteral("anna@example.org");
        QVERIFY(!m_operator->createUser(anna).isEmpty());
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

    // Another device's write reaches this one at once, through LISTEN, with no poll running.
    void notificationsWithoutPolling()
    {
        Computer first;
        Computer second;
        QVERIFY(signIn(first, QStringLiteral("localhost"), m_server->caFile(), m_password));
        QVERIFY(signIn(second, QStringLiteral("localhost"), m_server->caFile(), m_password));
        QSignalSpy firstHeard(first.container.get(), &Container::remoteNotification);
        QSignalSpy secondHeard(second.container.get(), &Container::remoteNotification);
        QTest::qWait(200); // the sign-ins' own notices are past
        firstHeard.clear();
        secondHeard.clear();
        const ZoneID zone{QStringLiteral("notified-") + QUuid::createUuid().toString(QUuid::Id128).left(6)};
        QVERIFY(!wait(first.container->privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {})).saveResults.value(zone));
        QVERIFY(secondHeard.wait(1000));
        QTest::qWait(300);
        QCOMPARE(secondHeard.size(), 1);
        QCOMPARE(firstHeard.size(), 0);
    }
};

QTEST_GUILESS_MAIN(CloudServerAccount)
#include "tst_cloud_server_account.moc"
