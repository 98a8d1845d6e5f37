/*
 * Checks that documents and single secrets come back unchanged after being sealed and opened, and
 * that opening fails when a byte, the key or the associated text differs. Sealed data is a 12-byte
 * nonce, the ciphertext and a 16-byte tag, which explains the sizes and offsets used. Opening can
 * fail on size, then on authentication, then on decoding the JSON, and the tests tell these stages
 * apart by error domain, code or message. Samples contain random ids, so a test keeps the object
 * it sealed in order to compare it.
 */
#include "Model/VaultSealing.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestVaultSealing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownAnswers();
    void documentRoundTrip();
    void everyWriteHasAFreshNonce();
    void tampering_data();
    void tampering();
    void sizeCheck_data();
    void sizeCheck();
    void versionIsCarried();
    void undecodablePlaintext();
    void secretRoundTrip();
    void keys();
};

namespace {

const QString kValue = u"ghp_DO_NOT_PRINT_0123456789abcdef"_s;

// Builds a key of one repeated byte, so the same fill gives the same key and another fill a
// different one. The optional is dereferenced unchecked, which holds because the array has exactly
// VaultKey::size bytes.
VaultKey key(char fill = 0) { return *VaultKey::fromBytes(QByteArray(VaultKey::size, fill)); }

Secret sampleSecret()
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = u"GitHub token"_s;
    s.kind = SecretKind::token;
    s.value = kValue;
    s.updatedAt = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    s.website = u"github.com"_s;
    return s;
}

VaultFile sampleDocument()
{
    VaultFile doc;
    doc.items = {sampleSecret(), sampleSecret()};
    doc.tombstones.insert(QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC));
    doc.dismissedSuggestions = {u"ba7816bf8f01cfea"_s};
    // An empty list rather than no list, so the round trip also covers teams that are present but
    // empty.
    doc.teams = QList<Team>{};
    return doc;
}

} // namespace

void TestVaultSealing::knownAnswers()
{
    // AES-256-GCM with an all-zero key and nonce and no associated data (the GCM paper's
    // test cases 13 and 14), in our combined layout.
    const QByteArray zeroNonce(12, 0);
    // With no plaintext only nonce and tag remain: 12 + 16 = 28 bytes, the smallest sealed size.
    const QByteArray empty = zeroNonce + QByteArray::fromHex("530f8afbc74536b9a963b4f1c4cb738b");
    QCOMPARE(empty.size(), 28);
    const Result<QByteArray> opened = VaultSealing::open(empty, key(), QString());
    QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
    QVERIFY(opened->isEmpty());

    // Nonce, one 16-byte ciphertext block and the tag, 44 bytes in all; it opens to 16 zero bytes.
    const QByteArray block = zeroNonce + QByteArray::fromHex("cea7403d4d606b6e074ec5d3baf39d18")
        + QByteArray::fromHex("d0d1c8a799996bf0265b98b5d48ab919");
    const Result<QByteArray> zeros = VaultSealing::open(block, key(), QString());
    QVERIFY2(zeros.ok(), qPrintable(zeros.errorMessage()));
    QCOMPARE(zeros.value(), QByteArray(16, 0));

    // This text is authenticated with every vault document, so changing it would keep files that
    // are already sealed from opening.
    QCOMPARE(VaultSealing::vaultFileText.size(), 17);
}

void TestVaultSealing::documentRoundTrip()
{
    const VaultFile doc = sampleDocument();
    const Result<QByteArray> sealed = sealVaultFile(doc, key(7));
    QVERIFY(sealed.ok());
    QVERIFY(!sealed->contains(kValue.toUtf8()));
    // GCM does not pad, so sealing adds exactly the nonce and the tag, 28 bytes, to the compact
    // JSON.
    QCOMPARE(sealed->size(), VaultJson::compactBytes(doc.toJson()).size() + 28);
    const Result<VaultFile> opened = openVaultFile(sealed.value(), key(7));
    QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
    QVERIFY(opened.value() == doc);
}

void TestVaultSealing::everyWriteHasAFreshNonce()
{
    const VaultFile doc = sampleDocument();
    const QByteArray first = sealVaultFile(doc, key(7)).value();
    const QByteArray second = sealVaultFile(doc, key(7)).value();
    // The first 12 bytes are the nonce. Using one twice with the same key breaks GCM's protection,
    // so even the same document must be sealed with a new one.
    QVERIFY(first.left(12) != second.left(12));
    QVERIFY(first != second);
    QVERIFY(openVaultFile(first, key(7)).value() == doc);
    QVERIFY(openVaultFile(second, key(7)).value() == doc);
}

// The document is always sealed with fill 7 and the default vault text; each row then changes one
// byte, the key or the associated text. Offsets cover both ends of the nonce, the ciphertext and
// both ends of the tag.
void TestVaultSealing::tampering_data()
{
    QTest::addColumn<int>("flipAt"); // -1: no flip
    QTest::addColumn<char>("keyFill");
    QTest::addColumn<QString>("associated");

    const QString vaultText(VaultSealing::vaultFileText);
    QTest::newRow("first nonce byte") << 0 << char(7) << vaultText;
    QTest::newRow("last nonce byte") << 11 << char(7) << vaultText;
    QTest::newRow("first ciphertext byte") << 12 << char(7) << vaultText;
    QTest::newRow("middle ciphertext byte") << 100 << char(7) << vaultText;
    QTest::newRow("first tag byte") << -16 << char(7) << vaultText;
    QTest::newRow("last tag byte") << -1 - 0 << char(7) << vaultText;
    QTest::newRow("another associated text") << -1000 << char(7) << u"rovudova.vault.v2"_s;
    QTest::newRow("no associated text") << -1000 << char(7) << QString();
    QTest::newRow("another key") << -1000 << char(8) << vaultText;
}

void TestVaultSealing::tampering()
{
    QFETCH(int, flipAt);
    QFETCH(char, keyFill);
    QFETCH(QString, associated);

    QByteArray sealed = sealVaultFile(sampleDocument(), key(7)).value();
    // Makes sure offset 100 lies in the ciphertext, which starts at 12 and ends 16 bytes before
    // the end, so beyond 112.
    QVERIFY(sealed.size() > 128);
    // -1000 leaves the bytes alone. Other negative offsets count from the end: -16 is the first
    // tag byte and -1 the last.
    if (flipAt != -1000) {
        const qsizetype at = flipAt >= 0 ? flipAt : sealed.size() + flipAt;
        sealed[at] = char(sealed.at(at) ^ 0x01);
    }
    const Result<VaultFile> opened = openVaultFile(sealed, key(keyFill), associated);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error().domain, QString(VaultSealing::errorDomain));
    // Every row expects the same code, so the caller cannot tell a wrong key from altered data.
    QCOMPARE(opened.error().code, int(VaultSealing::authenticationFailure));
    QVERIFY(!opened.errorMessage().contains(kValue));
}

// The limit is 28 bytes, nonce plus tag. At 27 the size is refused; from 28 on the data reaches
// authentication and fails there.
void TestVaultSealing::sizeCheck_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("code");
    QTest::newRow("empty") << 0 << int(VaultSealing::incorrectParameterSize);
    QTest::newRow("27 bytes") << 27 << int(VaultSealing::incorrectParameterSize);
    QTest::newRow("28 bytes") << 28 << int(VaultSealing::authenticationFailure);
    QTest::newRow("29 bytes") << 29 << int(VaultSealing::authenticationFailure);
}

void TestVaultSealing::sizeCheck()
{
    QFETCH(int, size);
    QFETCH(int, code);
    const Result<VaultFile> opened = openVaultFile(QByteArray(size, 'x'), key());
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error().domain, QString(VaultSealing::errorDomain));
    QCOMPARE(opened.error().code, code);
    // Splitting the bytes into their parts needs no key and checks only the length, so even
    // meaningless data passes from 28 bytes on.
    QCOMPARE(VaultSealing::sealedBoxFromCombined(QByteArray(size, 'x')).ok(), size >= 28);
}

void TestVaultSealing::versionIsCarried()
{
    VaultFile doc = sampleDocument();
    doc.version = 2;
    const Result<VaultFile> opened = openVaultFile(sealVaultFile(doc, key(1)).value(), key(1));
    QVERIFY(opened.ok());
    QCOMPARE(opened->version, 2);
    // Seals what was just opened, to show that a load and save keeps version 2 and does not reset
    // it to the default of 1.
    const Result<VaultFile> again = openVaultFile(sealVaultFile(opened.value(), key(1)).value(), key(1));
    QCOMPARE(again->version, 2);
}

// Seals raw bytes with the right key and text, so authentication succeeds and the failure must
// come from the JSON step. The first text does not parse; the second parses but holds a malformed
// item, which the error has to locate.
void TestVaultSealing::undecodablePlaintext()
{
    const QString text(VaultSealing::vaultFileText);
    const Result<VaultFile> notJson = openVaultFile(VaultSealing::seal("not json", key(), text).value(), key());
    QVERIFY(!notJson.ok());
    QCOMPARE(notJson.error().domain, QString(VaultJson::errorDomain));

    const QByteArray badKind = R"({"version":1,"items":[{"kind":"apikey"}],"tombstones":[],"dismissedSuggestions":[]})";
    const Result<VaultFile> malformed = openVaultFile(VaultSealing::seal(badKind, key(), text).value(), key());
    QVERIFY(!malformed.ok());
    QVERIFY2(malformed.errorMessage().contains(u"items[0]"_s), qPrintable(malformed.errorMessage()));
}

// A secret is bound to its record through the associated text. The last check seals a document
// under the same key and record, so it authenticates and is refused only because its JSON is not
// that of a secret.
void TestVaultSealing::secretRoundTrip()
{
    const Secret s = sampleSecret();
    const QString record = u"rovudova.record.6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    const Result<QByteArray> sealed = sealSecret(s, key(3), record);
    QVERIFY(sealed.ok());
    const Result<Secret> opened = openSecret(sealed.value(), key(3), record);
    QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
    QVERIFY(opened.value() == s);
    // Sealed for one record, it opens for no other.
    const Result<Secret> elsewhere = openSecret(sealed.value(), key(3), u"rovudova.record.other"_s);
    QCOMPARE(elsewhere.error().code, int(VaultSealing::authenticationFailure));
    // A vault document is not a secret.
    QVERIFY(!openSecret(sealVaultFile(sampleDocument(), key(3), record).value(), key(3), record).ok());
}

void TestVaultSealing::keys()
{
    QVERIFY(!VaultKey::fromBytes(QByteArray(31, 0)));
    QVERIFY(!VaultKey::fromBytes(QByteArray(33, 0)));
    const std::optional<VaultKey> a = VaultKey::generate();
    const std::optional<VaultKey> b = VaultKey::generate();
    // generate() returns an optional, so both are checked before they are dereferenced below.
    QVERIFY(a && b);
    QCOMPARE(a->bytes().size(), 32);
    QVERIFY(!(*a == *b));

    // The label is part of every fingerprint handed out: pinned.
    QCOMPARE(keyFingerprint(key()), u"6bf2e5bdfcfb"_s);
    QCOMPARE(keyFingerprint(*a).size(), 12);
    // A key rebuilt from its bytes has the same fingerprint, so the fingerprint depends on the key
    // bytes and not on the object.
    QCOMPARE(keyFingerprint(*VaultKey::fromBytes(a->bytes())), keyFingerprint(*a));
    QVERIFY(keyFingerprint(*a) != keyFingerprint(*b));
}

QTEST_GUILESS_MAIN(TestVaultSealing)
#include "tst_vaultsealing.moc"
