#include "VaultStoreFixture.h"

#include "FakeAuthenticator.h"
#include "Support/Async.h"
#include "Vault/AppLock.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The vault store bound to the application lock: locking drops the decrypted vault and keeps
// the key; unlocking loads it again without asking the key store.
class TestVaultStoreLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockUnloadsTheStoreAndKeepsTheKey();
    void keyIsReadWhileTheUserIsAsked();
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

// The first unlock reads the vault key while the user answers: the vault opens in the turn the
// lock opens, so the frame after it draws the list, never an empty vault waiting for the key
// store. Nothing is decrypted before the answer.
void TestVaultStoreLock::keyIsReadWhileTheUserIsAsked()
{
    VaultStoreFixture f;
    QVERIFY(f.load());
    QVERIFY(f.store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    // The next start: the same files, nothing read yet.
    VaultStore &store = f.reopen();
    const int readsBefore = f.keys.reads;
    FakeAuthenticator authenticator;
    authenticator.setAnswer(std::nullopt);
    AppLock lock(*f.defaults, f.clock, authenticator);
    lock.bindVaultStore(store);

    Async::start(lock.unlock());
    QCOMPARE(authenticator.waiting(), 1);
    QTRY_VERIFY(store.derivedKey("probe").has_value());
    QCOMPARE(f.keys.reads, readsBefore + 1);
    QVERIFY(!store.isLoaded());
    QVERIFY(store.items().isEmpty());

    authenticator.answer(true);
    QTRY_VERIFY(!lock.isLocked());
    QVERIFY(store.isLoaded());
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(f.keys.reads, readsBefore + 1);
}

QTEST_GUILESS_MAIN(TestVaultStoreLock)
#include "tst_vaultstorelock.moc"
