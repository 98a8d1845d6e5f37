/*
 * Checks how secrets, teams and whole vault documents are read from JSON, written back, compared
 * and hashed. Helper functions build a valid JSON object, a test changes one part of it and passes
 * it to fromJson, then looks at the decoded value, at what toJson writes, or at the path named in
 * the error message. Tables filled by the data slots are read back by column name, so names and
 * types must agree on both sides. Each helper builds a fresh object on every call, so changes made
 * by one test do not reach another.
 */
#include "Model/Secret.h"
#include "Model/SecretKind.h"
#include "Model/Team.h"
#include "Model/VaultFile.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

// A value that must never show up in an error message.
static const QString kValue = QStringLiteral("sk-live-DO-NOT-PRINT-4f9a");

// Qt Test runs each private slot once, or once per table row when a slot of the same name ending
// in _data exists; that slot runs first and is not a test itself. A renamed test therefore needs
// its data slot renamed with it.
class TestVaultModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindRawValues_data();
    void kindRawValues();
    void fullSecretRoundTrip();
    void optionalKeysLeftOut();
    void nullOptionalsAreAbsent();
    void secretStrictness_data();
    void secretStrictness();
    void unknownKeysAreDropped();
    void uuidForms_data();
    void uuidForms();
    void dates_data();
    void dates();
    void documentStrictness_data();
    void documentStrictness();
    void tombstones_data();
    void tombstones();
    void documentRoundTrip();
    void secretEquality();
    void canonicalTextsAreEqualAndHashEqually();
    void teamJson();
    void teamEqualityAndIdentity();
    void teamRoleLabel_data();
    void teamRoleLabel();
};

namespace {

// Parses a JSON literal whose top level must be an object; for an array, QJsonDocument::object()
// would quietly return an empty object. Malformed text ends the program through qFatal, so a typo
// in a literal cannot pass for a decoding failure that a test expects.
QJsonObject object(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

// A secret with every required key and none of the optional ones.
QJsonObject minimalSecretJson()
{
    QJsonObject o = object(R"({
        "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "name": "OpenAI key", "envName": "", "kind": "apiKey", "service": "openai",
        "note": "", "isFavorite": false,
        "createdAt": 1700000000.25, "updatedAt": 1700000100.5, "rotatedAt": 1700000000.25,
        "exposures": []
    })");
    // Inserted from the constant rather than typed into the literal, so the tests search error
    // messages for exactly the text that was stored.
    o.insert(QStringLiteral("value"), kValue);
    return o;
}

QJsonObject fullSecretJson()
{
    QJsonObject o = minimalSecretJson();
    const QJsonObject extra = object(R"({
        "rotateEveryDays": 30, "expiresAt": 1800000000.125, "lastCopiedAt": 1700000200,
        "lastAgentUseAt": 1700000300.75, "website": "example.com", "account": "me@example.com",
        "team": "_abc/team-x",
        "exposures": [{"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "source": "Claude Code",
                       "location": "/home/u/.claude/x.jsonl", "detectedAt": 1700000400.5,
                       "fingerprint": "0123456789abcdef", "dismissed": false}],
        "fields": [{"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "label": "Secret half",
                    "envName": "AWS_SECRET", "value": "half-two", "isSecret": true},
                   {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3302", "label": "Region",
                    "envName": "AWS_REGION", "value": "eu-west-1", "isSecret": false}]
    })");
    // insert() replaces a key that is already there, which is how the empty "exposures" list of
    // the minimal secret gives way to the list with one entry.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QJsonObject emptyDocumentJson()
{
    return object(R"({"version": 1, "items": [], "tombstones": [], "dismissedSuggestions": []})");
}

// Drives both the test for missing keys and the one for null keys. An optional key left out of
// this list gets no check that null is read as absent.
const QStringList optionalSecretKeys{QStringLiteral("rotateEveryDays"), QStringLiteral("expiresAt"),
                                     QStringLiteral("lastCopiedAt"), QStringLiteral("lastAgentUseAt"),
                                     QStringLiteral("website"), QStringLiteral("account"),
                                     QStringLiteral("fields"), QStringLiteral("team")};

// Decodes the full JSON into a Secret. A failure is fatal here because QVERIFY returns without a
// value and so cannot be used in a function that returns one.
Secret sampleSecret()
{
    Result<Secret> s = Secret::fromJson(fullSecretJson());
    if (!s)
        qFatal("sample secret does not decode: %s", qPrintable(s.errorMessage()));
    return s.value();
}

} // namespace

// Kinds match by exact spelling: another case or a leading space gives no kind. Only canonically
// equivalent Unicode text is treated as the same.
void TestVaultModel::kindRawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("kind"); // -1: no kind

    QTest::newRow("apiKey") << QStringLiteral("apiKey") << int(SecretKind::apiKey);
    QTest::newRow("token") << QStringLiteral("token") << int(SecretKind::token);
    QTest::newRow("password") << QStringLiteral("password") << int(SecretKind::password);
    QTest::newRow("sshKey") << QStringLiteral("sshKey") << int(SecretKind::sshKey);
    QTest::newRow("other") << QStringLiteral("other") << int(SecretKind::other);
    QTest::newRow("lower case") << QStringLiteral("apikey") << -1;
    QTest::newRow("capitals") << QStringLiteral("APIKEY") << -1;
    QTest::newRow("padded") << QStringLiteral(" token") << -1;
    QTest::newRow("empty") << QString() << -1;
    // KELVIN SIGN is canonically equivalent to K.
    QTest::newRow("canonical equivalent") << QStringLiteral("apiKey").replace(u'K', QChar(0x212A)) << int(SecretKind::apiKey);
}

void TestVaultModel::kindRawValues()
{
    QFETCH(QString, raw);
    QFETCH(int, kind);
    const std::optional<SecretKind> parsed = SecretKinds::fromRawValue(raw);
    // An empty optional is mapped to -1, so rows with and without a kind go through one
    // comparison.
    QCOMPARE(parsed ? int(*parsed) : -1, kind);
    // The comparison above has already left the test on a mismatch, so a kind of 0 or more means
    // parsed holds a value and may be dereferenced.
    if (kind >= 0)
        QCOMPARE(SecretKinds::id(*parsed), SecretKinds::rawValue(*parsed));

    // List comparison depends on order, so this pins the sequence of the kinds as well as their
    // number.
    QCOMPARE(SecretKinds::allCases(), (QList<SecretKind>{SecretKind::apiKey, SecretKind::token, SecretKind::password,
                                                          SecretKind::sshKey, SecretKind::other}));
}

// Spot checks on the decoded fields come before the round trip, because reading and writing could
// share the same mistake and still agree with each other.
void TestVaultModel::fullSecretRoundTrip()
{
    const Secret s = sampleSecret();
    QCOMPARE(s.kind, SecretKind::apiKey);
    QCOMPARE(s.rotateEveryDays, std::optional<qint64>(30));
    // JSON dates are seconds since 1970 and may carry a fraction: 1700000000.25 s becomes
    // 1700000000250 ms.
    QCOMPARE(s.createdAt.toMSecsSinceEpoch(), 1700000000250);
    QCOMPARE(s.exposures.size(), 1);
    QCOMPARE(s.fields->size(), 2);
    QVERIFY(!s.fields->at(1).isSecret);
    QCOMPARE(*s.team, QStringLiteral("_abc/team-x"));

    const QJsonObject written = s.toJson();
    // Compares whole objects, so a key that is missing, extra or changed in the output fails the
    // test.
    QCOMPARE(written, fullSecretJson());
    const Result<Secret> again = Secret::fromJson(written);
    QVERIFY(again.ok());
    QVERIFY(again.value() == s);
    // Equal secrets must hash equally under the same seed; hashes taken with different seeds
    // cannot be compared.
    QCOMPARE(qHash(again.value(), 7), qHash(s, 7));
}

void TestVaultModel::optionalKeysLeftOut()
{
    const Result<Secret> s = Secret::fromJson(minimalSecretJson());
    QVERIFY2(s.ok(), qPrintable(s.errorMessage()));
    QVERIFY(!s->rotateEveryDays && !s->expiresAt && !s->lastCopiedAt && !s->lastAgentUseAt);
    QVERIFY(!s->website && !s->account && !s->fields && !s->team);
    const QJsonObject written = s->toJson();
    // An unset optional is left out of the output altogether, not written as null. The key is
    // passed as the message so that a failure names it.
    for (const QString &key : optionalSecretKeys)
        QVERIFY2(!written.contains(key), qPrintable(key));
    QCOMPARE(written, minimalSecretJson());
}

// Null and missing mean the same for an optional key. Because only the missing form is written,
// reading and writing a secret with nulls gives the shorter JSON.
void TestVaultModel::nullOptionalsAreAbsent()
{
    QJsonObject json = minimalSecretJson();
    for (const QString &key : optionalSecretKeys)
        json.insert(key, QJsonValue::Null);
    const Result<Secret> s = Secret::fromJson(json);
    QVERIFY2(s.ok(), qPrintable(s.errorMessage()));
    QVERIFY(!s->team);
    QCOMPARE(s->toJson(), minimalSecretJson());
}

// Each row replaces or removes one key of the minimal secret and names the path the error must
// contain. An empty path marks a replacement that is still valid.
void TestVaultModel::secretStrictness_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("replacement"); // Undefined: the key is removed
    QTest::addColumn<QString>("failingPath");    // empty: decodes

    // QJsonObject cannot hold an undefined value, so it serves as the removal marker without
    // clashing with a real replacement, null included.
    const QJsonValue removed(QJsonValue::Undefined);
    // Two rows for each of the twelve required keys, 24 in all. Unlike the optional keys, these
    // reject null just as they reject absence.
    for (const char *key : {"id", "name", "envName", "kind", "service", "value", "note", "isFavorite", "createdAt",
                            "updatedAt", "rotatedAt", "exposures"}) {
        QTest::addRow("missing %s", key) << QString::fromLatin1(key) << removed << QString::fromLatin1(key);
        QTest::addRow("null %s", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Null) << QString::fromLatin1(key);
    }
    QTest::newRow("kind lower case") << "kind" << QJsonValue("apikey") << "kind";
    QTest::newRow("kind unknown") << "kind" << QJsonValue("certificate") << "kind";
    QTest::newRow("name a number") << "name" << QJsonValue(5) << "name";
    // The test also checks that the digits 12345 stay out of the error message, so a rejected
    // value of the wrong type must not be echoed either.
    QTest::newRow("value a number") << "value" << QJsonValue(12345) << "value";
    QTest::newRow("isFavorite a string") << "isFavorite" << QJsonValue("true") << "isFavorite";
    QTest::newRow("isFavorite a number") << "isFavorite" << QJsonValue(1) << "isFavorite";
    QTest::newRow("date a string") << "createdAt" << QJsonValue("2024-01-01") << "createdAt";
    QTest::newRow("exposures an object") << "exposures" << QJsonValue(QJsonObject()) << "exposures";
    QTest::newRow("exposures empty") << "exposures" << QJsonValue(QJsonArray()) << QString();
    QTest::newRow("rotation days a fraction") << "rotateEveryDays" << QJsonValue(7.5) << "rotateEveryDays";
    QTest::newRow("rotation days a string") << "rotateEveryDays" << QJsonValue("30") << "rotateEveryDays";
    // Only whole numbers are required here, not positive ones: 7.5 and "30" are refused, while -3
    // decodes.
    QTest::newRow("rotation days negative") << "rotateEveryDays" << QJsonValue(-3) << QString();
    QTest::newRow("website a number") << "website" << QJsonValue(1) << "website";
    QTest::newRow("fields an object") << "fields" << QJsonValue(QJsonObject()) << "fields";
    QTest::newRow("expiry a bool") << "expiresAt" << QJsonValue(true) << "expiresAt";

    // Taken from the full secret, so the removed key is the only thing wrong with the entry and
    // the error has to point at it.
    QJsonObject exposure = fullSecretJson().value(QStringLiteral("exposures")).toArray().at(0).toObject();
    exposure.remove(QStringLiteral("fingerprint"));
    QTest::newRow("exposure without fingerprint")
        << "exposures" << QJsonValue(QJsonArray{exposure}) << "exposures[0].fingerprint";
    QJsonObject field = fullSecretJson().value(QStringLiteral("fields")).toArray().at(0).toObject();
    // Both elements of the array in this row carry the null, and the expected path names index 0,
    // so decoding must report the first failure.
    field.insert(QStringLiteral("isSecret"), QJsonValue::Null);
    QTest::newRow("field with null isSecret")
        << "fields" << QJsonValue(QJsonArray{field, field}) << "fields[0].isSecret";
    // isSecret is made valid again first, which leaves the bad id as the only cause for the next
    // row's failure.
    field.insert(QStringLiteral("isSecret"), true);
    field.insert(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
    QTest::newRow("field with bad id") << "fields" << QJsonValue(QJsonArray{field}) << "fields[0].id";
}

// Applies one row to the minimal secret and decodes it twice: alone, and as the second item of a
// document. Rows that should decode stop after the first part.
void TestVaultModel::secretStrictness()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, replacement);
    QFETCH(QString, failingPath);

    QJsonObject json = minimalSecretJson();
    if (replacement.isUndefined())
        json.remove(key);
    else
        json.insert(key, replacement);
    const Result<Secret> s = Secret::fromJson(json);
    if (failingPath.isEmpty()) {
        QVERIFY2(s.ok(), qPrintable(s.errorMessage()));
        return;
    }
    QVERIFY(!s.ok());
    // The quotes around the path make the match exact. Without them "id" would also be found
    // inside a word such as "invalid".
    QVERIFY2(s.errorMessage().contains(QLatin1Char('"') + failingPath + QLatin1Char('"')), qPrintable(s.errorMessage()));
    // Error messages may name the place of a failure but not the secret's content, whichever key
    // was broken.
    QVERIFY(!s.errorMessage().contains(kValue));
    QVERIFY(!s.errorMessage().contains(QLatin1String("12345")));

    // One malformed secret makes the whole document unreadable, and says which one.
    QJsonObject doc = emptyDocumentJson();
    // The valid secret comes first, so the error must name index 1. The document puts its own
    // prefix before the inner path: "fields[0].id" becomes "items[1].fields[0].id".
    doc.insert(QStringLiteral("items"), QJsonArray{minimalSecretJson(), json});
    const Result<VaultFile> file = VaultFile::fromJson(doc);
    QVERIFY(!file.ok());
    QVERIFY2(file.errorMessage().contains(QStringLiteral("\"items[1].") + failingPath + QLatin1Char('"')),
             qPrintable(file.errorMessage()));
}

// Adds an unknown key at the top level and one inside an exposure. Both are accepted on reading
// and are gone on writing, so saving a document does not carry unknown data along.
void TestVaultModel::unknownKeysAreDropped()
{
    QJsonObject json = fullSecretJson();
    json.insert(QStringLiteral("colour"), QStringLiteral("red"));
    QJsonArray exposures = json.value(QStringLiteral("exposures")).toArray();
    QJsonObject exposure = exposures.at(0).toObject();
    exposure.insert(QStringLiteral("severity"), 3);
    // Qt's JSON arrays and objects are values, so the changed exposure has to be put back into the
    // array, and the array back into the secret.
    exposures.replace(0, exposure);
    json.insert(QStringLiteral("exposures"), exposures);

    const Result<Secret> s = Secret::fromJson(json);
    QVERIFY2(s.ok(), qPrintable(s.errorMessage()));
    QCOMPARE(s->toJson(), fullSecretJson());
}

// Only the 36-character form with dashes in the usual places is accepted, in either case. The nil
// identity is valid too, so a null QUuid cannot be taken as the sign of a failed parse.
void TestVaultModel::uuidForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("upper") << "6F9619FF-8B86-D011-B42D-00C04FC964FF" << true;
    QTest::newRow("lower") << "6f9619ff-8b86-d011-b42d-00c04fc964ff" << true;
    QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << true;
    QTest::newRow("braces") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << false;
    QTest::newRow("no dashes") << "6F9619FF8B86D011B42D00C04FC964FF" << false;
    QTest::newRow("dash misplaced") << "6F9619F-F8B86-D011-B42D-00C04FC964FF" << false;
    QTest::newRow("not hex") << "6F9619FG-8B86-D011-B42D-00C04FC964FF" << false;
    QTest::newRow("short") << "6F9619FF-8B86-D011-B42D-00C04FC964F" << false;
    QTest::newRow("empty") << "" << false;
}

// Tests the forms through a secret's id. Whatever case was read, the id is written in capitals.
void TestVaultModel::uuidForms()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QJsonObject json = minimalSecretJson();
    json.insert(QStringLiteral("id"), text);
    const Result<Secret> s = Secret::fromJson(json);
    QCOMPARE(s.ok(), valid);
    if (valid)
        QCOMPARE(s->toJson().value(QStringLiteral("id")).toString(), text.toUpper());
}

// Rows give the date in JSON seconds, the expected milliseconds and the seconds written back.
// Dates before 1970 are negative: -86400.5 s is -86400500 ms, one day and half a second before the
// epoch.
void TestVaultModel::dates_data()
{
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<double>("written");
    QTest::newRow("whole seconds") << QJsonValue(1700000000) << qint64(1700000000000) << 1700000000.0;
    QTest::newRow("fraction") << QJsonValue(1700000000.125) << qint64(1700000000125) << 1700000000.125;
    QTest::newRow("epoch") << QJsonValue(0) << qint64(0) << 0.0;
    QTest::newRow("before 1970") << QJsonValue(-86400.5) << qint64(-86400500) << -86400.5;
}

void TestVaultModel::dates()
{
    QFETCH(QJsonValue, json);
    QFETCH(qint64, msecs);
    QFETCH(double, written);
    QJsonObject o = minimalSecretJson();
    o.insert(QStringLiteral("updatedAt"), json);
    const Result<Secret> s = Secret::fromJson(o);
    QVERIFY2(s.ok(), qPrintable(s.errorMessage()));
    // This integer comparison is the exact one. QCOMPARE on doubles allows a relative difference
    // of about 1e-12, which is more than a millisecond for dates of this size.
    QCOMPARE(s->updatedAt.toMSecsSinceEpoch(), msecs);
    QCOMPARE(s->toJson().value(QStringLiteral("updatedAt")).toDouble(), written);
}

// Of the five document keys only "teams" may be missing or null. A version other than 1 is
// accepted as long as it is a number.
void TestVaultModel::documentStrictness_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("replacement");
    QTest::addColumn<bool>("valid");
    const QJsonValue removed(QJsonValue::Undefined);
    QTest::newRow("no teams") << "teams" << removed << true;
    QTest::newRow("null teams") << "teams" << QJsonValue(QJsonValue::Null) << true;
    QTest::newRow("no tombstones") << "tombstones" << removed << false;
    QTest::newRow("no dismissed suggestions") << "dismissedSuggestions" << removed << false;
    QTest::newRow("no version") << "version" << removed << false;
    QTest::newRow("no items") << "items" << removed << false;
    QTest::newRow("version a string") << "version" << QJsonValue("1") << false;
    QTest::newRow("version 2") << "version" << QJsonValue(2) << true;
    // The first element is a valid string, so the row shows that every element is checked and that
    // one wrong type rejects the document.
    QTest::newRow("dismissed holds a number") << "dismissedSuggestions" << QJsonValue(QJsonArray{"a", 1}) << false;
    QTest::newRow("team without isOwner")
        << "teams" << QJsonValue(QJsonArray{object(R"({"zoneName":"z","ownerName":"o","name":"n","canEdit":true})")})
        << false;
    QTest::newRow("teams an object") << "teams" << QJsonValue(QJsonObject()) << false;
}

// Applies one row to the empty document. The error is searched for the bare key, without quotes,
// because a failure inside a list may report a longer path that begins with it.
void TestVaultModel::documentStrictness()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, replacement);
    QFETCH(bool, valid);
    QJsonObject json = emptyDocumentJson();
    if (replacement.isUndefined())
        json.remove(key);
    else
        json.insert(key, replacement);
    const Result<VaultFile> file = VaultFile::fromJson(json);
    QVERIFY2(file.ok() == valid, qPrintable(file.errorMessage()));
    if (!valid)
        QVERIFY2(file.errorMessage().contains(key), qPrintable(file.errorMessage()));
    else if (key == QLatin1String("teams"))
        QVERIFY(!file->teams && !file->toJson().contains(key));
    else if (key == QLatin1String("version"))
        QCOMPARE(file->toJson().value(key).toInteger(), 2);
}

// Tombstones are a flat array that alternates identity and date, so the length must be even and
// the order fixed. Two pairs take four elements; three elements, or a date in first place, fail.
void TestVaultModel::tombstones_data()
{
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<int>("count"); // -1: fails
    const QString a = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const QString b = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    QTest::newRow("empty") << QJsonValue(QJsonArray()) << 0;
    QTest::newRow("two pairs") << QJsonValue(QJsonArray{a, 1700000000.5, b, 1700000001}) << 2;
    // The same identity twice gives one entry and the later pair wins, so the date kept is 2 s,
    // checked as 2000 ms in the test.
    QTest::newRow("repeated identity") << QJsonValue(QJsonArray{a, 1, a, 2}) << 1;
    QTest::newRow("three elements") << QJsonValue(QJsonArray{a, 1, b}) << -1;
    QTest::newRow("date first") << QJsonValue(QJsonArray{1, a}) << -1;
    QTest::newRow("date a string") << QJsonValue(QJsonArray{a, "1"}) << -1;
    QTest::newRow("identity not a uuid") << QJsonValue(QJsonArray{"x", 1}) << -1;
    // An object from identity to date is refused although it could hold the same data; only the
    // flat array is read.
    QTest::newRow("an object") << QJsonValue(QJsonObject{{a, 1}}) << -1;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1;
}

void TestVaultModel::tombstones()
{
    QFETCH(QJsonValue, json);
    QFETCH(int, count);
    QJsonObject doc = emptyDocumentJson();
    doc.insert(QStringLiteral("tombstones"), json);
    const Result<VaultFile> file = VaultFile::fromJson(doc);
    // A negative count marks a row that must fail, with an error that names the tombstones.
    if (count < 0) {
        QVERIFY(!file.ok());
        QVERIFY2(file.errorMessage().contains(QLatin1String("tombstones")), qPrintable(file.errorMessage()));
        return;
    }
    QVERIFY2(file.ok(), qPrintable(file.errorMessage()));
    QCOMPARE(file->tombstones.size(), count);
    // currentDataTag() returns a plain C string. Wrapping the other side in a QByteArray compares
    // the text and not two pointers.
    if (QTest::currentDataTag() == QByteArray("repeated identity"))
        QCOMPARE(file->tombstones.constBegin().value().toMSecsSinceEpoch(), 2000);
    // Written back as the same flat pairs (in some order), which read to the same map.
    const QJsonArray written = file->toJson().value(QStringLiteral("tombstones")).toArray();
    // Each entry takes two array elements, so two tombstones are written as four.
    QCOMPARE(written.size(), 2 * count);
    QCOMPARE(VaultFile::fromJson(file->toJson()).value().tombstones, file->tombstones);
}

// Takes a document through the whole path: object to JSON, to bytes, and back through parse and
// fromJson. It first pins the defaults, which must equal the empty document with no "teams" key.
void TestVaultModel::documentRoundTrip()
{
    VaultFile file;
    QCOMPARE(file.version, 1);
    QVERIFY(file.items.isEmpty() && file.tombstones.isEmpty() && file.dismissedSuggestions.isEmpty() && !file.teams);
    QCOMPARE(file.toJson(), emptyDocumentJson());

    file.items = {sampleSecret(), Secret::fromJson(minimalSecretJson()).value()};
    // Both sample secrets come with the same id, so one gets a new id to keep the two items
    // distinct.
    file.items[1].id = QUuid::createUuid();
    // 1700000000.123 has no exact double, so this date checks that conversion to seconds and back
    // still lands on the same millisecond.
    file.tombstones.insert(QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
    file.dismissedSuggestions = {QStringLiteral("ba7816bf8f01cfea"), QStringLiteral("0123456789abcdef")};
    file.teams = QList<Team>{Team{QStringLiteral("team-1"), QStringLiteral("_owner"), QStringLiteral("Ops"), true, true, 14}};

    const QByteArray bytes = VaultJson::compactBytes(file.toJson());
    QVERIFY(!bytes.contains('\n'));
    const Result<QJsonValue> parsed = VaultJson::parse(bytes);
    QVERIFY(parsed.ok());
    const Result<VaultFile> again = VaultFile::fromJson(parsed.value());
    QVERIFY2(again.ok(), qPrintable(again.errorMessage()));
    QVERIFY(again.value() == file);

    // The two failures belong to different steps: cut-off text is refused by parse, while [1,2]
    // parses as JSON and is refused by fromJson because a document must be an object.
    QVERIFY(!VaultJson::parse("{\"version\":").ok());
    QVERIFY(!VaultFile::fromJson(VaultJson::parse("[1,2]").value()).ok());
}

// b is set back to a before each new change, so each comparison differs in one respect only.
// Without the reset, an earlier difference would hide a field that equality ignores.
void TestVaultModel::secretEquality()
{
    const Secret a = sampleSecret();
    Secret b = a;
    QVERIFY(a == b);

    b.lastCopiedAt = a.lastCopiedAt->addMSecs(1);
    QVERIFY(!(a == b));
    b = a;
    b.lastCopiedAt.reset();
    QVERIFY(!(a == b));
    b = a;
    b.website = QString(); // present but empty is not absent
    QVERIFY(!(a == b));
    b = a;
    // The same two fields in another order make a different secret.
    std::swap((*b.fields)[0], (*b.fields)[1]);
    QVERIFY(!(a == b));
    b = a;
    b.exposures[0].dismissed = true;
    QVERIFY(!(a == b));
    b = a;
    b.kind = SecretKind::token;
    QVERIFY(!(a == b));
    // The same instant in another time zone is the same date.
    b = a;
    // Seven hours of offset change how the date is shown, not the instant. Equality goes by the
    // instant, so the hash must as well, or equal secrets would be lost in a QSet.
    b.updatedAt = a.updatedAt.toOffsetFromUtc(7 * 3600);
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));

    // Inserting both gives one element only if the hashes and operator== agree.
    QSet<Secret> set{a, b};
    QCOMPARE(set.size(), 1);
}

// Text that is canonically equivalent in Unicode counts as equal even when its code points differ.
// Hashing has to follow the same rule, for secrets and for teams.
void TestVaultModel::canonicalTextsAreEqualAndHashEqually()
{
    Secret a = sampleSecret();
    Secret b = a;
    a.name = QStringLiteral("Kho\u00E1 API");       // á precomposed
    b.name = QStringLiteral("Kho\u0061\u0301 API"); // a + combining acute
    a.team = QStringLiteral("_o/\u1EC7");
    b.team = QStringLiteral("_o/\u0065\u0323\u0302");
    // QString compares code units, so this proves that the two names really are stored differently
    // before the secrets are found equal.
    QVERIFY(a.name != b.name);
    QVERIFY(a == b);
    QCOMPARE(qHash(a, 11), qHash(b, 11));

    Team t{QStringLiteral("team-x"), QStringLiteral("_abc"), QStringLiteral("Nh\u00F3m"), false, true, {}};
    Team u = t;
    u.name = QStringLiteral("Nho\u0301m");
    QVERIFY(t == u);
    QCOMPARE(qHash(t, 3), qHash(u, 3));
}

void TestVaultModel::teamJson()
{
    // inviteDays is 0 here to show that zero is a value of its own and is written back, unlike an
    // absent number. The unknown "colour" key is expected to be dropped.
    const QJsonObject full = object(R"({"zoneName":"team-x","ownerName":"_abc","name":"Ops","isOwner":false,
                                        "canEdit":true,"inviteDays":0,"colour":"red"})");
    const Result<Team> t = Team::fromJson(full);
    QVERIFY2(t.ok(), qPrintable(t.errorMessage()));
    QCOMPARE(t->inviteDays, std::optional<qint64>(0));
    QJsonObject expected = full;
    expected.remove(QStringLiteral("colour"));
    QCOMPARE(t->toJson(), expected);

    for (const char *key : {"zoneName", "ownerName", "name", "isOwner", "canEdit"}) {
        QJsonObject broken = full;
        broken.remove(QLatin1String(key));
        const Result<Team> r = Team::fromJson(broken);
        QVERIFY2(!r.ok() && r.errorMessage().contains(QLatin1String(key)), key);
    }
    // Null and a missing key must both give no inviteDays, and neither may be written back.
    for (const QJsonValue &none : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)}) {
        QJsonObject o = full;
        if (none.isNull())
            o.insert(QStringLiteral("inviteDays"), none);
        else
            o.remove(QStringLiteral("inviteDays"));
        const Result<Team> r = Team::fromJson(o);
        QVERIFY(r.ok() && !r->inviteDays);
        QVERIFY(!r->toJson().contains(QStringLiteral("inviteDays")));
    }
    QJsonObject fraction = full;
    fraction.insert(QStringLiteral("inviteDays"), 1.5);
    QVERIFY(!Team::fromJson(fraction).ok());
}

// Covers the id, equality and hashing of a team. The initialisers are positional: zone name, owner
// name, name, isOwner, canEdit, inviteDays, so a changed member order would silently swap the two
// leading strings.
void TestVaultModel::teamEqualityAndIdentity()
{
    Team t{QStringLiteral("team-x"), QStringLiteral("_abc"), QStringLiteral("Ops"), false, true, 7};
    QCOMPARE(t.id(), QStringLiteral("_abc/team-x"));
    // The id is the owner name, a slash and the zone name, with nothing escaped. With slashes in
    // the names, as in "c/d/a/b", it cannot be split back into its parts.
    Team slash{QStringLiteral("a/b"), QStringLiteral("c/d"), QString(), false, false, {}};
    QCOMPARE(slash.id(), QStringLiteral("c/d/a/b"));

    Team noDays = t;
    noDays.inviteDays.reset();
    QVERIFY(!(t == noDays));
    // Different values are allowed to share a hash in general; this pins that inviteDays takes
    // part in it for this pair.
    QVERIFY(qHash(t) != qHash(noDays));
    Team copy = t;
    QVERIFY(t == copy);
    copy.canEdit = false;
    QVERIFY(!(t == copy));
}

// All four combinations of the two flags. Ownership is decided first, so an owner gets the same
// label whether or not canEdit is set.
void TestVaultModel::teamRoleLabel_data()
{
    QTest::addColumn<bool>("isOwner");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<QString>("label");
    QTest::newRow("owner") << true << true << QStringLiteral("Chủ nhóm");
    QTest::newRow("owner who cannot edit") << true << false << QStringLiteral("Chủ nhóm");
    QTest::newRow("manager") << false << true << QStringLiteral("Quản lý");
    QTest::newRow("member") << false << false << QStringLiteral("Thành viên");
}

void TestVaultModel::teamRoleLabel()
{
    QFETCH(bool, isOwner);
    QFETCH(bool, canEdit);
    QFETCH(QString, label);
    // The other members keep their defaults, since the label is expected to follow from these two
    // flags alone.
    Team t;
    t.isOwner = isOwner;
    t.canEdit = canEdit;
    QCOMPARE(t.roleLabel(), label);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVaultModel)
#include "tst_vaultmodel.moc"
