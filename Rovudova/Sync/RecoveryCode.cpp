/*
 * Turns 15 random bytes into a typeable code and back, and seals an account's cloud key under
 * those bytes. `format` and `parse` are inverses over the same 32-character alphabet, with
 * `normalize` forgiving case, separators and look-alike letters before `parse` checks length and
 * digits. Sealing and opening both go through `escrowKey` and `escrowAssociatedData`, so the two
 * sides must keep deriving the same key and associated data from the code and the user name, or
 * existing escrows stop opening.
 */
#include "Sync/RecoveryCode.h"

#include "Cloud/CloudCrypto.h"

namespace RecoveryCode {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr char kEscrowInfo[] = "rovudova key escrow v1";

// Knows capitals alone, so the text has to pass through `normalize` first; -1 marks a character
// outside the alphabet, such as U.
int digitValue(QChar c)
{
    for (int i = 0; i < 32; ++i)
        if (c == QLatin1Char(kAlphabet[i]))
            return i;
    return -1;
}

QByteArray escrowKey(const QByteArray &code, const QString &userName)
{
    return ck::crypto::hkdfSha256(code, userName.toUtf8(), QByteArray(kEscrowInfo), ck::crypto::kKeySize);
}

QByteArray escrowAssociatedData(const QString &userName)
{
    return QByteArray(kEscrowInfo) + '|' + userName.toUtf8();
}

} // namespace

QByteArray generate() { return ck::crypto::randomBytes(kBytes); }

QString format(const QByteArray &code)
{
    QString out;
    // 15 bytes are exactly 24 digits of five bits, read from the most significant bit.
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : code) {
        // At most 4 bits wait from the byte before, so 12 bits matter at a time; older ones shift
        // out of the unsigned buffer harmlessly.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            // A hyphen goes in before the fifth digit of a run: at size 4, 4 + 1 = 5 divides by 5,
            // and at size 9 ("ABCD-EFGH"), 9 + 1 = 10 does.
            if (!out.isEmpty() && (out.size() + 1) % 5 == 0)
                out.append(QLatin1Char('-'));
            out.append(QLatin1Char(kAlphabet[(buffer >> bits) & 31]));
        }
    }
    return out;
}

QString normalize(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed.toUpper()) {
        if (c.isSpace() || c == QLatin1Char('-'))
            continue;
        if (c == QLatin1Char('O'))
            c = QLatin1Char('0');
        else if (c == QLatin1Char('I') || c == QLatin1Char('L'))
            c = QLatin1Char('1');
        out.append(c);
    }
    return out;
}

std::optional<QByteArray> parse(const QString &typed)
{
    const QString digits = normalize(typed);
    // 24 digits of 5 bits make 120 bits, exactly 15 bytes, so the loop below ends with no bits
    // left over.
    if (digits.size() != kCharacters)
        return std::nullopt;
    QByteArray code;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : digits) {
        const int value = digitValue(c);
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            code.append(char((buffer >> bits) & 0xff));
        }
    }
    return code;
}

QByteArray sealEscrow(const QByteArray &code, const QString &userName, const QByteArray &cloudKey)
{
    return sealEscrow(code, userName, cloudKey, ck::crypto::randomBytes(ck::crypto::kNonceSize));
}

QByteArray sealEscrow(const QByteArray &code, const QString &userName, const QByteArray &cloudKey,
                      const QByteArray &nonce)
{
    static_assert(kEscrowVersion == ck::crypto::kValueVersion, "the escrow is a sealed value of the layer's form");
    return ck::crypto::sealValue(escrowKey(code, userName), escrowAssociatedData(userName), cloudKey, nonce);
}

std::optional<QByteArray> openEscrow(const QByteArray &code, const QString &userName, const QByteArray &sealed)
{
    // Checked before any key derivation; `at(0)` needs the emptiness test in front of it.
    if (code.size() != kBytes || sealed.isEmpty() || sealed.at(0) != kEscrowVersion)
        return std::nullopt;
    std::optional<QByteArray> key = ck::crypto::openValue(escrowKey(code, userName), escrowAssociatedData(userName), sealed);
    // Bytes that open correctly but are not of key length are still refused, so callers can use
    // the result as a key directly.
    if (key && key->size() != ck::crypto::kKeySize)
        return std::nullopt;
    return key;
}

} // namespace RecoveryCode
