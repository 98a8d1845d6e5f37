#include "VaultStoreFixture.h"

#include "FakeAuthenticator.h"
#include "Vault/AppLock.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The vault store bound to the application lock: locking drops the decrypted vault and keeps
// the key; unlocking loads it again without asking the key store.
class TestVaultStoreLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockUnloadsTheStoreAndKeepsTheKey();
};

void TestVaultStoreLock::lockUnloadsTheStoreAndKeepsTheKey()
{
    VaultStoreFixture f;
    FakeAuthenticator authenticator;
    AppLock lock(*f.defaults, f.clock, authenticator);
    QVERIFY(lock.isLocked());
    lock.bindVaultStore(*f.store);

    lock.setLocked(false);
    QTRY_VERIFY(f.store->isLoaded());
    const Secret a = *f.store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f.store->suggest(Detection::detect(u"value-copied-0000000001"_s), SecretSuggestion::Clipboard{});
    f.store->suggest(Detection::detect(u"value-agent-00000000001"_s), SecretSuggestion::Agent{u"claude"_s});
    const QByteArray stored = f.fileBytes();

    lock.lockNow();
    QVERIFY(lock.isLocked());
    QVERIFY(!f.store->isLoaded());
    QVERIFY(f.store->items().isEmpty());
    QCOMPARE(f.store->suggestions().size(), 1);
    // Nothing done while locked reaches the file.
    f.store->markCopied(a.id);
    QCOMPARE(f.fileBytes(), stored);

    QCoro::waitFor(lock.unlock());
    QVERIFY(!lock.isLocked());
    QTRY_VERIFY(f.store->isLoaded());
    QCOMPARE(f.store->items(), QList<Secret>{a});
    QCOMPARE(f.keys.reads, 1); // the key stayed cached across the lock
}

QTEST_GUILESS_MAIN(TestVaultStoreLock)
#include "tst_vaultstorelock.moc"
