/*
 * Checks how a vault key and named items are kept in one of two places, a system service or a key
 * file, and that a recorded choice between them holds. FileKeyStore is tested against real files
 * in a temporary folder, with their permissions and failures. VaultKeyStore is tested over two
 * FakeKeyStores and a settings file: a test puts the fakes in a state, may write the recorded
 * backend, makes its calls, then compares the results, the record and what each fake received. A
 * fresh folder is made before each test and each data row, so no record or file carries over.
 */
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/KeyStore/VaultKeyStore.h"
#include "Support/UserDefaults.h"

#include "../HostileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(std::optional<VaultKeyStore::Backend>)

class TestVaultKeyStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void fileStore();
    void fileStoreErrors();
    void read_data();
    void read();
    void recordedBackendIsNeverSwitched();
    void storeChoosesAndRecords_data();
    void storeChoosesAndRecords();
    void fileStoreItems();
    void itemsFollowTheVaultKey_data();
    void itemsFollowTheVaultKey();

private:
    // Held through a pointer because a QTemporaryDir picks its path when built and cannot be
    // assigned over; replacing the object is the way to get a new folder, and the old one is
    // deleted with it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {
// The two keys differ in each byte, so a plain comparison tells which store a key came from.
const QByteArray serviceKey(32, 's');
const QByteArray fileKey(32, 'f');
using Backend = VaultKeyStore::Backend;
} // namespace

void TestVaultKeyStore::init() { m_dir = std::make_unique<QTemporaryDir>(); }

void TestVaultKeyStore::fileStore()
{
    FileKeyStore store(m_dir->filePath(QStringLiteral("Rovudova/vault.key")));
    // Neither the file nor its folder exists yet, and that counts as success without a value; an
    // error here would make a first run look like a broken store.
    const Result<std::optional<QByteArray>> missing = store.readVaultKey();
    QVERIFY(missing.ok() && !missing.value());

    // A zero at the very start and a byte above 0x7f catch a store that handles the key as text:
    // the 32 bytes must come back unchanged, not cut at the first zero or re-encoded.
    QByteArray bytes(32, '\0');
    bytes[5] = '\xff';
    QVERIFY(store.storeVaultKey(bytes).ok());
    const Result<std::optional<QByteArray>> back = store.readVaultKey();
    QVERIFY(back.ok() && back.value());
    QCOMPARE(*back.value(), bytes);

    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(store.path()).constData(), &st), 0);
    // st_mode also carries the file type, so the mask is needed: a regular file with 0100600
    // compares as 0600, which is read and write for the owner alone.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(m_dir->filePath(QStringLiteral("Rovudova"))).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

void TestVaultKeyStore::fileStoreErrors()
{
    // A folder where the file should be, and a dangling link, are errors, not "no key".
    const QString folder = m_dir->filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const Result<std::optional<QByteArray>> fromFolder = FileKeyStore(folder).readVaultKey();
    QVERIFY(!fromFolder.ok());
    QCOMPARE(fromFolder.error().code, int(KeyStore::failed));

    const QString link = m_dir->filePath(QStringLiteral("link"));
    // The link's target is never created, so opening through it fails in the way a missing file
    // does; the store has to tell the two apart.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), link));
    QVERIFY(!FileKeyStore(link).readVaultKey().ok());

    // Whatever stands in the file's place, the read answers at once, and so does an item's.
    for (const QString &kind : HostileFile::kinds()) {
        const QString path = m_dir->filePath(kind + QStringLiteral("/vault.key"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(HostileFile::make(path, kind, FileKeyStore::maxFileSize));
        const Result<std::optional<QByteArray>> read = FileKeyStore(path).readVaultKey();
        QVERIFY2(!read.ok(), qPrintable(kind));
        QCOMPARE(read.error().code, int(KeyStore::failed));
        FileKeyStore beside(path);
        QVERIFY(HostileFile::make(beside.itemPath(QStringLiteral("cloud-key")), kind, FileKeyStore::maxFileSize));
        QVERIFY2(!beside.readItem(QStringLiteral("cloud-key")).ok(), qPrintable(kind));
    }

    // Root reads a file whatever its permission bits say, so the check would fail for user id 0
    // and is left out there.
    if (::geteuid() != 0) {
        const QString locked = m_dir->filePath(QStringLiteral("locked.key"));
        FileKeyStore store(locked);
        QVERIFY(store.storeVaultKey(fileKey).ok());
        // Empty permissions clear all the bits. The key was stored first, so the read meets a file
        // that exists but cannot be opened, which must not pass for a missing key.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        QVERIFY(!store.readVaultKey().ok());
    }
}

// With no record the service is asked first: a key there wins, none or an unavailable service
// leads on to the file, and a failing service ends in an error. A backend is recorded only when it
// gave a key. With a record that backend alone answers, so an unavailable service is then an
// error, since the key may be inside it, while the same state on a first run with no file simply
// means no key.
void TestVaultKeyStore::read_data()
{
    QTest::addColumn<QString>("recorded");    // "", "secretService", "file"
    QTest::addColumn<QString>("service");     // "key", "none", "unavailable", "failing"
    QTest::addColumn<QString>("file");        // "key", "none", "failing"
    QTest::addColumn<QString>("outcome");     // "service key", "file key", "none", "error"
    QTest::addColumn<QString>("recordAfter");

    QTest::newRow("first run, key in the service") << "" << "key" << "none" << "service key" << "secretService";
    QTest::newRow("first run, nothing anywhere") << "" << "none" << "none" << "none" << "";
    QTest::newRow("first run, no service, no file") << "" << "unavailable" << "none" << "none" << "";
    QTest::newRow("first run, no service, key file") << "" << "unavailable" << "key" << "file key" << "file";
    QTest::newRow("record lost, key file kept") << "" << "none" << "key" << "file key" << "file";
    QTest::newRow("service before file") << "" << "key" << "key" << "service key" << "secretService";
    QTest::newRow("first run, service failing") << "" << "failing" << "none" << "error" << "";
    QTest::newRow("first run, file unreadable") << "" << "unavailable" << "failing" << "error" << "";
    QTest::newRow("recorded service answers") << "secretService" << "key" << "key" << "service key" << "secretService";
    // The key file holds a key here and is still not used: a recorded service that answers without
    // an item means there is no key.
    QTest::newRow("recorded service has no item") << "secretService" << "none" << "key" << "none" << "secretService";
    QTest::newRow("recorded service unreachable") << "secretService" << "unavailable" << "key" << "error" << "secretService";
    QTest::newRow("recorded service failing") << "secretService" << "failing" << "none" << "error" << "secretService";
    QTest::newRow("recorded file answers") << "file" << "key" << "key" << "file key" << "file";
    QTest::newRow("recorded file missing") << "file" << "key" << "none" << "none" << "file";
    QTest::newRow("recorded file unreadable") << "file" << "key" << "failing" << "error" << "file";
}

void TestVaultKeyStore::read()
{
    QFETCH(QString, recorded);
    QFETCH(QString, service);
    QFETCH(QString, file);
    QFETCH(QString, outcome);
    QFETCH(QString, recordAfter);

    FakeKeyStore serviceStore, fileStore;
    if (service == QLatin1String("key"))
        serviceStore.stored = serviceKey;
    else if (service == QLatin1String("unavailable"))
        serviceStore.makeUnavailable();
    else if (service == QLatin1String("failing"))
        serviceStore.makeFailing();
    if (file == QLatin1String("key"))
        fileStore.stored = fileKey;
    else if (file == QLatin1String("failing"))
        fileStore.makeFailing(QStringLiteral("permission denied"));

    UserDefaults settings(m_dir->filePath(QStringLiteral("settings.json")));
    if (!recorded.isEmpty())
        QVERIFY(settings.setValue(QString::fromLatin1(VaultKeyStore::settingsKey), recorded));
    VaultKeyStore store(serviceStore, fileStore, settings);

    const Result<std::optional<QByteArray>> r = store.readVaultKey();
    if (outcome == QLatin1String("error")) {
        QVERIFY(!r.ok());
        QCOMPARE(r.error().domain, QString(KeyStore::errorDomain));
    } else if (outcome == QLatin1String("none")) {
        // None is a successful read holding an empty optional, kept apart from an error so that a
        // caller does not take a store it cannot reach for one without a key.
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QVERIFY(!r.value());
    } else {
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(*r.value(), outcome == QLatin1String("service key") ? serviceKey : fileKey);
    }
    QCOMPARE(settings.stringOrDefault(QString::fromLatin1(VaultKeyStore::settingsKey)), recordAfter);
    // A recorded backend is the only one asked.
    if (recorded == QLatin1String("secretService"))
        QCOMPARE(fileStore.reads, 0);
    if (recorded == QLatin1String("file"))
        QCOMPARE(serviceStore.reads, 0);
    // Reading never writes a key, not even to copy one found in the file to a service that is
    // reachable but empty.
    QCOMPARE(serviceStore.stores + fileStore.stores, 0);
}

void TestVaultKeyStore::recordedBackendIsNeverSwitched()
{
    FakeKeyStore serviceStore, fileStore;
    serviceStore.makeUnavailable();
    UserDefaults settings(m_dir->filePath(QStringLiteral("settings.json")));
    VaultKeyStore store(serviceStore, fileStore, settings);
    QVERIFY(store.storeVaultKey(fileKey).ok());
    QCOMPARE(store.backend(), Backend::file);
    QVERIFY(store.usesKeyFile());

    // A Secret Service that appears later changes nothing.
    serviceStore.readError.reset();
    serviceStore.storeError.reset();
    // The service now works and holds a different key, so a read that turned to it would give
    // serviceKey instead of fileKey.
    serviceStore.stored = serviceKey;
    QCOMPARE(*store.readVaultKey().value(), fileKey);
    QVERIFY(store.storeVaultKey(QByteArray(32, 'n')).ok());
    QCOMPARE(*fileStore.stored, QByteArray(32, 'n'));
    QCOMPARE(*serviceStore.stored, serviceKey);
    QCOMPARE(serviceStore.reads, 0);
}

// An unavailable service lets the key go to the file, while a service that refuses ends the store
// with an error. Whichever way a store fails, no backend is recorded, so the choice stays open.
void TestVaultKeyStore::storeChoosesAndRecords_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("fileFails");
    QTest::addColumn<QString>("storedIn"); // "secretService", "file", "" (failed)
    QTest::newRow("service answers") << "ok" << false << "secretService";
    QTest::newRow("no service") << "unavailable" << false << "file";
    QTest::newRow("service refuses") << "failing" << false << "";
    QTest::newRow("no service, file fails") << "unavailable" << true << "";
}

void TestVaultKeyStore::storeChoosesAndRecords()
{
    QFETCH(QString, service);
    QFETCH(bool, fileFails);
    QFETCH(QString, storedIn);

    FakeKeyStore serviceStore, fileStore;
    if (service == QLatin1String("unavailable"))
        serviceStore.makeUnavailable();
    else if (service == QLatin1String("failing"))
        serviceStore.makeFailing();
    if (fileFails)
        fileStore.makeFailing(QStringLiteral("disk full"));
    UserDefaults settings(m_dir->filePath(QStringLiteral("settings.json")));
    VaultKeyStore store(serviceStore, fileStore, settings);

    const Result<void> r = store.storeVaultKey(serviceKey);
    QCOMPARE(r.ok(), !storedIn.isEmpty());
    // storedIn uses the same words as the record, so one column serves all the checks: for file,
    // the result is ok, the setting is file, and only fileStore holds a key.
    QCOMPARE(settings.stringOrDefault(QString::fromLatin1(VaultKeyStore::settingsKey)), storedIn);
    QCOMPARE(serviceStore.stored.has_value(), storedIn == QLatin1String("secretService"));
    QCOMPARE(fileStore.stored.has_value(), storedIn == QLatin1String("file"));
    // A Secret Service that exists but refuses is never bypassed for the file.
    if (service == QLatin1String("failing"))
        QCOMPARE(fileStore.stores, 0);
}

// Items are separate files beside the vault key, one per name, and follow the same rules: a
// missing one is no error, and the mode is 0600.
void TestVaultKeyStore::fileStoreItems()
{
    const QString folder = m_dir->filePath(QStringLiteral("Rovudova"));
    FileKeyStore store(folder + QStringLiteral("/vault.key"));
    const QString name = QStringLiteral("cloud-key._0123456789abcdef0123456789abcdef");
    QVERIFY(store.readItem(name).ok() && !store.readItem(name).value());
    QVERIFY(store.deleteItem(name).ok()); // nothing to delete is no failure

    QVERIFY(store.storeItem(name, QByteArray(32, 'a')).ok());
    QVERIFY(store.storeItem(QStringLiteral("cloud-password.anna@host"), QByteArray("pw")).ok());
    QVERIFY(store.storeItem(name, QByteArray(32, 'b')).ok()); // replaced
    QCOMPARE(*store.readItem(name).value(), QByteArray(32, 'b'));
    QCOMPARE(*store.readItem(QStringLiteral("cloud-password.anna@host")).value(), QByteArray("pw"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(store.itemPath(name)).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(QFileInfo(store.itemPath(name)).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // The items stay apart from the vault key, which they never touch.
    QVERIFY(store.readVaultKey().ok() && !store.readVaultKey().value());

    QVERIFY(store.deleteItem(name).ok());
    QVERIFY(!store.readItem(name).value());
    QVERIFY(!QFile::exists(store.itemPath(name)));

    // Names that could leave the folder or hide in it are refused.
    for (const QString &bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".hidden"), QString()}) {
        QVERIFY(!store.storeItem(bad, QByteArray("x")).ok());
        // A refused name is an error even for a read or a delete, where a good name that has no
        // file succeeds.
        QVERIFY(!store.readItem(bad).ok());
        QVERIFY(!store.deleteItem(bad).ok());
    }
}

// Items go where the vault key is recorded to live. Without a record they choose as the key does,
// service first and file only when the service is unavailable, but leave no record of the choice.
void TestVaultKeyStore::itemsFollowTheVaultKey_data()
{
    QTest::addColumn<QString>("recorded"); // where the vault key is recorded to live
    QTest::addColumn<QString>("service");  // "ok", "unavailable", "failing"
    QTest::addColumn<QString>("storedIn"); // "secretService", "file", "" (failed)
    QTest::newRow("recorded service") << "secretService" << "ok" << "secretService";
    QTest::newRow("recorded service, unreachable") << "secretService" << "unavailable" << "";
    QTest::newRow("recorded file, service there") << "file" << "ok" << "file";
    QTest::newRow("nothing recorded, service there") << "" << "ok" << "secretService";
    QTest::newRow("nothing recorded, no service") << "" << "unavailable" << "file";
    QTest::newRow("nothing recorded, service refuses") << "" << "failing" << "";
}

void TestVaultKeyStore::itemsFollowTheVaultKey()
{
    QFETCH(QString, recorded);
    QFETCH(QString, service);
    QFETCH(QString, storedIn);
    FakeKeyStore serviceStore, fileStore;
    UserDefaults settings(m_dir->filePath(QStringLiteral("settings.json")));
    if (!recorded.isEmpty())
        QVERIFY(settings.setValue(QString::fromLatin1(VaultKeyStore::settingsKey), recorded));
    if (service == QLatin1String("unavailable"))
        serviceStore.makeUnavailable();
    else if (service == QLatin1String("failing"))
        serviceStore.makeFailing();
    VaultKeyStore store(serviceStore, fileStore, settings);
    const QString name = QStringLiteral("cloud-key._u");

    QCOMPARE(store.storeItem(name, serviceKey).ok(), !storedIn.isEmpty());
    QCOMPARE(serviceStore.items.contains(name), storedIn == QLatin1String("secretService"));
    QCOMPARE(fileStore.items.contains(name), storedIn == QLatin1String("file"));
    // A failed row may end in an error or in a read without a value; the test takes both as not
    // there.
    const Result<std::optional<QByteArray>> read = store.readItem(name);
    QCOMPARE(read.ok() && read.value().has_value(), !storedIn.isEmpty());
    // Items never record a place: only the vault key does.
    QCOMPARE(settings.stringOrDefault(QString::fromLatin1(VaultKeyStore::settingsKey)), recorded);
    QVERIFY(!serviceStore.stored && !fileStore.stored);
    if (!storedIn.isEmpty()) {
        QVERIFY(store.deleteItem(name).ok());
        QVERIFY(serviceStore.items.isEmpty() && fileStore.items.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestVaultKeyStore)
#include "tst_vaultkeystore.moc"
