#include "VaultStoreFixture.h"

#include "FakeAuthenticator.h"
#include "Support/Async.h"
#include "Vault/AppLock.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The vault store bound to the application lock: locking drops the decrypted vault and keeps
// the key; unlocking loads it again without asking the key store.
class TestVaultStoreLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockUnloadsTheStoreAndKeepsTheKey();
    void keyIsReadWhileTheUserIsAsked();
    void vaultIsOpenedAwayFromTheMainThread_data();
    void vaultIsOpenedAwayFromTheMainThread();
};

namespace {

// The threads that logged a moment, by its name.
QMultiHash<QString, QThread *> momentThreads;
QMutex momentMutex;

void recordMoment(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) != QLatin1String("com.zureriziv.rovudova.timing"))
        return;
    QMutexLocker locker(&momentMutex);
    momentThreads.insert(message.section(QLatin1Char(' '), 0, 0), QThread::currentThread());
}

} // namespace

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
    QVERIFY(f.store->queries().items().isEmpty());
    QCOMPARE(f.store->queries().suggestions().size(), 1);
    // Nothing done while locked reaches the file.
    f.store->markCopied(a.id);
    QCOMPARE(f.fileBytes(), stored);

    QCoro::waitFor(lock.unlock());
    QVERIFY(!lock.isLocked());
    QTRY_VERIFY(f.store->isLoaded());
    QCOMPARE(f.store->queries().items(), QList<Secret>{a});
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
    QTRY_VERIFY(store.queries().derivedKey("probe").has_value());
    QCOMPARE(f.keys.reads, readsBefore + 1);
    QVERIFY(!store.isLoaded());
    QVERIFY(store.queries().items().isEmpty());

    authenticator.answer(true);
    QTRY_VERIFY(!lock.isLocked());
    QVERIFY(store.isLoaded());
    QCOMPARE(store.queries().items().size(), 1);
    QCOMPARE(f.keys.reads, readsBefore + 1);
}

void TestVaultStoreLock::vaultIsOpenedAwayFromTheMainThread_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("a vault") << QByteArray();
    QTest::newRow("an unreadable file") << QByteArray("not a sealed vault");
    QTest::newRow("no file") << QByteArray("none");
}

// Once the user proved who they are, the vault file is read and decrypted on the store's
// worker (after the key, still being read here) while the main thread goes on; the lock opens
// onto the vault already loaded, so its first frame draws the list. What the store holds then
// is what a load on the main thread makes of the same files, an unreadable one included.
void TestVaultStoreLock::vaultIsOpenedAwayFromTheMainThread()
{
    QFETCH(QByteArray, file);
    VaultStoreFixture f;
    QVERIFY(f.load());
    QVERIFY(f.store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    QVERIFY(f.store->add(makeSecret(u"B"_s, u"value-b-000000000000002"_s)));
    if (file == "none") {
        QVERIFY(QFile::remove(f.vaultPath()));
    } else if (!file.isEmpty()) {
        QFile written(f.vaultPath());
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(file);
    }
    // What a load on this thread makes of these files, in another data folder.
    VaultStoreFixture expected;
    QDir().mkpath(expected.dataDirectory());
    if (file != "none")
        QVERIFY(QFile::copy(f.vaultPath(), expected.vaultPath()));
    expected.keys.stored = f.keys.stored;
    expected.reopen();
    QVERIFY(expected.load());

    // The next start, its key read held on the worker until the test lets it go.
    VaultStore &store = f.reopen();
    QSemaphore release;
    f.keys.beforeKeyRead = [&release] { release.acquire(); };
    FakeAuthenticator authenticator;
    authenticator.setAnswer(std::nullopt);
    AppLock lock(*f.defaults, f.clock, authenticator);
    lock.bindVaultStore(store);
    std::optional<bool> loadedAtTheOpening;
    connect(&lock, &AppLock::isLockedChanged, &store, [&](bool locked) {
        if (!locked)
            loadedAtTheOpening = store.isLoaded();
    });
    QLoggingCategory::setFilterRules(u"com.zureriziv.rovudova.timing.debug=true"_s);
    momentThreads.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMoment);

    Async::start(lock.unlock());
    authenticator.answer(true);
    // The main thread goes on while the worker waits: the lock stays shut, nothing loaded.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(lock.isLocked());
    QVERIFY(!store.isLoaded());
    release.release();
    QTRY_VERIFY(!lock.isLocked());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    f.keys.beforeKeyRead = nullptr;

    QCOMPARE(loadedAtTheOpening, std::optional<bool>(expected.store->isLoaded()));
    QCOMPARE(store.isLoaded(), expected.store->isLoaded());
    QCOMPARE(store.loadError(), expected.store->loadError());
    QCOMPARE(store.queries().items(), expected.store->queries().items());
    QCOMPARE(store.queries().items().size(), file.isEmpty() ? 2 : 0);
    {
        QMutexLocker locker(&momentMutex);
        const QList<QThread *> opening = momentThreads.values(u"vault.opening"_s);
        QCOMPARE(opening.size(), 1);
        QVERIFY(opening.first() != QThread::currentThread());
    }
    // An unreadable file was kept aside before anything could replace it.
    if (file == "not a sealed vault") {
        const QStringList kept = QDir(f.dataDirectory()).entryList({u"vault.cy.unreadable-*"_s});
        QCOMPARE(kept.size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestVaultStoreLock)
#include "tst_vaultstorelock.moc"
