#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/KeyStore/SecretServiceKeyStore.h"
#include "Platform/KeyStore/VaultKeyStore.h"
#include "Support/Clock.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"
#include "TestKeyring.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

// The vault key across starts, as the application composes its store: the Secret Service of
// a real gnome-keyring on a private bus, the key file and the settings in the usual folders.
// Every start is a process of its own (this program run with --start), so nothing that
// libsecret or GIO keep per process carries over from one start to the next.
class TestVaultKeyRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lostRecordAndNoBusKeepTheVault();

private:
    struct Start {
        bool loaded = false;
        QString error;
        QStringList names;
    };
    // One start of the store; `bus` false starts it where no session bus answers.
    Start start(bool bus, const QStringList &adds = {});

    TestSessionBus m_bus;
    QTemporaryDir m_dir;
};

namespace {

const QString kMissingKeyMessage = u"Kho trên máy đã có nhưng chưa tìm thấy khoá của nó (kho khoá của máy chưa sẵn sàng?). "
                                   "Kho chưa được mở và không bị ghi đè; lần mở sau sẽ thử lại."_s;

QString configFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Rovudova"_s; }
QString dataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + u"/Rovudova"_s; }

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The child: loads the store as the application composes it, adds the secrets named on the
// command line (NAME=VALUE) and prints what it found as one line of JSON.
int startOnce(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    UserDefaults defaults(Paths::configDirectory() + u"/settings.json"_s);
    SecretServiceKeyStore secretService;
    FileKeyStore keyFile(FileKeyStore::defaultPath());
    VaultKeyStore keys(secretService, keyFile, defaults);
    VaultStore store(Paths::appDataDirectory(), keys, defaults, Clock::system());
    const bool loaded = QCoro::waitFor(store.load());
    for (const QString &argument : app.arguments().mid(2)) {
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = argument.section(u'=', 0, 0);
        secret.value = argument.section(u'=', 1);
        if (!store.add(secret))
            return 2;
    }
    QJsonArray names;
    for (const Secret &secret : store.queries().items())
        names.append(secret.name);
    const QJsonObject out{{u"loaded"_s, loaded}, {u"error"_s, store.loadErrorText()}, {u"names"_s, names}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    return 0;
}

} // namespace

void TestVaultKeyRecovery::initTestCase()
{
    QString why;
    QVERIFY2(startKeyringOnPrivateBus(m_bus, &why), qPrintable(why));
}

TestVaultKeyRecovery::Start TestVaultKeyRecovery::start(bool bus, const QStringList &adds)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A bus address where nothing listens: a start in a session without a bus.
    if (!bus)
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_dir.filePath(u"no-bus"_s));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{u"--start"_s} + adds);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << "the start failed:" << process.exitCode();
        return {};
    }
    const QJsonObject out = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    Start result{out.value(u"loaded"_s).toBool(), out.value(u"error"_s).toString(), {}};
    for (const QJsonValue &name : out.value(u"names"_s).toArray())
        result.names.append(name.toString());
    result.names.sort();
    return result;
}

void TestVaultKeyRecovery::lostRecordAndNoBusKeepTheVault()
{
    // A first run: the key goes into the keyring, two secrets into the vault.
    const Start first = start(true, {u"First=value-first-00000000001"_s, u"Second=value-second-0000000001"_s});
    QVERIFY(first.loaded);
    QCOMPARE(first.names, (QStringList{u"First"_s, u"Second"_s}));
    const QString vault = dataFolder() + u"/vault.cy"_s;
    const QString settings = configFolder() + u"/settings.json"_s;
    QVERIFY(QFile::exists(vault));
    QVERIFY(!QFile::exists(configFolder() + u"/vault.key"_s));

    // The settings, and with them the record of where the key lives, are cut short.
    QFile settingsFile(settings);
    QVERIFY(settingsFile.open(QIODevice::ReadWrite));
    QVERIFY(settingsFile.readAll().contains("vaultKeyBackend"));
    QVERIFY(settingsFile.resize(settingsFile.size() / 2));
    settingsFile.close();
    const QByteArray vaultHash = hashOf(vault);

    // One start without a bus: the key is out of reach, so the vault stays closed, untouched.
    const Start lost = start(false);
    QVERIFY(!lost.loaded);
    QCOMPARE(lost.error, kMissingKeyMessage);
    QVERIFY(lost.names.isEmpty());
    QCOMPARE(hashOf(vault), vaultHash);
    QVERIFY(!QFile::exists(configFolder() + u"/vault.key"_s));
    QCOMPARE(QDir(dataFolder()).entryList({u"vault.cy*"_s}, QDir::Files | QDir::System), QStringList{u"vault.cy"_s});

    // The next start with the keyring finds the key, and every secret with it.
    const Start back = start(true);
    QVERIFY(back.loaded);
    QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
    QCOMPARE(back.names, (QStringList{u"First"_s, u"Second"_s}));
    QCOMPARE(hashOf(vault), vaultHash);
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--start") == 0)
        return startOnce(argc, argv);
    QCoreApplication app(argc, argv);
    TestVaultKeyRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vaultkeyrecovery.moc"
