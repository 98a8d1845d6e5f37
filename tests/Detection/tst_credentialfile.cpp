#include "Core/AppLanguage.h"
#include "Detection/BoundedFile.h"
#include "Detection/CredentialFile.h"
#include "FakeKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The keys that the fixture files in tests/fixtures/credential-files hold. All fake.
const QString awsKeyID = QStringLiteral("AKIAFAKE0TEST1KEY2NO");
const QString awsSecret = QStringLiteral("Fake0Test1Key2Not3Real4Only5Demo6Fake0Te");
const QString openaiKey = QStringLiteral("sk-proj-Fake0Test1Key2Not3Real4Only5Demo6Fake0Test1Key2N");
const QString githubToken = QStringLiteral("ghp_Fake0Test1Key2Not3Real4Only5Demo6Fak");
const QString stripeKey = QStringLiteral("sk_live_Fake0Test1Key2Not3Real4O");
const QString pemBody = QStringLiteral("RkFLRS1URVNULUtFWS1OT1QtUkVBTC0wMTIzNDU2Nzg5LWZha2UtdGVzdC1rZXk=\n"
                                       "bm90LWEtcmVhbC1rZXktanVzdC1hLWZpeHR1cmUtZm9yLXRoZS10ZXN0cy0wMDAx\n");
const QString pkcs8Key = "-----BEGIN PRIVATE KEY-----\n" + pemBody + "-----END PRIVATE KEY-----";
const QString opensshKey = "-----BEGIN OPENSSH PRIVATE KEY-----\n" + pemBody + "-----END OPENSSH PRIVATE KEY-----";
// The value column's stand-in for "the whole file, trimmed".
const QString wholeFile = QStringLiteral("<file>");

QString fixtures() { return QStringLiteral(ROVUDOVA_TEST_DATA "/credential-files"); }

// A field as the tables write it: "Label|ENV_NAME|public=value" or "Label|ENV_NAME|secret"
// (secret values are compared apart, so that a failure never prints them).
QStringList describe(const QList<SecretField> &fields)
{
    QStringList out;
    for (const SecretField &f : fields)
        out.append(f.label + u'|' + f.envName + u'|' + (f.isSecret ? QStringLiteral("secret") : "public=" + f.value));
    return out;
}

QStringList secretValues(const QList<SecretField> &fields)
{
    QStringList out;
    for (const SecretField &f : fields)
        if (f.isSecret)
            out.append(f.value);
    return out;
}

QString providerID(const Detection &d) { return d.provider ? d.provider->id : QString(); }

// A dotenv text of exactly `size` bytes whose key would be recognised if the file were read.
QByteArray paddedDotenv(qint64 size)
{
    QByteArray bytes = ("OPENAI_API_KEY=" + openaiKey + "\n").toUtf8();
    bytes += QByteArray(size - bytes.size() - 1, '#') + '\n';
    return bytes;
}

} // namespace

class TestCredentialFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fixtureFiles_data();
    void fixtureFiles();
    void entriesThatAreNotFiles();
    void decoding_data();
    void decoding();
    void candidates_data();
    void candidates();
    void awsCSV_data();
    void awsCSV();
    void appleKeyID_data();
    void appleKeyID();
    void serviceAccountTitleAndFallThrough();
    void pairs();
    void weakPairsFallThroughToKeysInText();
    void keysInTextNeedHighConfidence();
    void hostileFilesAreClassified_data();
    void hostileFilesAreClassified();
    void fieldLabels_data();
    void fieldLabels();
    void publicNames_data();
    void publicNames();
    void kindRawValues();
    void titlesFollowTheLanguage();
    void sameResultsFromEightThreads();

private:
    QTemporaryDir m_dir;
};

void TestCredentialFile::initTestCase()
{
    // The fixtures, plus the files too large to keep in the tree: one byte over the limit and
    // exactly at it.
    QVERIFY(m_dir.isValid());
    const QDir source(fixtures());
    const QStringList names = source.entryList(QDir::Files | QDir::Hidden);
    QVERIFY(names.contains(QStringLiteral(".env"))); // hidden files too
    for (const QString &name : names)
        QVERIFY(QFile::copy(source.filePath(name), m_dir.filePath(name)));
    for (const auto &[name, size] : {std::pair{"oversize.env", CredentialFile::maxFileSize + 1}, std::pair{"limit.env", CredentialFile::maxFileSize}}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(paddedDotenv(size)), size);
    }
}

void TestCredentialFile::fixtureFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<CredentialFile::Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("envName");
    QTest::addColumn<SecretKind>("secretKind");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("secrets");

    using K = CredentialFile::Kind;
    auto none = [](const char *name) {
        QTest::newRow(name) << QString::fromUtf8(name) << false << K::config << QString() << QString() << QString() << QString()
                            << SecretKind::other << QStringList() << QStringList();
    };

    // The AWS console's download: a byte-order mark and CR LF lines.
    QTest::newRow("accessKeys.csv") << "accessKeys.csv" << true << K::awsCSV << "Key AWS" << awsKeyID << "aws" << "AWS_ACCESS_KEY_ID"
                                    << SecretKind::apiKey << QStringList{"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret"}
                                    << QStringList{awsSecret};
    QTest::newRow("service account") << "fake-project-1234-0123456789ab.json" << true << K::gcpServiceAccount << "Google service account"
                                     << pkcs8Key << "google" << "GOOGLE_PRIVATE_KEY" << SecretKind::sshKey
                                     << QStringList{"Project ID|GOOGLE_PROJECT_ID|public=fake-project-1234",
                                                    "Client email|GOOGLE_CLIENT_EMAIL|public=deploy@fake-project-1234.iam.gserviceaccount.com",
                                                    "Private key ID|GOOGLE_PRIVATE_KEY_ID|public=0123456789abcdef0123456789abcdef01234567",
                                                    "Client ID|GOOGLE_CLIENT_ID|public=123456789012345678901"}
                                     << QStringList();
    // Its private key ID is empty and its client ID missing: no field for either.
    QTest::newRow("firebase service account")
        << "fake-project-1234-firebase-adminsdk-x1y2z-0123456789.json" << true << K::gcpServiceAccount << "Firebase Admin SDK" << pkcs8Key
        << "google" << "GOOGLE_PRIVATE_KEY" << SecretKind::sshKey
        << QStringList{"Project ID|GOOGLE_PROJECT_ID|public=fake-project-1234",
                       "Client email|GOOGLE_CLIENT_EMAIL|public=firebase-adminsdk-x1y2z@fake-project-1234.iam.gserviceaccount.com"}
        << QStringList();
    QTest::newRow("apple key") << "AuthKey_2X9R4HXF34.p8" << true << K::applePrivateKey << "Apple key (App Store Connect / APNs)" << pkcs8Key
                               << "ssh" << "APPLE_PRIVATE_KEY" << SecretKind::sshKey << QStringList{"Key ID|APPLE_KEY_ID|public=2X9R4HXF34"}
                               << QStringList();
    QTest::newRow("pem key") << "id_ed25519" << true << K::privateKey << "Private key id_ed25519" << opensshKey << "ssh" << "SSH_PRIVATE_KEY"
                             << SecretKind::sshKey << QStringList() << QStringList();
    QTest::newRow("putty key") << "deploy.ppk" << true << K::privateKey << "Private key deploy.ppk" << wholeFile << "" << "SSH_PRIVATE_KEY"
                               << SecretKind::sshKey << QStringList() << QStringList();
    QTest::newRow(".env") << ".env" << true << K::dotenv << "Tệp .env" << openaiKey << "openai" << "OPENAI_API_KEY" << SecretKind::apiKey
                          << QStringList{"Port|PORT|public=3000", "Debug|DEBUG|public=true"} << QStringList();
    QTest::newRow("config file") << "app.ini" << true << K::dotenv << "Cấu hình app.ini" << "Fake-Db-Pass-2024!" << "" << "PASSWORD"
                                 << SecretKind::password
                                 << QStringList{"Host|HOST|public=db.fake.test", "Port|PORT|public=5432", "User|USER|public=app"}
                                 << QStringList();
    QTest::newRow("notes with keys") << "notes.txt" << true << K::config << "GitHub trong notes.txt" << githubToken << "github" << "GITHUB_TOKEN"
                                     << SecretKind::token << QStringList{"Stripe|STRIPE_SECRET_KEY|secret"} << QStringList{stripeKey};
    QTest::newRow("at the size limit") << "limit.env" << true << K::dotenv << "Tệp limit.env" << openaiKey << "openai" << "OPENAI_API_KEY"
                                       << SecretKind::apiKey << QStringList() << QStringList();
    none("accessKeys.csv.crdownload"); // a partial download, although its text is a whole key CSV
    none("server.key");                // bytes that are not text: read as Latin-1, nothing found
    none("empty.env");
    none("oversize.env"); // one byte over the limit: never read
    none("missing.env");
}

void TestCredentialFile::fixtureFiles()
{
    QFETCH(QString, fileName);
    QFETCH(bool, recognised);
    const QString path = m_dir.filePath(fileName);
    const std::optional<CredentialFile> file = CredentialFile::parse(path);
    QCOMPARE(file.has_value(), recognised);
    if (!recognised)
        return;

    QFETCH(CredentialFile::Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, value);
    QFETCH(QString, provider);
    QFETCH(QString, envName);
    QFETCH(SecretKind, secretKind);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, secrets);
    const Detection &d = file->detection;
    QCOMPARE(file->kind, kind);
    QCOMPARE(file->title, title);
    if (value == wholeFile) {
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        value = QString::fromUtf8(raw.readAll()).trimmed();
    }
    QVERIFY2(d.value == value, "the main value is not the file's key");
    QCOMPARE(providerID(d), provider);
    QCOMPARE(d.envName.value_or(QString()), envName);
    QCOMPARE(d.kind, secretKind);
    QCOMPARE(describe(d.fields), fields);
    QVERIFY2(secretValues(d.fields) == secrets, "a secret field holds another value");
    QCOMPARE(d.notes.value(0), "Từ tệp tải về " + fileName);
    QVERIFY(d.confidence >= 0.9);
    // Rules that name the detection give it the title.
    const bool named = kind == CredentialFile::Kind::applePrivateKey || kind == CredentialFile::Kind::gcpServiceAccount
        || kind == CredentialFile::Kind::privateKey;
    QCOMPARE(d.name.value_or(QString()), named ? title : QString());
}

void TestCredentialFile::entriesThatAreNotFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = QStringLiteral(ROVUDOVA_TEST_DATA "/credential-files/.env");
    QVERIFY(CredentialFile::parse(target).has_value());

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.env")));
    QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("link.env"))));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.env"))).constData(), 0600), 0);
    // A pipe must neither be read nor block the caller: nobody ever writes to this one.
    for (const char *name : {"folder.env", "link.env", "pipe.env"})
        QVERIFY2(!CredentialFile::parse(dir.filePath(QString::fromLatin1(name))), name);

    // A file that cannot be opened (root reads every file, so only another user sees this).
    const QString locked = dir.filePath(QStringLiteral("locked.env"));
    QVERIFY(QFile::copy(target, locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    if (::geteuid() != 0)
        QVERIFY(!CredentialFile::parse(locked));
}

void TestCredentialFile::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    QTest::newRow("byte-order mark dropped") << QByteArray("\xef\xbb\xbfPORT=1") << QStringLiteral("PORT=1");
    QTest::newRow("latin-1") << QByteArray("caf\xe9 au lait") << QStringLiteral("caf\u00e9 au lait");
    // A Latin-1 text whose last character happens to be a UTF-8 lead byte: not UTF-8 either,
    // and its last character must not go missing.
    QTest::newRow("latin-1, last byte a lead byte") << QByteArray("PASSWORD=caf\xe9") << QStringLiteral("PASSWORD=caf\u00e9");
    QTest::newRow("utf-8 cut short") << QByteArray("caf\xc3") << QStringLiteral("caf\u00c3");
}

void TestCredentialFile::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(BoundedFile::decode(bytes), text);
}

void TestCredentialFile::candidates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("candidate");

    QTest::newRow("empty") << "keys.csv" << qint64(0) << false;
    QTest::newRow("one byte") << "keys.csv" << qint64(1) << true;
    QTest::newRow("at the limit") << "keys.csv" << qint64(262144) << true;
    QTest::newRow("over the limit") << "keys.csv" << qint64(262145) << false;
    QTest::newRow(".env") << ".env" << qint64(10) << true;
    QTest::newRow(".env prefix") << ".env.local" << qint64(10) << true;
    QTest::newRow(".env suffix") << "prod.env" << qint64(10) << true;
    QTest::newRow("upper case") << "PROD.ENV" << qint64(10) << true;
    QTest::newRow("exact name") << "id_ed25519" << qint64(10) << true;
    QTest::newRow("exact name, other case") << "Credentials" << qint64(10) << true;
    QTest::newRow("markdown") << "notes.md" << qint64(10) << false;
    QTest::newRow("no extension") << "README" << qint64(10) << false;
    QTest::newRow("partial download") << "accessKeys.csv.part" << qint64(10) << false;
    QTest::newRow("partial .env") << ".env.crdownload" << qint64(10) << false;
    QTest::newRow("p8") << "AuthKey_ABC.P8" << qint64(10) << true;
    QTest::newRow("kubeconfig extension") << "prod.kubeconfig" << qint64(10) << true;
}

void TestCredentialFile::candidates()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, candidate);
    QCOMPARE(CredentialFile::isCandidate(name, size), candidate);
}

void TestCredentialFile::awsCSV_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("console form, second row ignored")
        << "User name,Password,Access key ID,Secret access key,Console login link\n"
           "fake-user,Fake-Console-Pass-1!," + awsKeyID + "," + awsSecret + ",https://fake.signin.test/console\n"
           "other-user,Other-Pass-2!,AKIAOTHER0FAKE0KEY00,other,https://fake.signin.test/console\n"
        << true
        << QStringList{"User Name|AWS_USER_NAME|public=fake-user", "Console Password|AWS_CONSOLE_PASSWORD|secret",
                       "Secret Access Key|AWS_SECRET_ACCESS_KEY|secret"};
    QTest::newRow("access keys, cells padded") << " Access key ID , Secret access key \n " + awsKeyID + " , " + awsSecret << true
                                               << QStringList{"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret"};
    QTest::newRow("key-value form, any case") << "AWSAccessKeyId=" + awsKeyID + "\r\nawssecretkey = " + awsSecret + "\r\n" << true
                                              << QStringList{"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret"};
    QTest::newRow("key-value, leading equals passed over") << "=AWSAccessKeyId=" + awsKeyID + "\nAWSSecretKey=" + awsSecret << true
                                                           << QStringList{"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret"};
    QTest::newRow("no secret column") << "Access key ID,Console login link\n" + awsKeyID + ",https://fake.test" << false << QStringList();
    QTest::newRow("empty access key") << "Access key ID,Secret access key\n," + awsSecret << false << QStringList();
    QTest::newRow("header only") << QStringLiteral("Access key ID,Secret access key\n") << false << QStringList();
    QTest::newRow("key-value, blank secret") << "AWSAccessKeyId=" + awsKeyID + "\nAWSSecretKey=  " << false << QStringList();
    QTest::newRow("empty") << QString() << false << QStringList();
}

void TestCredentialFile::awsCSV()
{
    QFETCH(QString, text);
    QFETCH(bool, recognised);
    QFETCH(QStringList, fields);
    const std::optional<Detection> d = CredentialFile::parseAWSCSV(text);
    QCOMPARE(d.has_value(), recognised);
    if (!recognised)
        return;
    QVERIFY(d->value == awsKeyID);
    QCOMPARE(providerID(*d), QStringLiteral("aws"));
    QCOMPARE(d->kind, SecretKind::apiKey);
    QCOMPARE(d->envName, std::optional<QString>("AWS_ACCESS_KEY_ID"));
    QCOMPARE(describe(d->fields), fields);
    QVERIFY(secretValues(d->fields).endsWith(awsSecret));

    // Through the classifier: a name with "rootkey" or "accesskeys" counts as a CSV.
    const std::optional<CredentialFile> file = CredentialFile::classify(QStringLiteral("rootkey.txt"), text);
    QVERIFY(file && file->kind == CredentialFile::Kind::awsCSV);
}

void TestCredentialFile::appleKeyID_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keyID"); // empty: no field

    QTest::newRow("AuthKey") << "AuthKey_2X9R4HXF34.p8" << "2X9R4HXF34";
    QTest::newRow("SubscriptionKey") << "SubscriptionKey_ABCD1234.p8" << "ABCD1234";
    QTest::newRow("copy suffix") << "AuthKey_2X9R4HXF34 (1).p8" << "";
    QTest::newRow("no identifier") << "apns.p8" << "";
    QTest::newRow("identifier too long") << "AuthKey_ABCDEFGHIJKLM.p8" << "";
}

void TestCredentialFile::appleKeyID()
{
    QFETCH(QString, name);
    QFETCH(QString, keyID);
    const std::optional<CredentialFile> file = CredentialFile::classify(name, pkcs8Key + "\n");
    QVERIFY(file);
    QCOMPARE(file->kind, CredentialFile::Kind::applePrivateKey);
    QCOMPARE(describe(file->detection.fields), keyID.isEmpty() ? QStringList() : QStringList{"Key ID|APPLE_KEY_ID|public=" + keyID});
}

void TestCredentialFile::serviceAccountTitleAndFallThrough()
{
    const QString json = "{\"type\": \"service_account\", \"project_id\": \"fake-project\", \"private_key\": \"" + QString(pkcs8Key).replace(QStringLiteral("\n"), QStringLiteral("\\n"))
        + "\", \"client_email\": \"firebase-adminsdk-abc@fake-project.iam.gserviceaccount.com\"}";
    const std::optional<CredentialFile> file = CredentialFile::classify(QStringLiteral("key.json"), json);
    QVERIFY(file);
    QCOMPARE(file->title, QStringLiteral("Firebase Admin SDK"));

    // Not JSON, or without a private key: not an error, the later rules decide.
    const QString broken = "{\"type\": \"service_account\", \"token\": \"" + githubToken + "\",";
    const std::optional<CredentialFile> fallen = CredentialFile::classify(QStringLiteral("key.json"), broken);
    QVERIFY(fallen);
    QCOMPARE(fallen->kind, CredentialFile::Kind::config);
    QVERIFY(!CredentialFile::classify(QStringLiteral("key.json"), QStringLiteral("{\"type\": \"service_account\", \"private_key\": 7}")));
    // A .p8 file without a private key falls through in the same way.
    const std::optional<CredentialFile> p8 = CredentialFile::classify(QStringLiteral("AuthKey_2X9R4HXF34.p8"), "token " + githubToken);
    QVERIFY(p8);
    QCOMPARE(p8->kind, CredentialFile::Kind::config);
}

void TestCredentialFile::pairs()
{
    // Extra pairs under names that are not public are secret when longer than 7 characters
    // or not all numbers.
    const QList<Detection::Pair> pairs = {
        {"PORT", "3000"},     {"OPENAI_API_KEY", openaiKey}, {"DEBUG", "true"},
        {"PIN_EIGHT", "12345678"}, {"PIN_SEVEN", "1234567"}, {"CODE", "abc"},
    };
    const std::optional<Detection> d = CredentialFile::detectFromPairs(pairs);
    QVERIFY(d);
    QVERIFY(d->value == openaiKey);
    QCOMPARE(d->envName, std::optional<QString>("OPENAI_API_KEY"));
    QCOMPARE(describe(d->fields), (QStringList{"Port|PORT|public=3000", "Debug|DEBUG|public=true", "Pin Eight|PIN_EIGHT|secret",
                                               "Pin Seven|PIN_SEVEN|public=1234567", "Code|CODE|secret"}));

    // The best pair has no provider of its own: the first pair whose value names one lends it.
    const std::optional<Detection> lent = CredentialFile::detectFromPairs(
        {{"ENDPOINT_URL", "https://api.fake.test"}, {"APP_SECRET", "Fake0Test1Key2Not3Real4Only5De"}, {"SERVICE_ID", githubToken}});
    QVERIFY(lent);
    QCOMPARE(lent->envName, std::optional<QString>("APP_SECRET"));
    QCOMPARE(providerID(*lent), QStringLiteral("github"));

    // Only public names, or nothing at all: no key.
    QVERIFY(!CredentialFile::detectFromPairs({{"PORT", "3000"}, {"AWS_REGION", "eu-west-1"}}));
    QVERIFY(!CredentialFile::detectFromPairs({}));
}

void TestCredentialFile::weakPairsFallThroughToKeysInText()
{
    // The only secret-looking pair scores below 0.5 and is short: no dotenv result, and the
    // keys-in-text rule finds nothing either.
    QVERIFY(!CredentialFile::classify(QStringLiteral(".env"), QStringLiteral("PORT=3000\nMODE=fast\n")));
    // A 16-character value is kept although it scores low.
    const std::optional<CredentialFile> sixteen = CredentialFile::classify(QStringLiteral(".env"), QStringLiteral("MODE=fast-mode-enable\n"));
    QVERIFY(sixteen);
    QCOMPARE(sixteen->kind, CredentialFile::Kind::dotenv);
    QCOMPARE(sixteen->detection.confidence, 0.9);
}

void TestCredentialFile::keysInTextNeedHighConfidence()
{
    // Keys found only by the command patterns score below 0.95: not enough for a downloaded file.
    QVERIFY(!CredentialFile::classify(QStringLiteral("run.txt"),
                                      "curl -H \"Authorization: Bearer " + FakeKeys::filler(40) + "\" https://api.fake.test"));
    // Keys of catalogue providers found in any text file: the first is the key, the others its fields.
    const std::optional<CredentialFile> file = CredentialFile::classify(QStringLiteral("keys.yaml"), "a: " + githubToken + "\nb: " + stripeKey);
    QVERIFY(file);
    QCOMPARE(file->kind, CredentialFile::Kind::config);
    QCOMPARE(file->title, QStringLiteral("GitHub trong keys.yaml"));
    QCOMPARE(file->detection.notes, (QStringList{"Từ tệp tải về keys.yaml", "Đã tách key ra khỏi đoạn văn bản"}));
}

void TestCredentialFile::hostileFilesAreClassified_data()
{
    // Files of the largest size read, made of what makes a careless search go quadratic:
    // one run of name characters, prefixes of keys over and over, one huge line. Each is
    // read to its end and gives what a short file of the same kind gives (the benchmark
    // measures the speed).
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("provider"); // empty: no credential found
    QTest::addColumn<QString>("value");

    auto fill = [](const QString &piece, const QString &tail = QString()) {
        QString text;
        while (text.size() + piece.size() + tail.size() <= CredentialFile::maxFileSize)
            text += piece;
        text += tail;
        return text + QString(CredentialFile::maxFileSize - text.size(), QLatin1Char('\n'));
    };
    const QString key = FakeKeys::openaiProject();
    QTest::newRow("name run, short value") << QStringLiteral(".env") << fill(QStringLiteral("KEY"), QStringLiteral("=abc")) << QString()
                                           << QString();
    QTest::newRow("name run, then a key") << QStringLiteral("notes.txt") << fill(QStringLiteral("KEY"), QStringLiteral("=") + key)
                                          << QStringLiteral("openai") << key;
    QTest::newRow("key prefixes, then a key")
        << QStringLiteral("keys.txt") << fill(QStringLiteral("sk-ghp_xoxb-re_hf_npm_AKIA "), githubToken) << QStringLiteral("github")
        << githubToken;
    QTest::newRow("one prefix run") << QStringLiteral("keys.txt") << fill(QStringLiteral("sk-re_"), QStringLiteral("!")) << QStringLiteral("openai")
                                    << fill(QStringLiteral("sk-re_")).trimmed();
    QTest::newRow("one huge line") << QStringLiteral("log.txt")
                                   << fill(QStringLiteral("the token was read from the environment, "), stripeKey)
                                   << QStringLiteral("stripe") << stripeKey;
    QTest::newRow("blank run in a value") << QStringLiteral(".env")
                                          << QStringLiteral("A=b") + fill(QStringLiteral(" "), QStringLiteral("x")).mid(3)
                                          << QString() << QString();
}

void TestCredentialFile::hostileFilesAreClassified()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QString, provider);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text.toUtf8()), CredentialFile::maxFileSize);
    file.close();

    const std::optional<CredentialFile> found = CredentialFile::parse(path);
    QCOMPARE(found.has_value(), !provider.isEmpty());
    if (!found)
        return;
    QVERIFY(found->detection.provider);
    QCOMPARE(found->detection.provider->id, provider);
    QCOMPARE(found->detection.value, value);
}

void TestCredentialFile::fieldLabels_data()
{
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("label");

    QTest::newRow("aws") << "AWS_SECRET_ACCESS_KEY" << "Secret Access Key";
    QTest::newRow("aws user") << "AWS_USER_NAME" << "User Name";
    QTest::newRow("qualifier") << "DB_PASSWORD" << "Password";
    QTest::newRow("provider id, ID kept") << "GOOGLE_CLIENT_ID" << "Client ID";
    QTest::newRow("stripe") << "STRIPE_SECRET_KEY" << "Secret Key";
    QTest::newRow("single piece") << "TOKEN" << "Token";
    QTest::newRow("single provider piece stays") << "GITHUB" << "Github";
    QTest::newRow("provider env prefix") << "HF_API_TOKEN" << "API Token";
    QTest::newRow("not a provider") << "DATABASE_URL" << "Database URL";
    QTest::newRow("empty pieces") << "__MY__API_KEY_" << "My API Key";
    QTest::newRow("only the first piece goes") << "S3_DB_PASSWORD" << "Db Password";
}

void TestCredentialFile::fieldLabels()
{
    QFETCH(QString, envName);
    QFETCH(QString, label);
    QCOMPARE(CredentialFile::fieldLabel(envName), label);
}

void TestCredentialFile::publicNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPublic");

    QTest::newRow("user name") << "AWS_USER_NAME" << true;
    QTest::newRow("url") << "DATABASE_URL" << true;
    QTest::newRow("region") << "AWS_REGION" << true;
    QTest::newRow("env suffix") << "APP_ENV" << true;
    QTest::newRow("lower case") << "node_env" << true;
    QTest::newRow("api key") << "API_KEY" << false;
    QTest::newRow("password") << "DB_PASSWORD" << false;
    QTest::newRow("ID alone") << "ID" << true;
    QTest::newRow("suffix needs its underscore") << "VALID" << false;
}

void TestCredentialFile::publicNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isPublic);
    QCOMPARE(CredentialFile::looksPublicName(name), isPublic);
}

void TestCredentialFile::kindRawValues()
{
    for (const auto kind : {CredentialFile::Kind::awsCSV, CredentialFile::Kind::gcpServiceAccount, CredentialFile::Kind::applePrivateKey,
                            CredentialFile::Kind::privateKey, CredentialFile::Kind::dotenv, CredentialFile::Kind::config})
        QCOMPARE(CredentialFile::kindFromRawValue(CredentialFile::rawValue(kind)), std::optional(kind));
    QCOMPARE(CredentialFile::rawValue(CredentialFile::Kind::awsCSV), QStringLiteral("awsCSV"));
    QVERIFY(!CredentialFile::kindFromRawValue(QStringLiteral("AWSCSV")));
}

void TestCredentialFile::titlesFollowTheLanguage()
{
    std::optional<CredentialFile> env;
    std::optional<CredentialFile> notes;
    {
        LanguageSwitcher language;
        language.activate(QStringLiteral("en"));
        env = CredentialFile::parse(m_dir.filePath(QStringLiteral(".env")));
        notes = CredentialFile::parse(m_dir.filePath(QStringLiteral("notes.txt")));
    }
    QVERIFY(env && notes);
    QCOMPARE(env->title, QStringLiteral("File .env"));
    QCOMPARE(env->detection.notes.value(0), QStringLiteral("From the downloaded file .env"));
    QCOMPARE(notes->title, QStringLiteral("GitHub in notes.txt"));
}

void TestCredentialFile::sameResultsFromEightThreads()
{
    QStringList paths;
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        paths.append(m_dir.filePath(name));
    // Fields get fresh identities on every call, so results compare without them.
    auto summary = [](const std::optional<CredentialFile> &file) {
        if (!file)
            return QStringList();
        return QStringList{CredentialFile::rawValue(file->kind), file->title, file->detection.value, file->detection.notes.join(u'|')}
            + describe(file->detection.fields);
    };
    QList<QStringList> expected;
    for (const QString &path : std::as_const(paths))
        expected.append(summary(CredentialFile::parse(path)));

    QStringList work;
    for (int round = 0; round < 20; ++round)
        work += paths;
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    const QList<QStringList> results = QtConcurrent::blockingMapped(&pool, work, [&](const QString &path) { return summary(CredentialFile::parse(path)); });
    for (qsizetype i = 0; i < results.size(); ++i)
        QVERIFY2(results.at(i) == expected.at(i % paths.size()), qPrintable(QFileInfo(work.at(i)).fileName()));
}

QTEST_GUILESS_MAIN(TestCredentialFile)
#include "tst_credentialfile.moc"
