// Team vaults end to end: two UI test hosts of two people, A and B (made and bound with
// rovudova-cloud), on one cloud store: the embedded one, and a PostgreSQL server signed in to
// over TLS. A makes the team "Backend" with DB_URL and invites B as manager; B joins by the link
// and sees the team's key but never A's personal one; B's change reaches A with one notice; A
// makes B a member, and B's next change never reaches A; A deletes the team and B loses it. A
// second computer of A's takes a recovery code made on the first and shows A's personal key.
// No key value is ever in the store's bytes.

#include "CloudTool.h"
#include "UiHost.h"

#include "Model/Fingerprint.h"
#include "Model/Secret.h"
#include "Model/VaultFile.h"
#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QTest>

#include <memory>
#include <optional>

using ck::testing::PgTestServer;

namespace {

// Values made up for the test.
const QString kPersonal = QStringLiteral("personal-FAKE-value-0001");
const QString kFirst = QStringLiteral("postgres://FAKE-first@db.invalid/app");
const QString kByB = QStringLiteral("postgres://FAKE-by-b@db.invalid/app");
const QString kRefused = QStringLiteral("postgres://FAKE-refused@db.invalid/app");

QString syncCase(const QJsonObject &cloud)
{
    return cloud.value(QLatin1String("sync")).toObject().value(QLatin1String("case")).toString();
}

// The entry of that name in the list `list` ("keys", "teams") of a `cloud` answer; empty when none.
QJsonObject entryNamed(const QJsonObject &cloud, QLatin1String list, const QString &name)
{
    for (const QJsonValue &entry : cloud.value(list).toArray()) {
        if (entry.toObject().value(QLatin1String("name")).toString() == name)
            return entry.toObject();
    }
    return {};
}

QJsonObject keyNamed(const QJsonObject &cloud, const QString &name) { return entryNamed(cloud, QLatin1String("keys"), name); }
QJsonObject teamNamed(const QJsonObject &cloud, const QString &name) { return entryNamed(cloud, QLatin1String("teams"), name); }
QJsonObject accountOf(const QJsonObject &state)
{
    return state.value(QLatin1String("settings")).toObject().value(QLatin1String("account")).toObject();
}

// The cloud store both hosts share, one kind a row: how a person is made, what a host of that
// person needs to reach the store as them, and every byte the store keeps.
class SharedStore {
public:
    virtual ~SharedStore() = default;
    // A new person; the name a host signs in as them with, or none.
    virtual std::optional<QString> createUser(const QString &given, const QString &family, const QString &email) = 0;
    // A host of that person, light and Vietnamese, with `seed` as its vault.
    virtual UiHost::Options hostOptions(const QString &user, std::optional<VaultFile> seed) = 0;
    virtual QByteArray bytes() = 0;
};

// The embedded store: one file that ROVUDOVA_CLOUD_DB names for both hosts, users made and
// data folders bound with `rovudova-cloud --db`.
class EmbeddedStore : public SharedStore {
public:
    std::optional<QString> createUser(const QString &given, const QString &family, const QString &email) override
    {
        const std::optional<QString> user = tool({QStringLiteral("create-user"), QStringLiteral("--given"), given,
                                                  QStringLiteral("--family"), family, QStringLiteral("--email"), email});
        if (!user || user->isEmpty())
            return std::nullopt;
        return user;
    }

    UiHost::Options hostOptions(const QString &user, std::optional<VaultFile> seed) override
    {
        UiHost::Options options = UiHost::cloudOptions(path(), QStringLiteral("light"), QStringLiteral("vi"), std::move(seed));
        // The host's data folder does not exist yet: the tool makes it as the application does.
        options.prepare = [this, user](const QString &dataDir, const QString &) {
            QVERIFY2(tool({QStringLiteral("sign-in"), QStringLiteral("--data-dir"), dataDir, user}), qPrintable(dataDir));
        };
        return options;
    }

    QByteArray bytes() override
    {
        QByteArray bytes;
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files)) {
            QFile file(m_dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("cloud.sqlite")); }

    // The tool on the store: its standard output, trimmed (a command may print nothing), or
    // none when it failed.
    std::optional<QString> tool(const QStringList &arguments) const
    {
        const CloudToolRun run = cloudTool(QStringList{QStringLiteral("--db"), path()} + arguments);
        if (run.exitCode != 0)
            return std::nullopt;
        return run.output.trimmed();
    }

    QTemporaryDir m_dir;
};

// The server store: a database of its own on the program's PostgreSQL test server, reached
// over TLS as "localhost" with the server's CA. The operator makes each person a login with
// `rovudova-cloud --server`; each host is signed in with `rovudova-cloud account …
// sign-in-server`, the password on standard input, as a person would.
class ServerStore : public SharedStore {
public:
    explicit ServerStore(PgTestServer &server) : m_server(server), m_database(server.createStore()) {}

    std::optional<QString> createUser(const QString &given, const QString &family, const QString &email) override
    {
        const QString login = given.toLower();
        const CloudToolRun made =
            cloudTool({QStringLiteral("--server"), m_server.operatorConninfo(m_database), QStringLiteral("--password-stdin"),
                       QStringLiteral("create-user"), login, QStringLiteral("--given"), given, QStringLiteral("--family"), family,
                       QStringLiteral("--email"), email},
                      m_server.superPassword().toUtf8() + '\n');
        // The store's name of the person, then the login's password.
        const QStringList lines = made.exitCode == 0 ? made.output.trimmed().split(QLatin1Char('\n')) : QStringList();
        if (lines.size() != 2 || lines.at(1).isEmpty())
            return std::nullopt;
        m_passwords.insert(login, lines.at(1));
        return login;
    }

    UiHost::Options hostOptions(const QString &login, std::optional<VaultFile> seed) override
    {
        UiHost::Options options = UiHost::cloudOptions(QString(), QStringLiteral("light"), QStringLiteral("vi"), std::move(seed));
        options.environment.remove(QStringLiteral("ROVUDOVA_CLOUD_DB"));
        options.prepare = [this, login](const QString &dataDir, const QString &configDir) {
            QVERIFY(QDir().mkpath(dataDir));
            const CloudToolRun signedIn = cloudTool(
                {QStringLiteral("account"), QStringLiteral("--data-dir"), dataDir, QStringLiteral("--config-dir"), configDir,
                 QStringLiteral("sign-in-server"), QStringLiteral("--host"), QStringLiteral("localhost"), QStringLiteral("--port"),
                 QString::number(m_server.port()), QStringLiteral("--database"), m_database, QStringLiteral("--ca"),
                 m_server.caFile(), QStringLiteral("--login"), login},
                m_passwords.value(login).toUtf8() + '\n');
            QVERIFY2(signedIn.exitCode == 0, qPrintable(login));
            // The tool keeps the key store's items (the login's password, the account's key) beside
            // the application's key file in the settings folder; the host keeps them beside its
            // vault key in the data folder.
            const QStringList items = QDir(configDir).entryList({QStringLiteral("*.item")}, QDir::Files);
            QVERIFY(!items.isEmpty());
            for (const QString &item : items)
                QVERIFY2(QFile::rename(configDir + QLatin1Char('/') + item, dataDir + QLatin1Char('/') + item), qPrintable(item));
        };
        return options;
    }

    // What pg_dump writes of the database, and the server's log of every statement.
    QByteArray bytes() override { return m_server.dumpDatabase(m_database) + m_server.serverLog(); }

private:
    PgTestServer &m_server;
    QString m_database;
    QHash<QString, QString> m_passwords;
};

std::unique_ptr<SharedStore> makeStore(const QString &kind)
{
    if (kind == QLatin1String("embedded"))
        return std::make_unique<EmbeddedStore>();
    if (kind == QLatin1String("postgres") && PgTestServer::shared())
        return std::make_unique<ServerStore>(*PgTestServer::shared());
    return nullptr;
}

} // namespace

class TestCloudTeams : public QObject {
    Q_OBJECT

    XvfbServer m_x;
    // The notices each host posted, gathered from every `cloud` answer.
    QJsonArray m_noticesA;
    QJsonArray m_noticesB;
    QJsonArray m_toastsB;

    QJsonObject cloudOf(UiHost &host, const QString &command, QJsonArray &notices, QJsonArray *toasts = nullptr)
    {
        const QJsonObject answer = host.ask(command);
        for (const QJsonValue &notice : answer.value(QLatin1String("notifications")).toArray())
            notices.append(notice);
        if (toasts) {
            for (const QJsonValue &toast : answer.value(QLatin1String("toasts")).toArray())
                toasts->append(toast);
        }
        return answer;
    }
    QJsonObject a(UiHost &host, const QString &command = QStringLiteral("cloud")) { return cloudOf(host, command, m_noticesA); }
    QJsonObject b(UiHost &host, const QString &command = QStringLiteral("cloud"))
    {
        return cloudOf(host, command, m_noticesB, &m_toastsB);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }

    void shareATeam_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("embedded") << QStringLiteral("embedded");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void shareATeam()
    {
        QFETCH(QString, store);
        if (store == QLatin1String("postgres") && !PgTestServer::shared())
            QSKIP(qPrintable(PgTestServer::skipReason()));
        const std::unique_ptr<SharedStore> cloud = makeStore(store);
        QVERIFY(cloud);
        m_noticesA = {};
        m_noticesB = {};
        m_toastsB = {};
        const std::optional<QString> userA = cloud->createUser(QStringLiteral("Anna"), QStringLiteral("Nguyen"), QStringLiteral("anna@example.org"));
        const std::optional<QString> userB = cloud->createUser(QStringLiteral("Bao"), QStringLiteral("Tran"), QStringLiteral("bao@example.org"));
        QVERIFY(userA && userB);

        Secret personal;
        personal.id = QUuid::createUuid();
        personal.name = QStringLiteral("PERSONAL");
        personal.envName = QStringLiteral("PERSONAL");
        personal.value = kPersonal;
        VaultFile vault;
        vault.items = {personal};
        UiHost hostA(m_x, cloud->hostOptions(*userA, vault));
        QVERIFY(hostA.waitForReady());
        UiHost hostB(m_x, cloud->hostOptions(*userB, std::nullopt));
        QVERIFY(hostB.waitForReady());
        // Both bring their accounts up (B's account key must be published to be invited).
        QVERIFY(QTest::qWaitFor([&] { return syncCase(a(hostA)) == QLatin1String("idle"); }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return syncCase(b(hostB)) == QLatin1String("idle"); }, 20000));

        // A: the team, its key, B invited as manager, the link.
        QCOMPARE(a(hostA, QStringLiteral("cloud create-team Backend")).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(a(hostA, QStringLiteral("cloud put DB_URL ") + kFirst + QStringLiteral(" Backend")).value(QLatin1String("ok")).toBool(), true);
        a(hostA, QStringLiteral("cloud sync"));
        const QJsonObject invited = a(hostA, QStringLiteral("cloud invite Backend bao@example.org manager"));
        QVERIFY2(invited.value(QLatin1String("ok")).toBool(), qPrintable(invited.value(QLatin1String("error")).toString()));
        const QString link = a(hostA, QStringLiteral("cloud link Backend")).value(QLatin1String("link")).toString();
        QVERIFY2(link.startsWith(QLatin1String("https://cloud.rovudova.invalid/share/")), qPrintable(link));
        const QJsonObject teamA = teamNamed(a(hostA), QStringLiteral("Backend"));
        QCOMPARE(teamA.value(QLatin1String("role")).toString(), QStringLiteral("Chủ nhóm"));
        const QString firstPrint = keyNamed(a(hostA), QStringLiteral("DB_URL")).value(QLatin1String("fingerprint")).toString();
        QCOMPARE(firstPrint, shortFingerprint(kFirst));

        // B joins by the link: the team's key as manager, never A's personal key.
        const QJsonObject joined = b(hostB, QStringLiteral("cloud join ") + link);
        QVERIFY2(joined.value(QLatin1String("ok")).toBool(), qPrintable(joined.value(QLatin1String("error")).toString()));
        QCOMPARE(joined.value(QLatin1String("role")).toString(), QStringLiteral("Quản lý"));
        QVERIFY(QTest::qWaitFor([&] { return !keyNamed(b(hostB, QStringLiteral("cloud sync")), QStringLiteral("DB_URL")).isEmpty(); }, 20000));
        QJsonObject cloudB = b(hostB);
        QCOMPARE(keyNamed(cloudB, QStringLiteral("DB_URL")).value(QLatin1String("fingerprint")).toString(), firstPrint);
        QCOMPARE(keyNamed(cloudB, QStringLiteral("DB_URL")).value(QLatin1String("team")).toString(), QStringLiteral("Backend"));
        QVERIFY(keyNamed(cloudB, QStringLiteral("PERSONAL")).isEmpty());
        QCOMPARE(teamNamed(cloudB, QStringLiteral("Backend")).value(QLatin1String("role")).toString(), QStringLiteral("Quản lý"));
        QCOMPARE(teamNamed(cloudB, QStringLiteral("Backend")).value(QLatin1String("canEdit")).toBool(), true);
        // The router's request to open the team reached the teams tab, which took it and opened
        // the team's sheet.
        const QString joinedKey = teamNamed(cloudB, QStringLiteral("Backend")).value(QLatin1String("key")).toString();
        QVERIFY(hostB.waitFor([&](const QJsonObject &state) {
            return state.value(QLatin1String("teams")).toObject().value(QLatin1String("open")).toString() == joinedKey;
        }));

        // B changes DB_URL: A gets the new value and one notice; B none.
        a(hostA, QStringLiteral("cloud sync"));
        m_noticesA = {};
        QCOMPARE(b(hostB, QStringLiteral("cloud put DB_URL ") + kByB + QStringLiteral(" Backend")).value(QLatin1String("ok")).toBool(), true);
        b(hostB, QStringLiteral("cloud sync"));
        QVERIFY(QTest::qWaitFor([&] {
            return keyNamed(a(hostA, QStringLiteral("cloud sync")), QStringLiteral("DB_URL")).value(QLatin1String("fingerprint")).toString()
                == shortFingerprint(kByB);
        }, 20000));
        a(hostA, QStringLiteral("cloud sync"));
        QVERIFY2(m_noticesA.size() == 1, QJsonDocument(m_noticesA).toJson().constData());
        QCOMPARE(m_noticesA.at(0).toObject().value(QLatin1String("title")).toString(), QStringLiteral("Nhóm Backend"));
        QCOMPARE(m_noticesA.at(0).toObject().value(QLatin1String("body")).toString(), QStringLiteral("Tran Bao cập nhật key DB_URL"));
        b(hostB, QStringLiteral("cloud sync"));
        QVERIFY2(m_noticesB.isEmpty(), QJsonDocument(m_noticesB).toJson().constData());

        // A makes B a member: B may no longer change the team, and its change never reaches A.
        const QJsonObject demoted = a(hostA, QStringLiteral("cloud role Backend bao@example.org member"));
        QVERIFY2(demoted.value(QLatin1String("ok")).toBool(), qPrintable(demoted.value(QLatin1String("error")).toString()));
        QVERIFY(QTest::qWaitFor([&] {
            return !teamNamed(b(hostB, QStringLiteral("cloud sync")), QStringLiteral("Backend")).value(QLatin1String("canEdit")).toBool(true);
        }, 20000));
        QCOMPARE(teamNamed(b(hostB), QStringLiteral("Backend")).value(QLatin1String("role")).toString(), QStringLiteral("Thành viên"));
        b(hostB, QStringLiteral("cloud put DB_URL ") + kRefused + QStringLiteral(" Backend"));
        b(hostB, QStringLiteral("cloud sync"));
        for (int pass = 0; pass < 3; ++pass)
            a(hostA, QStringLiteral("cloud sync"));
        QCOMPARE(keyNamed(a(hostA), QStringLiteral("DB_URL")).value(QLatin1String("fingerprint")).toString(), shortFingerprint(kByB));

        // A deletes the team: B loses it, with a toast.
        QCOMPARE(a(hostA, QStringLiteral("cloud delete-team Backend")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(teamNamed(a(hostA), QStringLiteral("Backend")).isEmpty());
        m_toastsB = {};
        QVERIFY(QTest::qWaitFor([&] { return teamNamed(b(hostB, QStringLiteral("cloud sync")), QStringLiteral("Backend")).isEmpty(); }, 20000));
        QVERIFY(keyNamed(b(hostB), QStringLiteral("DB_URL")).isEmpty());
        bool told = false;
        for (const QJsonValue &toast : std::as_const(m_toastsB))
            told = told || toast.toObject().value(QLatin1String("text")).toString() == QStringLiteral("Bạn không còn trong nhóm Backend");
        QVERIFY(told);
        QCOMPARE(hostB.quit(), 0);

        // A second computer of A's waits for A's key, takes a code made on the first through its
        // settings ("Nhập mã…"), and then shows A's personal key.
        const QString code = a(hostA, QStringLiteral("cloud make-code")).value(QLatin1String("code")).toString();
        QCOMPARE(code.size(), 29);
        UiHost::Options secondOptions = cloud->hostOptions(*userA, std::nullopt);
        secondOptions.arguments = {QStringLiteral("-tab"), QStringLiteral("settings")};
        UiHost secondA(m_x, secondOptions);
        QVERIFY(secondA.waitForReady());
        QVERIFY(secondA.waitFor([](const QJsonObject &state) {
            return syncCase(state) == QLatin1String("waitingForKey") && accountOf(state).value(QLatin1String("enterCode")).toBool();
        }));
        QVERIFY(keyNamed(secondA.ask(QStringLiteral("cloud")), QStringLiteral("PERSONAL")).isEmpty());
        QVERIFY(!secondA.focusMainWindow().isEmpty());
        QCOMPARE(secondA.ask(QStringLiteral("click settings.enterCode")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([&] {
            return secondA.ask(QStringLiteral("locate settings.codeField")).value(QLatin1String("focused")).toBool();
        }, 10000));
        QCOMPARE(secondA.ask(QStringLiteral("type ") + code).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(secondA.ask(QStringLiteral("click settings.codeConfirm")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([&] {
            return keyNamed(secondA.ask(QStringLiteral("cloud sync")), QStringLiteral("PERSONAL")).value(QLatin1String("fingerprint")).toString()
                == shortFingerprint(kPersonal);
        }, 20000));
        const QJsonObject cloudA2 = secondA.ask(QStringLiteral("cloud"));
        QCOMPARE(cloudA2.value(QLatin1String("account")).toObject().value(QLatin1String("keyState")).toString(), QStringLiteral("ready"));
        QVERIFY(teamNamed(cloudA2, QStringLiteral("Backend")).isEmpty());
        QCOMPARE(secondA.quit(), 0);
        QCOMPARE(hostA.quit(), 0);

        // Nothing of any value in the store.
        const QByteArray bytes = cloud->bytes();
        QVERIFY(!bytes.isEmpty());
        for (const QString &value : {kPersonal, kFirst, kByB, kRefused})
            QVERIFY2(!bytes.contains(value.toUtf8()), qPrintable(value));
    }
};

QTEST_MAIN(TestCloudTeams)
#include "tst_cloud_teams_e2e.moc"
