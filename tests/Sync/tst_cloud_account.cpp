// The device's cloud account: binding to the login's local account, the account's cloud key,
// recovery codes, and the tool's account commands.

#include "Cloud/CloudCrypto.h"
#include "Cloud/CloudSim.h"
#include "Cloud/FaultyBackend.h"
#include "Cloud/SqliteBackend.h"
#include "CloudToolRun.h"
#include "FakeAuthenticator.h"
#include "Model/VaultKey.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/RecoveryCode.h"

#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;

namespace {

// The login that newDevice() uses unless told otherwise. The capitals in the host and the commas
// after the name are there to be worked on: localAccount() cuts the name to "Anna Nguyễn" and
// lowers the address to the one in kAnnaEmail.
const CloudAccount::Login kAnna{QStringLiteral("anna"), QStringLiteral("Anna Nguyễn,Phòng 4,,"), QStringLiteral("Laptop.Example")};
// binding() finds Anna's rows in the store dump by this address, so it must stay exactly what
// localAccount() makes of kAnna.
const QString kAnnaEmail = QStringLiteral("anna@laptop.example");
// Compared word for word with what the account hands to its authenticator, so a reworded prompt
// must change here as well.
const QString kReason = QStringLiteral("Xác nhận để tạo mã khôi phục cho máy khác");
// The one message for a well-formed code that does not open the escrow and, through the tool, for
// text that is no code at all.
const QString kWrongCode = QStringLiteral("Mã khôi phục không đúng");
// Expected when the signed-in user has no escrow. It differs from kWrongCode, so a test can tell a
// missing escrow from a bad code.
const QString kNoEscrow = QStringLiteral("Chưa có mã khôi phục: hãy tạo mã trên máy đang đồng bộ tài khoản này");

// Gives a task without a result the value true, so that QVERIFY has something to check. An
// exception of the inner task leaves through the co_await and reaches the caller of wait(), and
// true then never comes back.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// One computer: a container on the shared store, its own key store and authenticator.
struct Device {
    std::unique_ptr<Container> container;
    // The account uses this store when the constructor gets no other. With a shared store passed
    // in, this one stays out of play, and a test must look at the shared one to see what was kept.
    FakeKeyStore keys;
    FakeAuthenticator authenticator;
    std::unique_ptr<CloudAccount> account;

    // `keyStore`: a key store shared with other devices instead of the device's own fake.
    Device(std::shared_ptr<CloudBackend> backend, ContainerConfig config, const CloudAccount::Login &login,
           KeyStore *keyStore = nullptr)
    {
        container = std::make_unique<Container>(std::move(backend), std::move(config));
        // The callback holds this, so a Device must stay at its address while its account lives.
        // The unique_ptr members and the declared destructor leave it neither copyable nor
        // movable, which is why the helpers hand devices out by pointer.
        account = std::make_unique<CloudAccount>(
            *container, keyStore ? *keyStore : keys,
            [this](QString reason) { return authenticator.authenticate(AuthRequest{std::move(reason), {}}); }, login);
    }
    ~Device()
    {
        // The account was built on the container, so it goes first. A test may also reset the
        // account early to end it in the middle of a call; resetting it again here is harmless.
        account.reset();
        container.reset();
    }

    // A failed QVERIFY returns from this helper and not from the test, so callers go on to check
    // keyState() or signedIn() themselves. Where bring-up is expected to throw, call
    // ensureAccount() directly as binding() does.
    void ensure() { QVERIFY(wait(finished(account->ensureAccount()))); }
    std::optional<QString> makeCode() { return wait(account->makeRecoveryCode()); }
    Result<void> enter(const QString &code) { return wait(account->enterRecoveryCode(code)); }
    // Derived from the user's record name in the store, not from the device. Two devices of one
    // account get the same item name and two users get different ones, so the device must be bound
    // before this is asked.
    QString itemName() const { return CloudAccount::keyItemName(wait(container->userRecordID()).recordName); }
};

ContainerConfig configFor(const QString &deviceID, const QString &backend = QStringLiteral("local"))
{
    ContainerConfig config;
    config.deviceID = deviceID;
    config.backend = backend;
    config.pollInterval = CloudSim::kPollInterval;
    return config;
}

// A fresh UUID makes each result a device the store has not seen, so its first ensure() goes
// through the binding of unseen devices. Calling this twice with one login therefore gives two
// computers of one account.
std::unique_ptr<Device> newDevice(CloudSim &sim, const CloudAccount::Login &login = kAnna, KeyStore *keyStore = nullptr)
{
    return std::make_unique<Device>(sim.connect(), configFor(QUuid::createUuid().toString(QUuid::WithoutBraces)), login,
                                    keyStore);
}

// The tool with the shared store as the application's configuration would name it.
ToolRun runTool(const QStringList &args, const QString &store, const QByteArray &input = {})
{
    // Starts from the test's own environment, so the tool still finds its libraries and home
    // folder, and then overrides just two variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ROVUDOVA_CLOUD_DB"), store);
    // Turns on the tool's log categories, so that the output which the tests search for keys and
    // codes also holds its debug lines.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.zureriziv.rovudova.*=true"));
    // The leading :: picks the global helper that takes a whole environment, not this function of
    // the same name.
    return ::runTool(args, env, input);
}

// The cloud error a call ended with, if any.
template <typename T>
std::optional<ErrorCode> cloudErrorOf(QCoro::Task<T> task)
{
    // Just CloudError is turned into a value; another exception goes on to the test framework and
    // fails the test. A task that ends normally gives nullopt, which does not equal any expected
    // code, so a call that wrongly succeeds is noticed too.
    try {
        wait(std::move(task));
    } catch (const CloudError &error) {
        return error.code();
    }
    return std::nullopt;
}

// Runs a task in the background and keeps its result once it ends.
template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::optional<T> *out)
{
    *out = co_await std::move(task);
}

// Every form a key could be written down in.
QList<QByteArray> formsOf(const QByteArray &key)
{
    // The search is by exact bytes, so lower-case and upper-case hex are separate entries, and so
    // are the two Base64 alphabets, which differ in their last two characters (+ and / against -
    // and _).
    return {key, key.toHex(), key.toHex().toUpper(), key.toBase64(), key.toBase64(QByteArray::Base64UrlEncoding)};
}

// Callers negate this to show that a key did not leak. An empty key is found in any text, so a
// test that passes one by mistake fails instead of passing without having looked for anything.
bool containsAnyForm(const QByteArray &haystack, const QByteArray &key)
{
    for (const QByteArray &form : formsOf(key))
        if (haystack.contains(form))
            return true;
    return false;
}

// Collects every log line written while it lives.
class LogCapture {
public:
    // A Qt message handler is a plain function with no object attached, so it reaches the lines
    // through the static pointer, which is set before the handler goes in. Let one capture live at
    // a time: a second would take the pointer over and leave it null when it ends.
    LogCapture() { s_lines = &m_lines; m_previous = qInstallMessageHandler(handler); }
    // The old handler returns before the pointer is cleared, so new messages no longer come here
    // once the list is about to go. While a capture lives, lines are collected and not passed on
    // to the old handler.
    ~LogCapture() { qInstallMessageHandler(m_previous); s_lines = nullptr; }
    QByteArray text() const { return m_lines.join('\n'); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message.toUtf8());
    }
    static inline QList<QByteArray> *s_lines = nullptr;
    QList<QByteArray> m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name plus
// _data. The tests build their own temporary folder and store, let Device objects play the
// computers of one or more people, and check three places against each other: the account object,
// the device's key store, and what the cloud store holds.
class CloudAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every category on, so that a key written to any log line would be caught.
        QLoggingCategory::setFilterRules(QStringLiteral("com.zureriziv.rovudova.*=true"));
    }

    void localAccount_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("email");
        // Everything up to the first comma becomes the given name, spaces included; the family
        // name stays empty because the text is not split further.
        QTest::newRow("full name up to the comma") << "anna" << "Anna Nguyễn,Phòng 4,," << "Laptop.Example"
                                                   << "Anna Nguyễn" << "anna@laptop.example";
        // With no full name the login stands in with its capitals kept ("Bao"), while the address
        // is lowered as a whole: "Bao" and "DESK" give bao@desk.
        QTest::newRow("no full name") << "Bao" << "" << "DESK" << "Bao" << "bao@desk";
        // The text before the first comma is empty here, which counts as having no name, so the
        // login is used again.
        QTest::newRow("empty before the comma") << "chi" << ",,," << "h" << "chi" << "chi@h";
    }

    void localAccount()
    {
        QFETCH(QString, login);
        QFETCH(QString, fullName);
        QFETCH(QString, host);
        QFETCH(QString, givenName);
        QFETCH(QString, email);
        const UserInfo info = CloudAccount::Login{login, fullName, host}.localAccount();
        QCOMPARE(info.givenName, givenName);
        QCOMPARE(info.familyName, QString());
        QCOMPARE(info.email, email);
        QCOMPARE(info.phone, QString());
    }

    // How a device comes to its account at bring-up, on the sim's store and on a store file
    // the application's own configuration names.
    void binding_data()
    {
        QTest::addColumn<bool>("fromConfiguration");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("accountName");
        // Five setups on two kinds of store give ten rows. The setup word steers the branches in
        // binding(), so a new row needs a branch there, or it runs as an unseen device.
        for (const bool fromConfiguration : {false, true}) {
            const char *store = fromConfiguration ? "store file, " : "sim, ";
            QTest::newRow(QByteArray(store).append("unseen device").constData())
                << fromConfiguration << "unseen" << true << "Anna Nguyễn";
            QTest::newRow(QByteArray(store).append("local account made by another device").constData())
                << fromConfiguration << "accountExists" << true << "Anna Nguyễn";
            QTest::newRow(QByteArray(store).append("signed out by the tool").constData())
                << fromConfiguration << "signedOut" << false << "";
            // The device's existing binding wins over the login: kAnna signs in at the computer,
            // yet the account shown is Bảo Trần, given and family name joined.
            QTest::newRow(QByteArray(store).append("bound to another user").constData())
                << fromConfiguration << "otherUser" << true << "Bảo Trần";
            QTest::newRow(QByteArray(store).append("server backend").constData())
                << fromConfiguration << "server" << false << "";
        }
    }

    void binding()
    {
        QFETCH(bool, fromConfiguration);
        QFETCH(QString, setup);
        QFETCH(bool, signedIn);
        QFETCH(QString, accountName);
        QTemporaryDir dir;
        const QString dataFolder = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dataFolder));
        UserDefaults settings(dir.filePath(QStringLiteral("settings.json")));
        // Must be written before forFolders() is handed the settings below, or the configuration
        // would not name the server backend.
        if (setup == QLatin1String("server"))
            QVERIFY(settings.setValue(QStringLiteral("cloudBackend"), QStringLiteral("server")));
        ContainerConfig config = ContainerConfig::forFolders(QString::fromLatin1(kContainerIdentifier), dataFolder, settings);
        config.pollInterval = CloudSim::kPollInterval;
        // In the configuration rows the simulated store opens the very file that the configuration
        // names, so the admin's view and the device's own backend look at the same data.
        const QString storePath = fromConfiguration ? config.databasePath : dir.filePath(QStringLiteral("cloud.sqlite"));
        if (fromConfiguration)
            QCOMPARE(QFileInfo(storePath).fileName(), QStringLiteral("cloud-dev.sqlite"));
        CloudSim sim([storePath] { return std::make_shared<SqliteBackend>(storePath); });

        QString otherUser;
        // The first device goes away at the end of this block but its account stays in the store.
        // The device under test must then find that account by its login instead of making a
        // second one.
        if (setup == QLatin1String("accountExists")) {
            auto first = newDevice(sim);
            first->ensure();
        } else if (setup == QLatin1String("signedOut")) {
            // Signing in and out again leaves a row for the device with no user in it. That row is
            // what tells a device someone signed out from one never seen, and bring-up must not
            // bind it again.
            sim.admin().signIn(config.deviceID, sim.userRecordName(QStringLiteral("anna")));
            sim.admin().signOut(config.deviceID);
        } else if (setup == QLatin1String("otherUser")) {
            otherUser = sim.admin().createUser({QStringLiteral("Bảo"), QStringLiteral("Trần"), QStringLiteral("bao@example.org"), {}});
            sim.admin().signIn(config.deviceID, otherUser);
        }
        // The server store's container has no backend in this build: every call fails.
        std::shared_ptr<CloudBackend> backend =
            fromConfiguration ? makeBackend(config) : std::shared_ptr<CloudBackend>(sim.connect());
        Device device(backend, config, kAnna);
        // With the server setting, the two kinds of store part ways. The backend made from the
        // configuration throws on the call, while on the simulated store bring-up ends without an
        // error; in both rows nobody gets signed in.
        if (setup == QLatin1String("server") && fromConfiguration) {
            QVERIFY_THROWS_EXCEPTION(CloudError, wait(finished(device.account->ensureAccount())));
        } else {
            device.ensure();
        }
        QCOMPARE(device.account->signedIn(), signedIn);
        QCOMPARE(device.account->accountName(), accountName);

        const StoreDump dump = sim.admin().dump();
        const auto row = std::find_if(dump.devices.cbegin(), dump.devices.cend(),
                                      [&](const StoreDump::Device &d) { return d.deviceID == config.deviceID; });
        // Collects every user with Anna's address instead of stopping at the first, so that an
        // account made twice shows up as a count of two below.
        const QList<StoreDump::User> anna = [&] {
            QList<StoreDump::User> found;
            for (const StoreDump::User &u : dump.users)
                if (u.email == kAnnaEmail)
                    found.append(u);
            return found;
        }();
        // Not even a device row may have been written: bring-up leaves the store alone when the
        // configuration names the server.
        if (setup == QLatin1String("server")) {
            QVERIFY(row == dump.devices.cend());
            QVERIFY(anna.isEmpty());
            QCOMPARE(device.account->keyState(), CloudAccount::KeyState::noKey);
            return;
        }
        QVERIFY(row != dump.devices.cend());
        // The row is still there but names no user, so bring-up did not bind the device again, and
        // without an account there is no key either.
        if (setup == QLatin1String("signedOut")) {
            QVERIFY(row->userName.isEmpty());
            QCOMPARE(device.account->keyState(), CloudAccount::KeyState::noKey);
        } else if (setup == QLatin1String("otherUser")) {
            QCOMPARE(row->userName, otherUser);
            QCOMPARE(device.account->accountEmail(), QStringLiteral("bao@example.org"));
        } else {
            // One local account, however many devices came to it.
            QCOMPARE(anna.size(), 1);
            QCOMPARE(row->userName, anna.first().name);
            QCOMPARE(anna.first().givenName, QStringLiteral("Anna Nguyễn"));
            QCOMPARE(anna.first().familyName, QString());
            QCOMPARE(anna.first().phone, QString());
            QCOMPARE(device.account->accountEmail(), kAnnaEmail);
        }
    }

    // One story whose stages build on each other: the laptop makes and publishes the key, the
    // desktop waits, a code is refused and then made, a wrong and a right code are tried, and a
    // new code replaces the first. Moving a stage changes what the later ones find in the store.
    void firstDeviceMakesTheKeyAndACodeCarriesIt()
    {
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        LogCapture log;
        auto laptop = newDevice(sim);
        // Watched from before ensure(), because the signal comes during bring-up and a spy made
        // later would miss it.
        QSignalSpy laptopReady(laptop->account.get(), &CloudAccount::keyReady);
        laptop->ensure();
        QCOMPARE(laptop->account->keyState(), CloudAccount::KeyState::ready);
        QCOMPARE(laptopReady.count(), 1);
        const std::optional<QByteArray> key = laptop->account->cloudKey();
        QVERIFY(key && key->size() == 32);
        // The item in the key store is the bare 32-byte key under the account's item name, with no
        // wrapping; the tool test relies on the same form when it copies the key from a file.
        QCOMPARE(laptop->keys.items.value(laptop->itemName()), *key);
        QCOMPARE(wait(laptop->container->accountKeyState()), AccountKeyState::Matches);
        QVERIFY(wait(laptop->container->accountKeyPublished()));

        // The same login on a second computer: same account, no key of its own.
        auto desktop = newDevice(sim);
        // Attached before bring-up so that the two counts below mean something: 0 after waiting
        // and after a wrong code, 1 once the right code is in.
        QSignalSpy desktopReady(desktop->account.get(), &CloudAccount::keyReady);
        desktop->ensure();
        QCOMPARE(desktop->itemName(), laptop->itemName());
        QCOMPARE(desktop->account->keyState(), CloudAccount::KeyState::waitingForCode);
        QVERIFY(!desktop->account->cloudKey());
        QVERIFY(desktop->keys.items.isEmpty());
        // The desktop has the account but not its secret. It does not make a second key, because
        // one is already published for this account.
        QCOMPARE(wait(desktop->container->accountKeyState()), AccountKeyState::NoSecret);
        QVERIFY(!wait(laptop->container->escrow()));

        // Before any code exists.
        Result<void> entered = desktop->enter(QStringLiteral("0000-0000-0000-0000-0000-0000"));
        QVERIFY(!entered);
        QCOMPARE(entered.errorMessage(), kNoEscrow);

        // Refused at the lock: no code, no escrow.
        laptop->authenticator.setAnswer(false);
        QVERIFY(!laptop->makeCode());
        // Asked exactly once and with this text; since the answer was no, neither a code nor an
        // escrow came of it.
        QCOMPARE(laptop->authenticator.reasons(), QStringList{kReason});
        QVERIFY(!wait(laptop->container->escrow()));

        laptop->authenticator.setAnswer(true);
        const std::optional<QString> code = laptop->makeCode();
        QVERIFY(code);
        // Six groups of four digits joined by hyphens. The alphabet leaves out I, L, O and U, so
        // it has 32 digits of 5 bits each: 24 digits carry 120 bits, which are the 15 bytes of a
        // code.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){5}$")).match(*code).hasMatch(),
                 qPrintable(*code));
        const std::optional<KeyEscrow> escrow = wait(laptop->container->escrow());
        QVERIFY(escrow);
        // The escrow names the key it holds by fingerprint, so it can be matched to a key without
        // being opened, and the sealed bytes must not show the key in any readable form.
        QCOMPARE(escrow->keyID, keyFingerprint(*VaultKey::fromBytes(*key)));
        QVERIFY(!containsAnyForm(escrow->sealed, *key));

        // A wrong code stores nothing and changes nothing.
        const QString wrong = RecoveryCode::format(RecoveryCode::generate());
        entered = desktop->enter(wrong);
        QVERIFY(!entered);
        QCOMPARE(entered.errorMessage(), kWrongCode);
        QVERIFY(desktop->keys.items.isEmpty());
        QCOMPARE(desktop->account->keyState(), CloudAccount::KeyState::waitingForCode);
        QCOMPARE(wait(desktop->container->accountKeyState()), AccountKeyState::NoSecret);
        QCOMPARE(desktopReady.count(), 0);

        // Typed loosely: lower case, spaces for hyphens.
        const QString typed = QString(*code).toLower().replace(QLatin1Char('-'), QStringLiteral("  "));
        entered = desktop->enter(typed);
        QVERIFY2(entered, qPrintable(entered.errorMessage()));
        QCOMPARE(desktop->account->keyState(), CloudAccount::KeyState::ready);
        QCOMPARE(desktopReady.count(), 1);
        QCOMPARE(desktop->account->cloudKey(), key);
        QCOMPARE(desktop->keys.items.value(desktop->itemName()), *key);
        QCOMPARE(wait(desktop->container->accountKeyState()), AccountKeyState::Matches);

        // Both derive the one account key, so a zone key wrapped to the account opens on both.
        const ZoneID zone{QStringLiteral("team-one")};
        // The zone and the encrypted field are written on the laptop and read on the desktop. This
        // shows more than equal key bytes: the desktop can unwrap a zone key that it did not make.
        const ModifyZonesResult zones = wait(laptop->container->privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {}));
        QVERIFY(!zones.saveResults.value(zone));
        auto record = std::make_shared<Record>(QStringLiteral("TeamSecret"), RecordID{QStringLiteral("R1"), zone});
        record->setEncryptedValue(QStringLiteral("payload"), QByteArray("team value"));
        const ModifyRecordsResult saved = wait(laptop->container->privateCloudDatabase().modifyRecords(
            {record}, {}, SavePolicy::IfServerRecordUnchanged, false));
        QVERIFY(std::holds_alternative<RecordPtr>(saved.saveResults.value(record->recordID())));
        const RecordPtr read = wait(desktop->container->privateCloudDatabase().record(record->recordID()));
        QCOMPARE(read->encryptedValue(QStringLiteral("payload")), std::optional<FieldValue>(QByteArray("team value")));

        // Making a code again replaces the escrow: the old code opens nothing.
        const std::optional<QString> second = laptop->makeCode();
        QVERIFY(second && *second != *code);
        // A new device is needed because the desktop already has the key. It tries both codes, so
        // the same device shows that the old one is refused and the new one works.
        auto third = newDevice(sim);
        third->ensure();
        entered = third->enter(*code);
        QCOMPARE(entered.errorMessage(), kWrongCode);
        entered = third->enter(*second);
        QVERIFY2(entered, qPrintable(entered.errorMessage()));

        // The key went nowhere it should not (the log was caught: it holds the service's lines).
        QVERIFY(log.text().contains("made the account's cloud key"));
        QVERIFY(!containsAnyForm(log.text(), *key));
        QVERIFY(!log.text().contains(code->toUtf8()));
        // The dump is what an administrator can see of the store, so the key must not show up
        // there either, in whatever form it might be written.
        QVERIFY(!containsAnyForm(CloudAdmin::formatDump(sim.admin().dump()).toUtf8(), *key));
    }

    void anotherUserCannotReadTheEscrow()
    {
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        auto anna = newDevice(sim);
        anna->ensure();
        const std::optional<QString> code = anna->makeCode();
        QVERIFY(code);

        // The same computer under another login. The address differs, so this is a second account
        // with its own key and item name, and being on one machine shares nothing between the two.
        const CloudAccount::Login bao{QStringLiteral("bao"), QString(), QStringLiteral("laptop.example")};
        auto baoLaptop = newDevice(sim, bao);
        baoLaptop->ensure();
        QCOMPARE(baoLaptop->account->keyState(), CloudAccount::KeyState::ready);
        QVERIFY(baoLaptop->itemName() != anna->itemName());
        QVERIFY(!wait(baoLaptop->container->escrow()));
        // The code is right but belongs to Anna. The escrow is looked up for the user who is
        // signed in, and Bảo has none, so the answer is that no code exists and not that the code
        // is wrong.
        const Result<void> entered = baoLaptop->enter(*code);
        QCOMPARE(entered.errorMessage(), kNoEscrow);
        // The refused entry left Bảo's own key in use and in the key store as it was.
        QCOMPARE(baoLaptop->account->cloudKey(), baoLaptop->keys.items.value(baoLaptop->itemName()));

        // Sealed for one user, the escrow does not open as another's, even with the right code.
        const QByteArray bits = *RecoveryCode::parse(*code);
        const std::optional<KeyEscrow> escrow = wait(anna->container->escrow());
        QVERIFY(escrow);
        const QString annaName = wait(anna->container->userRecordID()).recordName;
        const QString baoName = wait(baoLaptop->container->userRecordID()).recordName;
        QCOMPARE(RecoveryCode::openEscrow(bits, annaName, escrow->sealed), anna->account->cloudKey());
        // The user's record name takes part in the sealing. The code bits and the sealed bytes are
        // the same as in the line before and only the name differs, yet the escrow does not open.
        QVERIFY(!RecoveryCode::openEscrow(bits, baoName, escrow->sealed));
    }

    void twoFirstDevicesStartingTogether_data()
    {
        QTest::addColumn<bool>("sharedKeyStore");
        QTest::newRow("a key store each") << false;
        // Two instances of the application on one desktop share its keyring.
        QTest::newRow("one key store") << true;
    }

    void twoFirstDevicesStartingTogether()
    {
        QFETCH(bool, sharedKeyStore);
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        FileKeyStore shared(dir.filePath(QStringLiteral("keys/vault.key")));
        KeyStore *keyStore = sharedKeyStore ? &shared : nullptr;
        auto one = newDevice(sim, kAnna, keyStore);
        auto two = newDevice(sim, kAnna, keyStore);
        // A QCoro task starts running when it is called, up to its first wait. Both bring-ups are
        // therefore under way before either is waited for, which is what makes the two devices
        // compete; waiting for the first before starting the second would lose the race.
        QCoro::Task<> first = one->account->ensureAccount();
        QCoro::Task<> second = two->account->ensureAccount();
        QVERIFY(wait(finished(std::move(first))));
        QVERIFY(wait(finished(std::move(second))));

        QList<Device *> ready, waiting;
        for (Device *d : {one.get(), two.get()})
            (d->account->keyState() == CloudAccount::KeyState::ready ? ready : waiting).append(d);
        // Apart, exactly one key counts and the other device waits for a code. Sharing a key
        // store, the later one may simply find the winner's key there.
        if (sharedKeyStore)
            QVERIFY(!ready.isEmpty());
        else
            QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.size() + waiting.size(), 2);
        for (Device *d : ready) {
            // With a shared key store both devices may be ready, and then they must hold the same
            // key, not one each.
            QCOMPARE(d->account->cloudKey(), ready.first()->account->cloudKey());
            QCOMPARE(wait(d->container->accountKeyState()), AccountKeyState::Matches);
        }
        for (Device *d : waiting) {
            QCOMPARE(d->account->keyState(), CloudAccount::KeyState::waitingForCode);
            QCOMPARE(wait(d->container->accountKeyState()), AccountKeyState::NoSecret);
        }
        // Only the published key was kept, and nothing replaced it.
        const QString item = one->itemName();
        // Both devices have the same item name here, so a losing key written late would have
        // replaced the winner's. Apart, the loser must have kept nothing of the key it may have
        // made.
        if (sharedKeyStore)
            QCOMPARE(*shared.readItem(item).value(), *ready.first()->account->cloudKey());
        else
            QVERIFY(waiting.first()->keys.items.isEmpty());
    }

    void storedKeys_data()
    {
        QTest::addColumn<QString>("stored"); // what this device's key store holds
        QTest::addColumn<int>("state");
        QTest::newRow("another account's key") << "foreign" << int(CloudAccount::KeyState::waitingForCode);
        QTest::newRow("a damaged key") << "short" << int(CloudAccount::KeyState::waitingForCode);
        // Not the same as having no key: the device cannot tell whether it holds one, so it
        // neither waits for a code nor makes a key, and it reports an error instead.
        QTest::newRow("a key store that cannot answer") << "failing" << int(CloudAccount::KeyState::noKey);
    }

    void storedKeys()
    {
        QFETCH(QString, stored);
        QFETCH(int, state);
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        auto laptop = newDevice(sim);
        // The laptop publishes the account's key first, so whatever the desktop's store holds is
        // measured against a key that already exists.
        laptop->ensure();
        const QString item = laptop->itemName();

        // An unseen device whose key store already says something about this account.
        auto desktop = newDevice(sim);
        // The foreign key has the right length of 32 bytes but does not match the published one;
        // the short one, with 5 bytes, cannot be a key at all. Both end in waiting for a code.
        if (stored == QLatin1String("foreign"))
            desktop->keys.items.insert(item, QByteArray(32, '\x11'));
        else if (stored == QLatin1String("short"))
            desktop->keys.items.insert(item, QByteArray(5, '\x11'));
        else
            desktop->keys.makeFailing();
        // Taken before bring-up to show that an item which does not fit is neither deleted nor
        // overwritten.
        const auto before = desktop->keys.items;
        desktop->ensure();
        QCOMPARE(int(desktop->account->keyState()), state);
        QVERIFY(!desktop->account->cloudKey());
        QCOMPARE(desktop->keys.items, before);
        QCOMPARE(wait(desktop->container->accountKeyState()), AccountKeyState::NoSecret);
        if (stored == QLatin1String("failing"))
            QVERIFY(!desktop->account->lastError().isEmpty());
        // The account's key stays the one the first device published.
        QCOMPARE(wait(laptop->container->accountKeyState()), AccountKeyState::Matches);
    }

    void keyStoreThatCannotAnswerMakesNoKey()
    {
        // Unknown is not absent: the account's first device makes nothing until it can read.
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        auto laptop = newDevice(sim);
        laptop->keys.makeUnavailable();
        laptop->ensure();
        // Signing in does not depend on the key store; only the step that needs the key is held
        // back.
        QVERIFY(laptop->account->signedIn());
        QCOMPARE(laptop->account->keyState(), CloudAccount::KeyState::noKey);
        QVERIFY(!wait(laptop->container->accountKeyPublished()));

        // Clears the errors so that the store answers again. The same account object then runs
        // bring-up a second time and finishes what it had put off, so ensure() may be repeated
        // after a failure.
        laptop->keys.readError.reset();
        laptop->keys.storeError.reset();
        laptop->ensure();
        QCOMPARE(laptop->account->keyState(), CloudAccount::KeyState::ready);
    }

    // The account goes (the application quits, a test ends) while one of its calls waits:
    // the call ends as cancelled, and nothing of the account, the store or the key store is
    // touched after.
    void accountDestroyedWhileACallWaits_data()
    {
        // Calls end in two ways when the account goes. Those returning a plain task throw
        // OperationCancelled, while those returning a Result carry the same thing as an error
        // message, so the branches check them differently.
        QTest::addColumn<QString>("call");
        QTest::newRow("bring-up, waiting on the store") << "ensure";
        QTest::newRow("a new code, waiting on the user") << "makeCode";
        QTest::newRow("a code entered, waiting on the store") << "enterCode";
        QTest::newRow("a sign-out, waiting for its turn") << "queued";
    }

    void accountDestroyedWhileACallWaits()
    {
        QFETCH(QString, call);
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        // One set of counters for the devices of a test; it shows which store calls were made
        // before the account went away.
        auto faults = std::make_shared<CloudFaults>();
        const auto countedDevice = [&] {
            return std::make_unique<Device>(std::make_shared<FaultyBackend>(sim.connect(), faults),
                                            configFor(QUuid::createUuid().toString(QUuid::WithoutBraces)), kAnna);
        };
        auto laptop = countedDevice();
        if (call == QLatin1String("queued")) {
            laptop->ensure();
            QCoro::Task<> first = laptop->account->refresh();
            // Declared before the task that writes to it through a pointer, so it is destroyed
            // after that task.
            std::optional<Result<void>> signedOut;
            // The refresh is still under way, so the sign-out has to wait in line behind it when
            // the account is destroyed.
            QCoro::Task<> second = finishInto(laptop->account->signOut(), &signedOut);
            laptop->account.reset();
            QCOMPARE(cloudErrorOf(std::move(first)), ErrorCode::OperationCancelled);
            // Its turn never comes: it ends, cancelled, once the account is gone.
            QTRY_VERIFY(signedOut.has_value());
            QVERIFY(!*signedOut);
            QCOMPARE(signedOut->errorMessage(), QStringLiteral("Thao tác đã bị huỷ"));
            return;
        }
        if (call == QLatin1String("ensure")) {
            QCoro::Task<> pending = laptop->account->ensureAccount();
            laptop->account.reset();
            QCOMPARE(cloudErrorOf(std::move(pending)), ErrorCode::OperationCancelled);
            // The binding it asked for went through; the account's status was never asked.
            QCOMPARE(faults->calls(QStringLiteral("bindUnseenDevice")), 1);
            QCOMPARE(faults->calls(QStringLiteral("accountStatus")), 0);
            QVERIFY(laptop->keys.items.isEmpty());
            return;
        }

        laptop->ensure();
        const std::optional<QString> code = laptop->makeCode();
        QVERIFY(code);
        if (call == QLatin1String("makeCode")) {
            const std::optional<KeyEscrow> before = wait(laptop->container->escrow());
            // No answer at all, in contrast to false: the request stays open until answer() is
            // called below.
            laptop->authenticator.setAnswer(std::nullopt);
            QCoro::Task<std::optional<QString>> pending = laptop->account->makeRecoveryCode();
            // Makes sure that the call has reached the user's prompt before the account is
            // destroyed; otherwise the test would cut it off at some other point.
            QCOMPARE(laptop->authenticator.waiting(), 1);
            laptop->account.reset();
            // The authenticator belongs to the Device and outlives the account. The user's yes
            // thus arrives for a call whose account is gone, and it must not lead to a new code.
            laptop->authenticator.answer(true);
            QCOMPARE(cloudErrorOf(std::move(pending)), ErrorCode::OperationCancelled);
            // The code made before still opens the escrow.
            const std::optional<KeyEscrow> after = wait(laptop->container->escrow());
            QVERIFY(before && after);
            // A new code would have replaced the escrow, so unchanged sealed bytes mean that the
            // earlier code still works.
            QCOMPARE(after->sealed, before->sealed);
            return;
        }

        // A second device is needed because the laptop already has the key, and entering a code
        // matters on a device that waits for one.
        auto desktop = countedDevice();
        desktop->ensure();
        QCOMPARE(desktop->account->keyState(), CloudAccount::KeyState::waitingForCode);
        QCoro::Task<Result<void>> pending = desktop->account->enterRecoveryCode(*code);
        desktop->account.reset();
        const Result<void> entered = wait(std::move(pending));
        QVERIFY(!entered);
        QCOMPARE(entered.errorMessage(), QStringLiteral("Thao tác đã bị huỷ"));
        // The code was right, so what kept the key out of the key store and the container was the
        // cancelling and not a refusal.
        QVERIFY(desktop->keys.items.isEmpty());
        QCOMPARE(wait(desktop->container->accountKeyState()), AccountKeyState::NoSecret);
    }

    void escrowSurvivesTheUpgradeFromSchemaOne()
    {
        // A store made before escrows existed gains their columns when it is next opened.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        CloudSim sim([path] { return std::make_shared<SqliteBackend>(path); });
        // Taken while the store still has its present layout; the same user is signed in again
        // below, after the downgrade.
        const QString anna = sim.userRecordName(QStringLiteral("anna"));
        {
            // The inner block makes the connection and its query go out of scope before
            // removeDatabase(), which Qt requires: a connection still in use must not be removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("age"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // The statements bring the file back to the old layout and end by setting the stored
            // schema number to 1, so that the next opening sees an old store and upgrades it.
            QSqlQuery q(db);
            // What later versions added goes too.
            for (const char *statement :
                 {"ALTER TABLE users DROP COLUMN escrow", "ALTER TABLE users DROP COLUMN escrow_key_id",
                  "ALTER TABLE zones DROP COLUMN bytes", "ALTER TABLE zones DROP COLUMN key_version", "DROP TABLE settings",
                  "ALTER TABLE records DROP COLUMN key_version", "ALTER TABLE zones DROP COLUMN rekey",
                  "DROP TABLE zone_keys",
                  "CREATE TABLE zone_keys (zone_row INTEGER NOT NULL REFERENCES zones, user_name TEXT NOT NULL REFERENCES users,"
                  " wrapped_key BLOB NOT NULL, PRIMARY KEY (zone_row, user_name))",
                  "UPDATE meta SET value = 1 WHERE key = 'schema'"})
                QVERIFY2(q.exec(QString::fromLatin1(statement)), statement);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("age"));

        auto device = newDevice(sim);
        // Bound by hand to the user who was there before the downgrade, so the key and the escrow
        // land on a row that went through the upgrade.
        sim.admin().signIn(device->container->config().deviceID, anna);
        device->ensure();
        QCOMPARE(device->account->keyState(), CloudAccount::KeyState::ready);
        const std::optional<QString> code = device->makeCode();
        QVERIFY(code);
        QVERIFY(wait(device->container->escrow()));
        // A separate connection reads the file itself, past the backend, to see which schema
        // number was written.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")) && q.next());
        QCOMPARE(q.value(0).toInt(), SqliteBackend::kSchemaVersion);
        q.finish();
        db.close();
    }

    void codeNormalization_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("digits"); // empty: not a code
        // The digits of the bytes 0 to 14, the same code that escrowKnownAnswer() formats; the
        // other rows that parse, except the one of all ones, are ways to write this code.
        QTest::newRow("as shown") << "000G-40R4-0M30-E209-185G-R38E" << "000G40R40M30E209185GR38E";
        QTest::newRow("lower case") << "000g-40r4-0m30-e209-185g-r38e" << "000G40R40M30E209185GR38E";
        QTest::newRow("spaces") << " 000G 40R4  0M30 E209 185G R38E\t" << "000G40R40M30E209185GR38E";
        QTest::newRow("O for zero") << "OOOG-4OR4-OM3O-E2O9-185G-R38E" << "000G40R40M30E209185GR38E";
        QTest::newRow("I and L for one") << "000G-40R4-0M30-E209-I85G-R38E" << "000G40R40M30E209185GR38E";
        QTest::newRow("l for one") << "000G-40R4-0M30-E209-l85G-R38E" << "000G40R40M30E209185GR38E";
        // Z is the highest digit, 31, or five one bits. Twenty-four of them fill the 120 bits, so
        // this is the largest code there is.
        QTest::newRow("all ones") << "ZZZZ ZZZZ ZZZZ ZZZZ ZZZZ ZZZZ" << "ZZZZZZZZZZZZZZZZZZZZZZZZ";
        QTest::newRow("U is no digit") << "U00G-40R4-0M30-E209-185G-R38E" << "";
        // 23 digits here and 25 in the next row: the length must be exactly 24, and nothing is
        // padded or cut.
        QTest::newRow("one short") << "000G-40R4-0M30-E209-185G-R38" << "";
        QTest::newRow("one more") << "000G-40R4-0M30-E209-185G-R38E0" << "";
        // Hyphens, spaces and tabs are skipped, but a dot is not, even where a hyphen would stand.
        QTest::newRow("punctuation") << "000G.40R4.0M30.E209.185G.R38E" << "";
        QTest::newRow("empty") << "" << "";
    }

    void codeNormalization()
    {
        QFETCH(QString, typed);
        QFETCH(QString, digits);
        const std::optional<QByteArray> code = RecoveryCode::parse(typed);
        // parse() gives back nothing for bad input, so an empty digits column doubles as the mark
        // of a code that must be refused.
        QCOMPARE(code.has_value(), !digits.isEmpty());
        if (code)
            QCOMPARE(RecoveryCode::format(*code).remove(QLatin1Char('-')), digits);
    }

    void escrowKnownAnswer()
    {
        // Computed independently (Python's cryptography: HKDF-SHA256, AESGCM).
        QByteArray code;
        // Fifteen bytes, 0 to 14, make the 120 bits of a code.
        for (int i = 0; i < 15; ++i)
            code.append(char(i));
        QByteArray key, nonce;
        // 32 bytes of key, 0x20 to 0x3f, and below it 12 bytes of nonce, 0xa0 to 0xab. The runs do
        // not overlap, so a mix-up of the inputs would change the result.
        for (int i = 0x20; i < 0x40; ++i)
            key.append(char(i));
        for (int i = 0xa0; i < 0xac; ++i)
            nonce.append(char(i));
        const QString user = QStringLiteral("_0123456789abcdef0123456789abcdef");
        // The first five bytes, 00 01 02 03 04, are 40 bits. Cut into fives they read 0, 0, 0, 16,
        // 4, 0, 24, 4, and with G for 16 and R for 24 that is 000G-40R4.
        QCOMPARE(RecoveryCode::format(code), QStringLiteral("000G-40R4-0M30-E209-185G-R38E"));
        // The nonce is passed in so that the result is the same on each run and can be compared
        // with fixed bytes.
        const QByteArray sealed = RecoveryCode::sealEscrow(code, user, key, nonce);
        QCOMPARE(sealed.toHex(), QByteArray("01a0a1a2a3a4a5a6a7a8a9aaabc3c357603eb6625fb81bc9340f4172ede5e3952d07d8181c8b2c180925fd"
                                            "322edcc2e8617043c174429c27b9608d2e40"));
        QCOMPARE(RecoveryCode::openEscrow(code, user, sealed), std::optional<QByteArray>(key));
        QByteArray damaged = sealed;
        // Index 20 lies past the leading byte and the 12 bytes of the nonce, so the flipped bit
        // falls in the sealed key. AES-GCM checks its tag before giving anything out, so the
        // result is no key rather than a slightly wrong one.
        damaged[20] = char(damaged[20] ^ 1);
        QVERIFY(!RecoveryCode::openEscrow(code, user, damaged));
        // Pins how the secret is derived from the key. If this value changed, devices on the new
        // derivation would no longer agree with accounts whose secret was derived the old way.
        QCOMPARE(CloudAccount::accountSecret(key).toHex(),
                 QByteArray("e0a1d292ef03dd911f3e9829f09abd6f580dfdbd3e894104d02b0522c011112e"));
    }

    // The tool on two application folders of one store: the first makes the key, the second
    // waits until a code made on the first is typed in.
    void toolCarriesTheKeyToASecondFolder()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("shared.sqlite"));
        const auto folders = [&](const QString &name) {
            const QString data = dir.filePath(name + QStringLiteral("/data"));
            const QString config = dir.filePath(name + QStringLiteral("/config"));
            QDir().mkpath(data);
            QDir().mkpath(config);
            // Later code takes the folders out of this list by position: at(1) is the data folder
            // and at(3) the configuration folder.
            return QStringList{QStringLiteral("--data-dir"), data, QStringLiteral("--config-dir"), config};
        };
        const QStringList first = folders(QStringLiteral("one"));
        const QStringList second = folders(QStringLiteral("two"));
        const auto account = [](const QStringList &where, const QString &command) {
            return QStringList{QStringLiteral("account")} + where + QStringList{command};
        };
        // The tool runs as the real user of the machine, so the expected name and address come
        // from that login and not from kAnna.
        const CloudAccount::Login me = CloudAccount::Login::current();
        const QString email = me.localAccount().email;

        // Asking for the status must not sign anyone in; the account starts with the sign-in
        // command that follows.
        ToolRun run = runTool(account(first, QStringLiteral("status")), store);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("signed out\n"));

        run = runTool(account(first, QStringLiteral("sign-in")), store);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("account: %1 <%2>\n").arg(me.localAccount().givenName, email)),
                 qPrintable(run.out));
        QVERIFY(run.out.endsWith(QStringLiteral("\nkey ready\n")));
        // Collects what the tool prints from here on, both streams, for the search for the key and
        // the code at the end.
        QString log = run.out + run.err;

        run = runTool(account(second, QStringLiteral("sign-in")), store);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.endsWith(QStringLiteral("\nwaiting for a recovery code\n")));
        log += run.out + run.err;

        // The code comes from the application of the first folder: its account, its key store.
        UserDefaults settings(first.at(3) + QStringLiteral("/settings.json"));
        ContainerConfig config =
            ContainerConfig::forFolders(QString::fromLatin1(kContainerIdentifier), first.at(1), settings);
        // forFolders() names a store of its own for the folder. The tool was pointed to the shared
        // one through its environment, so the container here has to be pointed there too.
        config.databasePath = store;
        std::optional<QByteArray> key;
        std::optional<QString> code;
        {
            // Opened with the first folder's configuration, so to the store this is the device
            // which the tool signed in, and the user it reports is that account's. The block
            // closes the container before the tool runs again.
            Container container(std::make_shared<SqliteBackend>(store), config);
            const QString item = CloudAccount::keyItemName(wait(container.userRecordID()).recordName);
            QFile keyFile(first.at(3) + QLatin1Char('/') + item + QStringLiteral(".item"));
            QVERIFY(keyFile.open(QIODevice::ReadOnly));
            // The key file must give no read or write right to the group or to others.
            QCOMPARE(keyFile.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
            // The key moves from the file into a fake store under the same item name, so bring-up
            // finds the published key there and is ready to make a code.
            FakeKeyStore keys;
            keys.items.insert(item, keyFile.readAll());
            FakeAuthenticator authenticator;
            CloudAccount app(container, keys, [&](QString reason) { return authenticator.authenticate(AuthRequest{std::move(reason), {}}); }, me);
            QVERIFY(wait(finished(app.ensureAccount())));
            key = app.cloudKey();
            QVERIFY(key);
            code = wait(app.makeRecoveryCode());
            QVERIFY(code);
        }

        // The code is read from standard input, so it does not appear in the tool's arguments.
        // Text that is no code gets the same message as a wrong code, and exit status 1.
        run = runTool(account(second, QStringLiteral("enter-code")), store, "not a code\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(kWrongCode), qPrintable(run.err));
        log += run.out + run.err;

        // Typed in lower case, which is why the search of the collected output for the code at the
        // end ignores case.
        run = runTool(account(second, QStringLiteral("enter-code")), store, code->toLower().toUtf8() + '\n');
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        log += run.out + run.err;
        run = runTool(account(second, QStringLiteral("status")), store);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.endsWith(QStringLiteral("\nkey ready\n")), qPrintable(run.out));
        log += run.out + run.err;

        // Neither the key nor the code in any settings file, log line or dump.
        const ToolRun dump = runTool({QStringLiteral("--db"), store, QStringLiteral("dump")}, store);
        QCOMPARE(dump.exitCode, 0);
        // Shows that the dump really covers this account, so that not finding the key in it means
        // something.
        QVERIFY(dump.out.contains(email));
        for (const QStringList &where : {first, second}) {
            QFile settingsFile(where.at(3) + QStringLiteral("/settings.json"));
            // A folder may have no settings file, and then there is nothing to search in it.
            if (settingsFile.open(QIODevice::ReadOnly))
                QVERIFY(!containsAnyForm(settingsFile.readAll(), *key));
        }
        QVERIFY(!containsAnyForm((log + dump.out + dump.err).toUtf8(), *key));
        QVERIFY(!log.contains(*code, Qt::CaseInsensitive));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The class is declared in this
// .cpp file, so its generated .moc has to be included after it.
QTEST_GUILESS_MAIN(CloudAccountTest)
#include "tst_cloud_account.moc"
