#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/KeyStore/SecretServiceKeyStore.h"
#include "Platform/KeyStore/VaultKeyStore.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "TestKeyring.h"
#include "Vault/VaultKeyCache.h"
#include "Vault/VaultStore.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>
#include <QScopeGuard>
#include <QThread>

// The Secret Service backend against a real gnome-keyring on a private session bus.
class TestSecretServiceKeyStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noItemIsADefiniteAnswer();
    void firstRunMakesTheKeyInTheSecretService();
    void vaultStoreReadsTheKeyOnItsWorker();
    void itemsBesideTheVaultKey();
    void unreachableServiceGivesNoNewKey();
    void firstRunWithoutServiceUsesTheKeyFile();
    void serviceThatRefusesIsThere();

private:
    TestSessionBus m_bus;
    QTemporaryDir m_dir;
};

namespace {

const MayCreateVaultKey firstRun = [] { return true; };

// The application's key store over the real Secret Service, with its key file and settings
// under a name of the test's own.
struct Stores {
    Stores(const QTemporaryDir &dir, const QString &name)
        : file(dir.filePath(name + QStringLiteral("/vault.key")))
        , settings(dir.filePath(name + QStringLiteral("-settings.json")))
        , store(service, file, settings)
    {
    }
    SecretServiceKeyStore service;
    FileKeyStore file;
    UserDefaults settings;
    VaultKeyStore store;
};

// A Secret Service that is on the bus and answers every call with an error of its own, one
// that GIO has no name for. It runs on a thread of its own: libsecret's calls block the test.
class RefusingSecretService final : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        connection.send(message.createErrorReply(QStringLiteral("org.example.Keyring.Error.Refused"),
                                                 QStringLiteral("the keyring refuses this application")));
        return true;
    }
};

} // namespace

void TestSecretServiceKeyStore::initTestCase()
{
    QString why;
    QVERIFY2(startKeyringOnPrivateBus(m_bus, &why), qPrintable(why));
}

void TestSecretServiceKeyStore::noItemIsADefiniteAnswer()
{
    SecretServiceKeyStore store;
    const Result<std::optional<QByteArray>> r = store.readVaultKey();
    QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
    QVERIFY(!r.value());
}

void TestSecretServiceKeyStore::firstRunMakesTheKeyInTheSecretService()
{
    Stores s(m_dir, QStringLiteral("main"));
    auto &[service, file, settings, store] = s;

    const Result<VaultKey> key = loadOrCreateVaultKey(store, firstRun);
    QVERIFY2(key.ok(), qPrintable(key.errorMessage()));
    QCOMPARE(store.backend(), VaultKeyStore::Backend::secretService);
    QVERIFY(!QFile::exists(file.path()));

    // Read back raw, every byte as it was made.
    const Result<std::optional<QByteArray>> raw = service.readVaultKey();
    QVERIFY(raw.ok() && raw.value());
    QCOMPARE(*raw.value(), key->bytes());

    const Result<VaultKey> again = loadOrCreateVaultKey(store, firstRun);
    QVERIFY(again.ok());
    QVERIFY(again.value() == key.value());
}

void TestSecretServiceKeyStore::vaultStoreReadsTheKeyOnItsWorker()
{
    // The vault store asks libsecret from a worker thread, never from the main thread.
    Stores s(m_dir, QStringLiteral("main"));
    const QString data = m_dir.filePath(QStringLiteral("vault-data"));
    {
        VaultStore store(data, s.store, s.settings, Clock::system());
        QVERIFY(QCoro::waitFor(store.load()));
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = QStringLiteral("Stored under the keyring's key");
        secret.value = QStringLiteral("value-0000000000000001");
        QVERIFY(store.add(secret));
        QVERIFY(!store.loadError());
    }
    VaultStore next(data, s.store, s.settings, Clock::system());
    QVERIFY(QCoro::waitFor(next.load()));
    QCOMPARE(next.queries().items().size(), 1);
    QVERIFY(!next.loadError());
}

void TestSecretServiceKeyStore::itemsBesideTheVaultKey()
{
    SecretServiceKeyStore store;
    const Result<std::optional<QByteArray>> vaultKey = store.readVaultKey();
    QVERIFY(vaultKey.ok());
    const QString name = QStringLiteral("cloud-key._0123456789abcdef0123456789abcdef");
    const QString other = QStringLiteral("cloud-key._fedcba9876543210fedcba9876543210");
    QVERIFY(store.readItem(name).ok() && !store.readItem(name).value());
    QVERIFY(store.deleteItem(name).ok());

    QVERIFY(store.storeItem(name, QByteArray(32, '\x01')).ok());
    QVERIFY(store.storeItem(other, QByteArray(32, '\x02')).ok());
    QVERIFY(store.storeItem(name, QByteArray(32, '\x03')).ok()); // replaces
    QCOMPARE(*store.readItem(name).value(), QByteArray(32, '\x03'));
    QCOMPARE(*store.readItem(other).value(), QByteArray(32, '\x02'));

    // One item under the cloud service with the item's name as the account.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                         QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("service"), QStringLiteral("com.zureriziv.rovudova.cloud")},
                                                        {QStringLiteral("account"), name}});
    const QDBusMessage found = QDBusConnection::sessionBus().call(search);
    QVERIFY2(found.type() == QDBusMessage::ReplyMessage, qPrintable(found.errorMessage()));
    const auto paths = [](const QVariant &v) { return qdbus_cast<QList<QDBusObjectPath>>(v); };
    QCOMPARE(paths(found.arguments().at(0)).size() + paths(found.arguments().at(1)).size(), 1);

    QVERIFY(store.deleteItem(name).ok());
    QVERIFY(!store.readItem(name).value());
    QCOMPARE(*store.readItem(other).value(), QByteArray(32, '\x02'));
    QVERIFY(store.deleteItem(other).ok());
    // The vault key is as it was.
    const Result<std::optional<QByteArray>> after = store.readVaultKey();
    QVERIFY(after.ok());
    QCOMPARE(after.value(), vaultKey.value());
}

void TestSecretServiceKeyStore::unreachableServiceGivesNoNewKey()
{
    Stores s(m_dir, QStringLiteral("main"));
    auto &[service, file, settings, store] = s;
    QCOMPARE(store.backend(), VaultKeyStore::Backend::secretService);

    m_bus.stopKeyring();
    const Result<std::optional<QByteArray>> r = service.readVaultKey();
    QVERIFY(!r.ok());
    QCOMPARE(r.error().domain, QString(KeyStore::errorDomain));
    QCOMPARE(r.error().code, int(KeyStore::unavailable));
    QVERIFY(!r.errorMessage().isEmpty());

    const Result<VaultKey> key = loadOrCreateVaultKey(store, firstRun);
    QVERIFY(!key.ok());
    QCOMPARE(key.error().domain, QString(KeyStore::errorDomain));
    VaultKeyCache cache(store, firstRun);
    QVERIFY(!cache.currentKey());
    QVERIFY(cache.lastError());
    // Nothing was made anywhere, and the record still names the Secret Service.
    QVERIFY(!QFile::exists(file.path()));
    QCOMPARE(store.backend(), VaultKeyStore::Backend::secretService);
}

void TestSecretServiceKeyStore::firstRunWithoutServiceUsesTheKeyFile()
{
    // Runs after the keyring stopped: a first run on a desktop without a Secret Service.
    Stores s(m_dir, QStringLiteral("other"));
    auto &[service, file, settings, store] = s;

    const Result<VaultKey> key = loadOrCreateVaultKey(store, firstRun);
    QVERIFY2(key.ok(), qPrintable(key.errorMessage()));
    QCOMPARE(store.backend(), VaultKeyStore::Backend::file);
    QVERIFY(store.usesKeyFile());
    QVERIFY(QFile::exists(file.path()));
}

void TestSecretServiceKeyStore::serviceThatRefusesIsThere()
{
    // Runs after the keyring stopped. A service that answers, even with an error, may hold the
    // key: that is no reason to make a new one in the key file.
    const QString connectionName = QStringLiteral("refusing-secret-service");
    QThread thread;
    auto *service = new RefusingSecretService;
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), connectionName);
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), service, QDBusConnection::SubPath));
    service->moveToThread(&thread);
    thread.start();
    const auto cleanup = qScopeGuard([&] {
        bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
        bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(connectionName);
        QMetaObject::invokeMethod(service, [service] { delete service; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    });
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

    Stores s(m_dir, QStringLiteral("refused"));
    auto &[secretService, file, settings, store] = s;
    // libsecret learns of the name's new owner through the event loop.
    Result<std::optional<QByteArray>> read = secretService.readVaultKey();
    const bool answered = QTest::qWaitFor([&] {
        read = secretService.readVaultKey();
        return read.ok() || read.errorMessage().contains(QStringLiteral("refuses"));
    }, 5000);
    QVERIFY2(answered, qPrintable(read.errorMessage()));
    QVERIFY(!read.ok());
    QCOMPARE(read.error().code, int(KeyStore::failed));
    const Result<VaultKey> key = loadOrCreateVaultKey(store, firstRun);
    QVERIFY(!key.ok());
    QVERIFY(!QFile::exists(file.path()));
    QVERIFY(!store.backend());
}

QTEST_GUILESS_MAIN(TestSecretServiceKeyStore)
#include "tst_secretservicekeystore.moc"
