#include "Platform/KeyStore/FakeKeyStore.h"
#include "Model/KeyedHash.h"
#include "Vault/VaultKeyCache.h"

#include <QMessageAuthenticationCode>
#include <QTest>

namespace {
const MayCreateVaultKey firstRun = [] { return true; };
} // namespace

// Finding or making the vault key, and the store's cache of it. A new key is made only on a
// definite "no such item" on a first run; every other answer leaves the key store as it was.
class TestVaultKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunMakesOneKey();
    void storedKeyIsUsedAsItIs();
    void failuresNeverMakeAKey_data();
    void failuresNeverMakeAKey();
    void refusedStoreDropsTheKey();
    void cacheAsksOnceThenKeeps();
    void cacheRetriesUntilAKeyIsFound();
    void derivedKeys();
    void cacheKeepsDerivedKeysPerPurpose();
    void keyedHashAgreesWithQt();
};

void TestVaultKey::firstRunMakesOneKey()
{
    FakeKeyStore store;
    const Result<VaultKey> key = loadOrCreateVaultKey(store, firstRun);
    QVERIFY(key.ok());
    QCOMPARE(store.stores, 1);
    QCOMPARE(*store.stored, key->bytes());
    QCOMPARE(key->bytes().size(), 32);
}

void TestVaultKey::storedKeyIsUsedAsItIs()
{
    FakeKeyStore store;
    store.stored = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1eff");
    const Result<VaultKey> key = loadOrCreateVaultKey(store, firstRun);
    QVERIFY(key.ok());
    QCOMPARE(key->bytes(), *store.stored);
    QCOMPARE(store.stores, 0);
}

void TestVaultKey::failuresNeverMakeAKey_data()
{
    QTest::addColumn<int>("code"); // 0: a stored item of the wrong size
    QTest::newRow("unreachable") << int(KeyStore::unavailable);
    QTest::newRow("failing") << int(KeyStore::failed);
    QTest::newRow("item of 16 bytes") << 0;
    // The store answers "none", but a vault sealed under some key is already there.
    QTest::newRow("no key for an existing vault") << int(KeyStore::missingForVault);
}

void TestVaultKey::failuresNeverMakeAKey()
{
    QFETCH(int, code);
    FakeKeyStore store;
    const bool vaultExists = code == KeyStore::missingForVault;
    if (code == 0)
        store.stored = QByteArray(16, 'k');
    else if (!vaultExists)
        store.readError = KeyStore::error(KeyStore::ErrorCode(code), QStringLiteral("backend says no"));

    int asked = 0;
    const Result<VaultKey> key = loadOrCreateVaultKey(store, [&] {
        ++asked;
        return !vaultExists;
    });
    QVERIFY(!key.ok());
    QCOMPARE(key.error().domain, QString(KeyStore::errorDomain));
    QCOMPARE(asked, vaultExists ? 1 : 0);
    if (vaultExists)
        QCOMPARE(key.error().code, int(KeyStore::missingForVault));
    else if (code != 0)
        QCOMPARE(key.errorMessage(), QStringLiteral("backend says no"));
    QCOMPARE(store.stores, 0);
    if (code == 0)
        QCOMPARE(*store.stored, QByteArray(16, 'k'));
}

void TestVaultKey::refusedStoreDropsTheKey()
{
    FakeKeyStore store;
    store.storeError = KeyStore::error(KeyStore::failed, QStringLiteral("collection is locked"));
    VaultKeyCache cache(store, firstRun);
    QVERIFY(!cache.currentKey());
    QCOMPARE(cache.lastError()->message, QStringLiteral("collection is locked"));
    QVERIFY(!store.stored);

    // The next call tries again and keeps the key it could store.
    store.storeError.reset();
    const std::optional<VaultKey> key = cache.currentKey();
    QVERIFY(key);
    QCOMPARE(*store.stored, key->bytes());
    QVERIFY(!cache.lastError());
}

void TestVaultKey::cacheAsksOnceThenKeeps()
{
    FakeKeyStore store;
    VaultKeyCache cache(store, firstRun);
    const std::optional<VaultKey> first = cache.currentKey();
    QVERIFY(first);
    QCOMPARE(store.reads, 1);
    QCOMPARE(store.stores, 1);

    store.makeUnavailable();
    const std::optional<VaultKey> second = cache.currentKey();
    QVERIFY(second && *second == *first);
    QCOMPARE(store.reads, 1);
    QCOMPARE(store.stores, 1);
}

void TestVaultKey::cacheRetriesUntilAKeyIsFound()
{
    FakeKeyStore store;
    store.stored = QByteArray(32, 'x');
    store.makeFailing();
    VaultKeyCache cache(store, firstRun);
    QVERIFY(!cache.currentKey());
    QVERIFY(!cache.currentKey());
    QCOMPARE(store.reads, 2);

    store.readError.reset(); // the keyring was unlocked meanwhile
    const std::optional<VaultKey> key = cache.currentKey();
    QVERIFY(key);
    QCOMPARE(key->bytes(), QByteArray(32, 'x'));
    QCOMPARE(store.stores, 0);
}

// HKDF-SHA-256 as OpenSSL computes it ("openssl kdf ... HKDF"), one key per purpose.
void TestVaultKey::derivedKeys()
{
    const VaultKey key = *VaultKey::fromBytes(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
    QCOMPARE(key.derive("rovudova scan cursors").toHex(), QByteArray("8880ae4228c06f20722afc1a90ddcec279b68440d711763c64dac4d2f4cd59c7"));
    QVERIFY(key.derive("another purpose") != key.derive("rovudova scan cursors"));
}

// The cache derives each purpose's key once and gives it again; another purpose gets its own,
// and nothing is given before the key is read.
void TestVaultKey::cacheKeepsDerivedKeysPerPurpose()
{
    FakeKeyStore store;
    store.stored = QByteArray(32, 'k');
    VaultKeyCache cache(store, firstRun);
    QVERIFY(!cache.derivedKey("rovudova sync bases of keys"));
    const VaultKey key = *cache.currentKey();
    for (int round = 0; round < 2; ++round)
        for (const QByteArrayView purpose : {QByteArrayView("rovudova sync bases of keys"), QByteArrayView("another purpose")})
            QCOMPARE(cache.derivedKey(purpose), std::optional(key.derive(purpose)));
    QCOMPARE(store.reads, 1);
}

// Hashes kept in the vault file were made with Qt's HMAC: the prepared one must give the same
// for keys shorter than, as long as and longer than a SHA-256 block, and stay the same when one
// prepared key hashes many messages.
void TestVaultKey::keyedHashAgreesWithQt()
{
    const QList<QByteArray> messages{QByteArray(), QByteArray("{\"v\":\"sk_live\"}"), QByteArray(1000, 'm')};
    for (const int keySize : {0, 32, 64, 65, 200}) {
        QByteArray key(keySize, Qt::Uninitialized);
        for (int i = 0; i < keySize; ++i)
            key[i] = char(i * 7 + 1);
        const KeyedHash prepared(key);
        for (int round = 0; round < 2; ++round)
            for (const QByteArray &message : messages)
                QCOMPARE(prepared.of(message), QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256));
    }
}

QTEST_GUILESS_MAIN(TestVaultKey)
#include "tst_vaultkey.moc"
