// The field encryption's formats, fixed by known answers: keys, nonces and ephemeral keys are
// given, and the expected bytes were computed by an independent implementation.

#include "Cloud/CloudCrypto.h"
#include "Cloud/CloudTypes.h"

#include <QTest>

using namespace ck;
using namespace ck::crypto;

namespace {

// fromHex skips characters that are not hex digits, so a typing slip in a constant below gives
// shorter or shifted bytes instead of an error.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

using Value = std::optional<std::variant<QString, QByteArray>>;

// Gives consecutive byte values, a recognisable pattern for fixed keys and nonces. The cast keeps
// the low eight bits: counting(200, 32) runs from 0xc8 to 0xe7, even where char is signed.
QByteArray counting(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(from + i));
    return out;
}

const QByteArray kSecret = counting(0, 32);
const QByteArray kZoneKey(32, '\x42');
// Encryption normally draws its nonce at random. Passing this one makes the output repeatable, and
// its bytes 0x64 to 0x6f can be seen in kSealed right after the leading version byte.
const QByteArray kValueNonce = counting(100, 12);
const QByteArray kEphemeral = counting(200, 32);
const QByteArray kWrapNonce = counting(1, 12);

// The key pair that belongs to kSecret. The wrap test encrypts to the public half and opens with
// the pair derived from the secret, so these values must change together.
const QByteArray kAccountPrivate = hex("4da1f4a1a337f86b4e315533a20d1df30b664b66d2e7d9c9d27bb7ed26339502");
const QByteArray kAccountPublic = hex("050cf3ae0aaa2e8eb0077102e7713fbf64cef7b5b04bc1f8584b36600c3e6a0d");
const QByteArray kSealed = hex("016465666768696a6b6c6d6e6f2f4e5d622159ad57cef73af149e16f475ecd7227fe998043b43fe12e4e");
const QByteArray kWrap = hex("014d5bab89b0733d9d8dcecf04f321c90b761b7765a6bdb2bddbfad3e7abdf1f660102030405060708090a0b0c44e1"
                             "458298d81d05fabf14a8e640bba089e7a51ecd4c705471de5f1655a8ffc867fe8130df5f9dea4a23cf334a837a27");

} // namespace

// QtTest runs each private slot as a separate test. They share only constants, and damaged inputs
// are copies, so no slot depends on another having run.
class CloudCryptoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hkdfMatchesTheStandardVector()
    {
        // RFC 5869, test case 1.
        const QByteArray okm = hkdfSha256(QByteArray(22, '\x0b'), hex("000102030405060708090a0b0c"),
                                          hex("f0f1f2f3f4f5f6f7f8f9"), 42);
        // The 42 bytes asked for exceed one 32-byte SHA-256 block, so this also covers the second
        // expansion round and its cut to 10 bytes.
        QCOMPARE(okm.toHex(), QByteArray("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"
                                         "34007208d5b887185865"));
    }

    void accountKeyFromSecret()
    {
        const std::optional<AccountKey> key = deriveAccountKey(kSecret);
        // A failed QVERIFY leaves the slot, so the key is not dereferenced below when it is empty.
        QVERIFY(key);
        QCOMPARE(key->privateKey.toHex(), kAccountPrivate.toHex());
        QCOMPARE(key->publicKey.toHex(), kAccountPublic.toHex());
        // Anything but 32 bytes is no secret at all.
        QVERIFY(!deriveAccountKey(QByteArray()));
        QVERIFY(!deriveAccountKey(kSecret.left(31)));
    }

    void sealedValue()
    {
        const QByteArray aad = valueAssociatedData(QStringLiteral("_owner"), QStringLiteral("team-x"),
                                                   QStringLiteral("R1"), QStringLiteral("payload"));
        // Names are joined in a fixed order. A change to the order, separator or prefix would
        // leave already sealed values unopenable.
        QCOMPARE(aad, QByteArray("ck1|_owner|team-x|R1|payload"));
        const QByteArray plaintext = fieldPlaintext(QStringLiteral("mật khẩu"));
        QCOMPARE(sealValue(kZoneKey, aad, plaintext, kValueNonce).toHex(), kSealed.toHex());

        const std::optional<QByteArray> opened = openValue(kZoneKey, aad, kSealed);
        QVERIFY(opened);
        QCOMPARE(fieldFromPlaintext(*opened), Value(QStringLiteral("mật khẩu")));
        // The length is explicit because the leading zero would end a C string. Comparing variants
        // also checks the kind: bytes must come back as bytes, not as text.
        QCOMPARE(fieldFromPlaintext(fieldPlaintext(QByteArray("\0t", 2))),
                 Value(QByteArray("\0t", 2)));

        // Another field, another record, another key, a changed byte or another version: nothing.
        QVERIFY(!openValue(kZoneKey, valueAssociatedData(QStringLiteral("_owner"), QStringLiteral("team-x"),
                                                         QStringLiteral("R1"), QStringLiteral("other")),
                           kSealed));
        QVERIFY(!openValue(kZoneKey, valueAssociatedData(QStringLiteral("_owner"), QStringLiteral("team-x"),
                                                         QStringLiteral("R2"), QStringLiteral("payload")),
                           kSealed));
        QVERIFY(!openValue(QByteArray(32, '\x43'), aad, kSealed));
        // One bit is flipped per round, on a fresh copy: in the version byte, the nonce, the
        // encrypted part and the last byte. The message names the position that failed.
        for (const int at : {0, 5, 20, int(kSealed.size()) - 1}) {
            QByteArray damaged = kSealed;
            damaged[at] = char(damaged[at] ^ 1);
            QVERIFY2(!openValue(kZoneKey, aad, damaged), qPrintable(QString::number(at)));
        }
        // After the version byte and the 12-byte nonce, only seven bytes remain.
        QVERIFY(!openValue(kZoneKey, aad, kSealed.left(20)));
        // Fresh nonces: the same value never seals to the same bytes twice.
        QVERIFY(sealValue(kZoneKey, aad, plaintext) != sealValue(kZoneKey, aad, plaintext));

        // A zone's first key keeps the form above; a later one names its version, which is bound too.
        QCOMPARE(sealedKeyVersion(kSealed), std::optional<int>(1));
        // Asking for version 1 explicitly must give the same leading byte as the short form, not
        // the longer header.
        QCOMPARE(sealValue(kZoneKey, 1, aad, plaintext).at(0), kValueVersion);
        const QByteArray later = sealValue(kZoneKey, 300, aad, plaintext);
        // The header is the byte 02, then the key version as four big-endian bytes: 300 is
        // 0x0000012c.
        QCOMPARE(later.left(5), QByteArray::fromHex("020000012c"));
        QCOMPARE(sealedKeyVersion(later), std::optional<int>(300));
        QCOMPARE(openValue(kZoneKey, 300, aad, later), std::optional<QByteArray>(plaintext));
        QVERIFY(!openValue(kZoneKey, 299, aad, later));
        // The call without a version accepts only the first key's form, even though the key itself
        // is right.
        QVERIFY(!openValue(kZoneKey, aad, later));
        QByteArray renamed = later;
        renamed[4] = char(0x2b); // claims version 299
        // Header and requested version now agree on 299, so a mere comparison would pass. It fails
        // because the version was authenticated when sealing.
        QVERIFY(!openValue(kZoneKey, 299, aad, renamed));
        // The five header bytes survive the cut, yet no version is reported for a value too short
        // to be whole.
        QVERIFY(!sealedKeyVersion(later.left(20)));
    }

    void wrapOpenedByItsReader()
    {
        const QByteArray aad = wrapAssociatedData(QStringLiteral("_reader"), QStringLiteral("_owner"), QStringLiteral("team-x"));
        // The prefix differs from that of field values, which keeps the two kinds of associated
        // data apart.
        QCOMPARE(aad, QByteArray("ck1 zone key|_reader|_owner|team-x"));
        QCOMPARE(wrapZoneKey(kZoneKey, kAccountPublic, aad, kEphemeral, kWrapNonce).toHex(), kWrap.toHex());

        const AccountKey reader = *deriveAccountKey(kSecret);
        QCOMPARE(unwrapZoneKey(kWrap, reader, aad), std::optional<QByteArray>(kZoneKey));

        // Another reader's key, or the wrap moved to another reader or zone: it does not open.
        const AccountKey other = *deriveAccountKey(QByteArray(32, '\x07'));
        QVERIFY(!unwrapZoneKey(kWrap, other, aad));
        QVERIFY(!unwrapZoneKey(kWrap, reader, wrapAssociatedData(QStringLiteral("_other"), QStringLiteral("_owner"),
                                                                 QStringLiteral("team-x"))));
        QVERIFY(!unwrapZoneKey(kWrap, reader, wrapAssociatedData(QStringLiteral("_reader"), QStringLiteral("_owner"),
                                                                 QStringLiteral("team-y"))));
        QByteArray damaged = kWrap;
        damaged[10] = char(damaged[10] ^ 1); // the ephemeral key
        QVERIFY(!unwrapZoneKey(damaged, reader, aad));
        // Sixty bytes leave 15 after the version byte, the 32-byte ephemeral key and the 12-byte
        // nonce, fewer than the wrapped key alone needs.
        QVERIFY(!unwrapZoneKey(kWrap.left(60), reader, aad));

        // A fresh wrap of a fresh key opens too.
        const QByteArray zoneKey = randomBytes(kKeySize);
        // With no ephemeral key or nonce passed in, the bytes cannot be predicted, so only the
        // round trip is compared.
        QCOMPARE(unwrapZoneKey(wrapZoneKey(zoneKey, reader.publicKey, aad), reader, aad), std::optional<QByteArray>(zoneKey));
    }
};

QTEST_GUILESS_MAIN(CloudCryptoTest)
#include "tst_cloud_crypto.moc"
