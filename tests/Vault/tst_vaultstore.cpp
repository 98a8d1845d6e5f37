#include "VaultStoreFixture.h"

#include "../HostileFile.h"
#include "Support/Localization.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>

using namespace Qt::StringLiterals;

// Loading, saving and unloading the vault: what reaches the vault file, when, and what
// happens to a file the store cannot read.
class TestVaultStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { f = std::make_unique<VaultStoreFixture>(); }
    void cleanup() { f.reset(); }

    void firstStartIsEmptyUntilTheFirstChange();
    void roundTrip();
    void loadReadsOnce();
    void noKeyLeavesTheStoreUnloaded();
    void keyIsReadOffTheMainThread();
    void nothingIsWrittenWhileUnloaded();
    void unloadKeepsKeyErrorAndCounts();
    void undecryptableFileIsKeptAside_data();
    void undecryptableFileIsKeptAside();
    void unreadableFileIsNeverOverwritten();
    void fileIsNotOverwrittenWhenItsCopyCannotBeMade();
    void failedSaveLeavesThePreviousVault_data();
    void failedSaveLeavesThePreviousVault();
    void failedChangeIsUndoneAndAnswered_data();
    void failedChangeIsUndoneAndAnswered();
    void noNewKeyOverAnExistingVault_data();
    void noNewKeyOverAnExistingVault();
    void hostileVaultFileIsRefusedAtOnce_data();
    void hostileVaultFileIsRefusedAtOnce();
    void countsFollowHealthAndOutliveTheRun();
    void lookupsFollowEveryMoveOfTheItems();
    void addDuringTheLoadsEncodingWritesWhatALaterAddWould();

private:
    std::unique_ptr<VaultStoreFixture> f;
};

namespace {

const QString kKeyMessage = u"Không đọc được khoá trong kho khoá của máy"_s;
const QString kDecryptMessage = u"Không giải mã được kho trên máy (đã sao lưu tệp cũ)"_s;
const QString kMissingKeyMessage = u"Kho trên máy đã có nhưng chưa tìm thấy khoá của nó (kho khoá của máy chưa sẵn sàng?). "
                                   "Kho chưa được mở và không bị ghi đè; lần mở sau sẽ thử lại."_s;
const QString kSaveMessage = u"Không lưu được kho trên máy: "_s;
const QString kReadMessage = u"Không đọc được tệp kho trên máy: "_s;

// A writer on a full disk.
AtomicFile::Options diskFull()
{
    AtomicFile::Options full;
    full.writeChunk = [](int, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    return full;
}

// A key store that answers only when the test opens its gate, as a Secret Service does while
// it waits for the user to unlock the keyring.
class GatedKeyStore final : public KeyStore {
public:
    QSemaphore gate;
    std::atomic<int> reads = 0;
    QByteArray key = QByteArray(VaultKey::size, '\x33');

    Result<std::optional<QByteArray>> readVaultKey() override
    {
        ++reads;
        gate.acquire();
        return std::optional<QByteArray>(key);
    }
    Result<void> storeVaultKey(const QByteArray &) override { return {}; }
    Result<std::optional<QByteArray>> readItem(const QString &) override { return std::optional<QByteArray>(); }
    Result<void> storeItem(const QString &, const QByteArray &) override { return {}; }
    Result<void> deleteItem(const QString &) override { return {}; }
};

QStringList unreadableCopies(const QString &folder)
{
    return QDir(folder).entryList({u"vault.cy.unreadable-*"_s}, QDir::Files);
}

} // namespace

void TestVaultStore::firstStartIsEmptyUntilTheFirstChange()
{
    QSignalSpy loadedSpy(f->store.get(), &VaultStore::loadedChanged);
    QVERIFY(f->load());
    QVERIFY(f->store->isLoaded());
    QCOMPARE(loadedSpy.count(), 1);
    QVERIFY(f->store->queries().items().isEmpty());
    QVERIFY(!f->store->loadError());
    QVERIFY(!f->fileExists());

    QVERIFY(f->store->add(makeSecret(u"OpenAI"_s, u"sk-test-first-change-0001"_s)));
    QVERIFY(f->fileExists());
    QCOMPARE(QFileInfo(f->vaultPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestVaultStore::roundTrip()
{
    QVERIFY(f->load());
    const Team team = makeTeam(u"team-1"_s, u"Backend"_s, true);
    QVERIFY(f->store->upsertTeam(team));
    Secret older = makeSecret(u"Older"_s, u"value-older-000000000001"_s);
    Secret team1 = makeSecret(u"Team key"_s, u"value-team-0000000000002"_s, team.id());
    QVERIFY(f->store->add(older));
    f->clock.advanceSeconds(10);
    QVERIFY(f->store->add(team1));
    const QUuid gone = QUuid::createUuid();
    QVERIFY(f->store->deleteSecret(gone));

    VaultStore &next = f->reopen();
    QVERIFY(f->load());
    QCOMPARE(next.queries().items(), f->fileOnDisk()->items);
    QCOMPARE(next.queries().items().size(), 2);
    QCOMPARE(next.queries().items().at(0).id, team1.id); // the newer first, whatever the file's order
    QCOMPARE(next.queries().teams(), QList<Team>{team});
    QCOMPARE(next.queries().tombstones().value(gone), f->clock.now());
    QVERIFY(!next.loadError());
}

void TestVaultStore::loadReadsOnce()
{
    QVERIFY(f->load());
    QVERIFY(f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    // A second load does not look at the file again: garbage there changes nothing.
    QFile::remove(f->vaultPath());
    QVERIFY(QFile(f->vaultPath()).open(QIODevice::WriteOnly));
    QVERIFY(f->load());
    QCOMPARE(f->store->queries().items().size(), 1);
    QVERIFY(!f->store->loadError());
    QCOMPARE(f->keys.reads, 1);
}

void TestVaultStore::noKeyLeavesTheStoreUnloaded()
{
    f->keys.makeFailing();
    QSignalSpy errorSpy(f->store.get(), &VaultStore::loadErrorChanged);
    QVERIFY(!f->load());
    QVERIFY(!f->store->isLoaded());
    QCOMPARE(f->store->loadErrorText(), kKeyMessage);
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(f->keys.stores, 0);

    // The keyring is unlocked later: the next load finds the key; the message stays until
    // something replaces it.
    f->keys.readError.reset();
    QVERIFY(f->load());
    QVERIFY(f->store->isLoaded());
    QCOMPARE(f->store->loadErrorText(), kKeyMessage);
    QCOMPARE(errorSpy.count(), 1);
}

void TestVaultStore::keyIsReadOffTheMainThread()
{
    GatedKeyStore gated;
    VaultStore store(f->dataDirectory(), gated, *f->defaults, f->clock);

    QCoro::Task<bool> first = store.load();
    QCoro::Task<bool> second = store.load();
    // Both calls came back while the key store still waits: the main thread runs on.
    bool timerFired = false;
    QTimer::singleShot(10, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    QTRY_COMPARE(gated.reads.load(), 1);
    QVERIFY(!store.isLoaded());
    // An operation that cannot wait refuses instead of blocking, and asks no second time.
    QVERIFY(!store.add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    QVERIFY(!store.applyRemoteDeletion(QUuid::createUuid()));

    gated.gate.release();
    QVERIFY(QCoro::waitFor(first));
    QVERIFY(QCoro::waitFor(second));
    QVERIFY(store.isLoaded());
    QCOMPARE(gated.reads.load(), 1);
    QVERIFY(store.queries().items().isEmpty());
}

void TestVaultStore::nothingIsWrittenWhileUnloaded()
{
    // Never loaded: a save writes nothing.
    f->store->save();
    QVERIFY(!f->fileExists());

    QVERIFY(f->load());
    const std::optional<Secret> a = f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    QVERIFY(a);
    const QByteArray before = f->fileBytes();
    f->store->unload();
    QVERIFY(!f->store->isLoaded());
    QVERIFY(f->store->queries().items().isEmpty());
    QVERIFY(f->store->queries().teams().isEmpty());

    // Whatever runs while locked finds nothing and writes nothing.
    f->changes.clear();
    Secret edited = *a;
    edited.note = u"changed while locked"_s;
    f->store->update(edited);
    f->store->markCopied(a->id);
    f->store->markAgentUse(a->id);
    f->store->dismissExposures(a->id);
    QVERIFY(!f->store->recordExposure(a->id, u"Claude"_s, u"/tmp/x"_s, a->fingerprint()));
    QVERIFY(!f->store->moveToTeam(a->id, std::nullopt));
    f->store->save();
    QCOMPARE(f->fileBytes(), before);
    QVERIFY(f->changes.isEmpty());
    QVERIFY(!f->store->isLoaded());
}

void TestVaultStore::unloadKeepsKeyErrorAndCounts()
{
    Secret exposed = makeSecret(u"Exposed"_s, u"value-exposed-00000000001"_s);
    exposed.exposures = {Exposure{QUuid::createUuid(), u"Claude"_s, u"/h"_s, f->clock.now(), exposed.fingerprint(), false}};
    VaultFile document;
    document.items = {exposed};
    f->writeVault(document);
    f->store->setOnLocalChange({});
    QVERIFY(f->load());
    QCOMPARE(f->store->alertCount(), 1);

    QSignalSpy alertSpy(f->store.get(), &VaultStore::alertCountChanged);
    f->store->unload();
    QCOMPARE(f->store->alertCount(), 1);
    QCOMPARE(alertSpy.count(), 0);
    QVERIFY(!f->store->onLocalChange());
    QVERIFY(f->load());
    QCOMPARE(f->keys.reads, 1); // the key stayed cached
    QCOMPARE(f->store->queries().items().size(), 1);
}

void TestVaultStore::undecryptableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const VaultKey otherKey = *VaultKey::fromBytes(QByteArray(VaultKey::size, '\x01'));
    VaultFile document;
    document.items = {makeSecret(u"A"_s, u"value-a-000000000000001"_s)};
    QTest::newRow("sealed under another key") << sealVaultFile(document, otherKey).value();
    QTest::newRow("shorter than a sealed box") << QByteArray("short");
    QTest::newRow("empty file") << QByteArray();
    // Opens, but the JSON inside is not a vault document.
    const VaultKey key = *VaultKey::fromBytes(QByteArray(VaultKey::size, '\x5a'));
    QTest::newRow("not a vault document")
        << VaultSealing::seal(R"({"version":1})", key, QString(VaultSealing::vaultFileText)).value();
}

void TestVaultStore::undecryptableFileIsKeptAside()
{
    QFETCH(QByteArray, bytes);
    QDir().mkpath(f->dataDirectory());
    QFile file(f->vaultPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QVERIFY(f->load());
    QVERIFY(f->store->isLoaded());
    QVERIFY(f->store->queries().items().isEmpty());
    QCOMPARE(f->store->loadErrorText(), kDecryptMessage);
    const QString copy = u"vault.cy.unreadable-%1"_s.arg(f->clock.now().toSecsSinceEpoch());
    QCOMPARE(unreadableCopies(f->dataDirectory()), QStringList{copy});
    QFile kept(f->dataDirectory() + u'/' + copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QCOMPARE(f->fileBytes(), bytes); // the file itself stays until the next change

    QVERIFY(f->store->add(makeSecret(u"New"_s, u"value-new-0000000000001"_s)));
    QCOMPARE(f->fileOnDisk()->items.size(), 1);
    kept.seek(0);
    QCOMPARE(kept.readAll(), bytes);
}

void TestVaultStore::unreadableFileIsNeverOverwritten()
{
    // A vault file that is there but cannot be read at all (here: a folder in its place).
    QVERIFY(QDir().mkpath(f->vaultPath()));
    QVERIFY(!f->load());
    QVERIFY(!f->store->isLoaded());
    QVERIFY(f->store->loadErrorText().startsWith(u"Không đọc được tệp kho trên máy"_s));
    QVERIFY(unreadableCopies(f->dataDirectory()).isEmpty());

    QVERIFY(!f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    QVERIFY(!f->store->deleteSecret(QUuid::createUuid()));
    QVERIFY(QFileInfo(f->vaultPath()).isDir());
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStore::fileIsNotOverwrittenWhenItsCopyCannotBeMade()
{
    const QByteArray garbage(200, 'g');
    QDir().mkpath(f->dataDirectory());
    QFile file(f->vaultPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();

    AtomicFile::Options full;
    full.writeChunk = [](int, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    f->store->setWriteOptions(full);
    QVERIFY(!f->load());
    QVERIFY(!f->store->isLoaded());
    QVERIFY(f->store->loadErrorText().contains(u"không sao lưu được tệp cũ"_s));
    QVERIFY(!f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    QCOMPARE(f->fileBytes(), garbage);

    // Space again: the next load keeps the copy and opens an empty vault.
    f->store->setWriteOptions({});
    QVERIFY(f->load());
    QCOMPARE(unreadableCopies(f->dataDirectory()).size(), 1);
    QCOMPARE(f->store->loadErrorText(), kDecryptMessage);
}

void TestVaultStore::failedSaveLeavesThePreviousVault_data()
{
    QTest::addColumn<int>("failOnChunk");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full half way") << 3 << ENOSPC;
    QTest::newRow("I/O error on the first chunk") << 1 << EIO;
    QTest::newRow("device takes nothing half way") << 2 << 0;
}

void TestVaultStore::failedSaveLeavesThePreviousVault()
{
    QFETCH(int, failOnChunk);
    QFETCH(int, error);
    QVERIFY(f->load());
    for (int i = 0; i < 20; ++i)
        QVERIFY(f->store->add(makeSecret(u"Key %1"_s.arg(i), u"value-%1-0000000000000000000000"_s.arg(i))));
    const VaultFile previous = *f->fileOnDisk();
    QVERIFY(f->fileBytes().size() > 3 * 512);

    int calls = 0;
    AtomicFile::Options failing;
    // 512 bytes at a time, failing on the chosen call.
    failing.writeChunk = [&](int fd, const char *data, size_t size) -> ssize_t {
        if (++calls == failOnChunk) {
            if (error == 0)
                return 0;
            errno = error;
            return -1;
        }
        return ::write(fd, data, std::min<size_t>(size, 512));
    };
    f->store->setWriteOptions(failing);
    const Secret late = makeSecret(u"Late"_s, u"value-late-000000000000001"_s);
    QVERIFY(!f->store->add(late));
    QVERIFY(calls >= failOnChunk);
    QVERIFY(f->store->loadErrorText().startsWith(kSaveMessage));
    QVERIFY(!f->store->loadErrorText().contains(late.value));

    // The file on disk is the previous vault, whole, and memory holds it again.
    const std::optional<VaultFile> onDisk = f->fileOnDisk();
    QVERIFY(onDisk);
    QCOMPARE(*onDisk, previous);
    QCOMPARE(f->store->queries().items(), previous.items);
    QCOMPARE(QDir(f->dataDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"vault.cy"_s});

    // The same change with room again is written whole.
    f->store->setWriteOptions({});
    QVERIFY(f->store->add(late));
    QCOMPARE(f->fileOnDisk()->items.size(), 21);
    QCOMPARE(f->fileOnDisk()->items, f->store->queries().items());
}

void TestVaultStore::failedChangeIsUndoneAndAnswered_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *operation : {"add", "update", "delete", "moveToTeam", "markCopied", "markAgentUse",
                                  "recordExposure", "recordExposures", "dismissExposures", "dismissSuggestion", "upsertTeam",
                                  "removeTeam", "mergeRemote", "applyRemoteDeletion"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void TestVaultStore::failedChangeIsUndoneAndAnswered()
{
    QFETCH(QString, operation);
    QVERIFY(f->load());
    const Team team = makeTeam(u"team-1"_s, u"Backend"_s, true);
    QVERIFY(f->store->upsertTeam(team));
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(10);
    const Secret b = *f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s, team.id()));
    Detection offered;
    offered.value = u"value-offered-0000000001"_s;
    offered.kind = SecretKind::apiKey;
    offered.confidence = 0.9;
    f->store->suggest(offered, SecretSuggestion::Agent{u"Claude"_s});
    f->clock.advanceSeconds(10);
    f->changes.clear();
    const QList<Secret> items = f->store->queries().items();
    const QList<SecretSuggestion> suggestions = f->store->queries().suggestions();
    QVERIFY(!f->store->loadError());
    QVERIFY(f->store->lastSaveSucceeded());

    QSignalSpy itemsSpy(f->store.get(), &VaultStore::itemsChanged);
    QSignalSpy teamsSpy(f->store.get(), &VaultStore::teamsChanged);
    QSignalSpy suggestionsSpy(f->store.get(), &VaultStore::suggestionsChanged);
    QSignalSpy alertSpy(f->store.get(), &VaultStore::alertCountChanged);
    QSignalSpy savedSpy(f->store.get(), &VaultStore::lastSaveSucceededChanged);

    // Each operation answers whether it was done.
    const auto run = [&]() -> bool {
        if (operation == u"add") {
            Secret fresh = makeSecret(u"C"_s, offered.value);
            return f->store->add(fresh).has_value();
        }
        if (operation == u"update") {
            Secret edited = a;
            edited.value = u"value-a-000000000000002"_s;
            return f->store->update(edited);
        }
        if (operation == u"delete")
            return f->store->deleteSecret(a.id);
        if (operation == u"moveToTeam")
            return f->store->moveToTeam(a.id, team.id()).has_value();
        if (operation == u"markCopied")
            return f->store->markCopied(b.id);
        if (operation == u"markAgentUse")
            return f->store->markAgentUse(a.id);
        if (operation == u"recordExposure")
            return f->store->recordExposure(a.id, u"Claude"_s, u"/h"_s, a.fingerprint());
        if (operation == u"recordExposures") {
            const QList<bool> added = f->store->recordExposures(
                {{a.id, u"Claude"_s, u"/h"_s, a.fingerprint()}, {b.id, u"Codex"_s, u"/h"_s, b.fingerprint()}});
            return added != QList<bool>{false, false};
        }
        if (operation == u"dismissExposures")
            return f->store->dismissExposures(a.id);
        if (operation == u"dismissSuggestion")
            return f->store->dismissSuggestion(suggestions.first());
        if (operation == u"upsertTeam")
            return f->store->upsertTeam(makeTeam(u"team-2"_s, u"Frontend"_s, true));
        if (operation == u"removeTeam")
            return f->store->removeTeam(team.id());
        if (operation == u"mergeRemote") {
            Secret fetched = makeSecret(u"Fetched"_s, u"value-fetched-00000000001"_s);
            fetched.updatedAt = f->clock.now();
            return f->store->mergeRemote(fetched) == VaultStore::MergeResult::applied;
        }
        return f->store->applyRemoteDeletion(a.id);
    };

    f->store->setWriteOptions(diskFull());
    QVERIFY(!run());
    QVERIFY(f->store->loadErrorText().startsWith(kSaveMessage));
    QVERIFY(!f->store->lastSaveSucceeded());
    QCOMPARE(savedSpy.count(), 1);
    // Nobody heard of it: not cloud sync, not the screens.
    QVERIFY(f->changes.isEmpty());
    QCOMPARE(itemsSpy.count(), 0);
    QCOMPARE(teamsSpy.count(), 0);
    QCOMPARE(suggestionsSpy.count(), 0);
    QCOMPARE(alertSpy.count(), 0);
    // The store holds exactly what the file holds.
    const VaultFile onDisk = *f->fileOnDisk();
    QCOMPARE(f->store->queries().items(), items);
    QCOMPARE(onDisk.items, items);
    QCOMPARE(onDisk.teams, std::optional<QList<Team>>(f->store->queries().teams()));
    QCOMPARE(f->store->queries().teams(), QList<Team>{team});
    QCOMPARE(onDisk.tombstones, f->store->queries().tombstones());
    QVERIFY(f->store->queries().tombstones().isEmpty());
    QCOMPARE(onDisk.dismissedSuggestions, f->store->queries().dismissedSuggestions());
    QCOMPARE(f->store->queries().suggestions(), suggestions);

    // A restart finds the same.
    {
        VaultStore next(f->dataDirectory(), f->keys, *f->defaults, f->clock);
        QVERIFY(QCoro::waitFor(next.load()));
        QCOMPARE(next.queries().items(), items);
        QCOMPARE(next.queries().teams(), QList<Team>{team});
    }

    // With room again the same change is done, written, and the error is gone.
    f->store->setWriteOptions({});
    QVERIFY(run());
    QVERIFY(!f->store->loadError());
    QVERIFY(f->store->lastSaveSucceeded());
    QCOMPARE(savedSpy.count(), 2);
    // Same secrets; the file's order is not relied on (an exposure re-sorts after its save).
    auto byID = [](QList<Secret> list) {
        std::sort(list.begin(), list.end(), [](const Secret &x, const Secret &y) { return x.id < y.id; });
        return list;
    };
    QCOMPARE(byID(f->fileOnDisk()->items), byID(f->store->queries().items()));
}

void TestVaultStore::noNewKeyOverAnExistingVault_data()
{
    QTest::addColumn<QString>("inPlace"); // what stands at vault.cy: "", "vault", "dangling link"
    QTest::newRow("first run") << QString();
    QTest::newRow("a vault") << u"vault"_s;
    QTest::newRow("a dangling link") << u"dangling link"_s;
}

void TestVaultStore::noNewKeyOverAnExistingVault()
{
    // The key store answers "no key": its record lost, or its keyring out of reach.
    QFETCH(QString, inPlace);
    f->keys.stored.reset();
    if (inPlace == u"vault") {
        VaultFile document;
        document.items = {makeSecret(u"A"_s, u"value-a-000000000000001"_s)};
        QDir().mkpath(f->dataDirectory());
        QFile file(f->vaultPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sealVaultFile(document, *VaultKey::fromBytes(QByteArray(VaultKey::size, ''))).value());
    } else if (inPlace == u"dangling link") {
        QDir().mkpath(f->dataDirectory());
        QVERIFY(QFile::link(f->dir.filePath(u"elsewhere/vault.cy"_s), f->vaultPath()));
    }
    const QByteArray before = f->fileBytes();

    if (inPlace.isEmpty()) {
        QVERIFY(f->load());
        QCOMPARE(f->keys.stores, 1);
        return;
    }
    QVERIFY(!f->load());
    QVERIFY(!f->store->isLoaded());
    QCOMPARE(f->store->loadErrorText(), kMissingKeyMessage);
    QCOMPARE(f->keys.stores, 0);
    QVERIFY(!f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s)));
    QCOMPARE(f->fileBytes(), before);
    QCOMPARE(QFileInfo(f->vaultPath()).isSymLink(), inPlace == u"dangling link");
    QVERIFY(unreadableCopies(f->dataDirectory()).isEmpty());
    // The refused add asked the key store again in the background; a load waits for that read
    // to end, so the key below comes back after it (a read started before the key returned
    // rightly finds none, and the fake store is not to be changed while it is read).
    QVERIFY(!f->load());

    // Every load asks again: a keyring back on the bus is found.
    f->keys.stored = QByteArray(VaultKey::size, '');
    if (inPlace == u"vault") {
        QVERIFY(f->load());
        QCOMPARE(f->store->queries().items().size(), 1);
    } else {
        // A link to a vault somewhere out of reach is not an empty vault either.
        QVERIFY(!f->load());
        QVERIFY(f->store->loadErrorText().startsWith(kReadMessage));
    }
    QCOMPARE(f->keys.stores, 0);
}

void TestVaultStore::hostileVaultFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << u"fifo"_s << u"is not a regular file"_s;
    QTest::newRow("link to /dev/zero") << u"zero"_s << u"is not a regular file"_s;
    QTest::newRow("larger than the bound") << u"huge"_s << u"is larger than 268435456 bytes"_s;
    QTest::newRow("folder") << u"folder"_s << u"is a folder"_s;
}

void TestVaultStore::hostileVaultFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QDir().mkpath(f->dataDirectory());
    QVERIFY(HostileFile::make(f->vaultPath(), kind, VaultStore::maxFileSize));

    // Each load answers (no wait on a writer, no endless read), and the store stays closed.
    QVERIFY(!f->load());
    QVERIFY(!f->store->isLoaded());
    QVERIFY2(f->store->loadErrorText().startsWith(kReadMessage), qPrintable(f->store->loadErrorText()));
    QVERIFY2(f->store->loadErrorText().endsWith(reason), qPrintable(f->store->loadErrorText()));
    QVERIFY(!f->load());
    QVERIFY(!f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    QVERIFY(unreadableCopies(f->dataDirectory()).isEmpty());
    if (kind == u"huge")
        QCOMPARE(QFileInfo(f->vaultPath()).size(), VaultStore::maxFileSize + 1);
    QCOMPARE(QFileInfo(f->vaultPath()).isDir(), kind == u"folder");
    // The event loop runs on.
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
}

void TestVaultStore::countsFollowHealthAndOutliveTheRun()
{
    const QDateTime now = f->clock.now();
    Secret exposedAndExpired = makeSecret(u"Exposed"_s, u"value-exposed-00000000001"_s);
    exposedAndExpired.expiresAt = now.addDays(-1);
    exposedAndExpired.exposures = {
        Exposure{QUuid::createUuid(), u"Claude"_s, u"/h"_s, now, exposedAndExpired.fingerprint(), false}};
    Secret due = makeSecret(u"Due"_s, u"value-due-000000000000001"_s);
    due.rotateEveryDays = 30;
    due.rotatedAt = now.addDays(-40);
    Secret soon = makeSecret(u"Soon"_s, u"value-soon-00000000000001"_s);
    soon.expiresAt = now.addDays(3);
    VaultFile document;
    document.items = {exposedAndExpired, due, soon};
    f->writeVault(document);

    QSignalSpy alertSpy(f->store.get(), &VaultStore::alertCountChanged);
    QVERIFY(f->load());
    QCOMPARE(f->store->alertCount(), 1);
    QCOMPARE(f->store->warnCount(), 1);
    QCOMPARE(alertSpy.count(), 1);
    QCOMPARE(f->defaults->intOrDefault(u"alertCount"_s, -1), 1);
    QCOMPARE(f->defaults->intOrDefault(u"warnCount"_s, -1), 1);
    f->store->recount();
    QCOMPARE(alertSpy.count(), 1); // no change, no notice

    // The next run starts from the stored counts, before anything is loaded.
    f->store.reset();
    UserDefaults reread(f->defaults->filePath());
    VaultStore next(f->dataDirectory(), f->keys, reread, f->clock);
    QCOMPARE(next.alertCount(), 1);
    QCOMPARE(next.warnCount(), 1);
}

// Lookups by identity keep a table of places: every step that adds, re-sorts, removes, merges or
// undoes items must leave each item found where it is, and a removed one not found at all.
void TestVaultStore::lookupsFollowEveryMoveOfTheItems()
{
    QVERIFY(f->load());
    QList<QUuid> gone;
    const auto verifyLookups = [&](const char *step) {
        for (const Secret &item : f->store->queries().items()) {
            const std::optional<Secret> found = f->store->queries().secretWithID(item.id);
            QVERIFY2(found && *found == item, step);
        }
        for (const QUuid &id : std::as_const(gone))
            QVERIFY2(!f->store->queries().secretWithID(id), step);
    };

    Secret c = *f->store->add(makeSecret(u"C"_s, u"value-c-000000000000001"_s));
    QVERIFY(f->store->queries().secretWithID(c.id)); // the table is made here
    f->clock.advanceSeconds(1);
    Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(1);
    const Secret b = *f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s));
    verifyLookups("added");

    c.name = u"0 first"_s;
    QVERIFY(f->store->update(c));
    verifyLookups("renamed to the front");

    QVERIFY(f->store->deleteSecret(a.id));
    gone.append(a.id);
    verifyLookups("deleted");

    Secret fetched = makeSecret(u"AA fetched"_s, u"value-fetched-0000000001"_s);
    fetched.updatedAt = f->clock.now();
    QCOMPARE(f->store->mergeRemote(fetched), VaultStore::MergeResult::applied);
    Secret newer = b;
    newer.name = u"Z newer"_s;
    newer.updatedAt = f->clock.now().addSecs(60);
    QCOMPARE(f->store->mergeRemote(newer), VaultStore::MergeResult::applied);
    verifyLookups("merged");

    // A change the disk refuses is undone: the items return to their places before it.
    f->store->setWriteOptions(diskFull());
    Secret refused = makeSecret(u"00 refused"_s, u"value-refused-000000001"_s);
    QVERIFY(!f->store->add(refused));
    gone.append(refused.id);
    verifyLookups("rolled back");
}

// The first add right after a load, while the loaded secrets are still being encoded on pool
// threads (held there after a batch each): the file it writes holds, byte for byte, the vault
// that the same add writes once that encoding has finished, nothing lost or twice.
void TestVaultStore::addDuringTheLoadsEncodingWritesWhatALaterAddWould()
{
    VaultFile document;
    // More batches than the pool threads take before they are held.
    while (document.items.size() < 8 * VaultFileEncoder::primingBatch)
        document.items.append(makeSecret(u"Key %1"_s.arg(document.items.size()), u"value-%1-000000000000"_s.arg(document.items.size())));
    const Secret added = makeSecret(u"Added"_s, u"value-added-0000000000001"_s);
    const auto plainFile = [this] {
        const Result<QByteArray> plain = VaultSealing::open(f->fileBytes(), f->key(), QString(VaultSealing::vaultFileText));
        return plain ? plain.value() : QByteArray();
    };

    f->writeVault(document);
    const qsizetype threads = VaultFileEncoder::primingThreads(document.items.size());
    std::mutex mutex;
    qsizetype heldThreads = 0;
    std::promise<void> held, released;
    std::shared_future<void> release = released.get_future().share();
    f->store->setLoadEncodingHook([&, release, threads](qsizetype batchesDone) {
        if (batchesDone != 1)
            return;
        {
            const std::lock_guard lock(mutex);
            if (++heldThreads == threads)
                held.set_value();
        }
        release.wait();
    });
    QVERIFY(f->load());
    held.get_future().wait();
    QVERIFY(f->store->add(added));
    released.set_value();
    QThreadPool::globalInstance()->waitForDone();
    const QByteArray during = plainFile();

    f->writeVault(document);
    f->reopen();
    QVERIFY(f->load());
    f->store->waitForLoadEncoding();
    QVERIFY(f->store->add(added));
    const QByteArray settled = plainFile();

    QVERIFY(!settled.isEmpty());
    QCOMPARE(during, settled);
    QCOMPARE(f->fileOnDisk()->items.size(), document.items.size() + 1);
}

QTEST_GUILESS_MAIN(TestVaultStore)
#include "tst_vaultstore.moc"
