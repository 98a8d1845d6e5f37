/*
 * Maps the secret kinds to their stored text and back, and to a label for display. Reading reuses
 * the writing side: fromRawValue walks allCases and compares the rawValue of each, so a new kind
 * must join that list as well as the switches, or its stored text would not be read back.
 */
#include "Model/SecretKind.h"

#include "Support/Localization.h"
#include "Support/Text.h"

namespace SecretKinds {

QList<SecretKind> allCases()
{
    return {SecretKind::apiKey, SecretKind::token, SecretKind::password, SecretKind::sshKey, SecretKind::other};
}

QString rawValue(SecretKind kind)
{
    switch (kind) {
    case SecretKind::apiKey:
        return QStringLiteral("apiKey");
    case SecretKind::token:
        return QStringLiteral("token");
    case SecretKind::password:
        return QStringLiteral("password");
    case SecretKind::sshKey:
        return QStringLiteral("sshKey");
    case SecretKind::other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<SecretKind> fromRawValue(const QString &raw)
{
    const QList<SecretKind> kinds = allCases();
    for (SecretKind kind : kinds) {
        if (rawValue(kind) == raw)
            return kind;
    }
    // A raw value spelled with canonically equivalent characters (a Kelvin sign for "K") is
    // still that raw value; only look when the cheap exact match failed.
    const QString normal = Text::nfc(raw);
    for (SecretKind kind : kinds) {
        if (rawValue(kind) == normal)
            return kind;
    }
    // Unknown text gives none rather than other, so a caller can tell a kind it does not know from
    // a stored "other".
    return std::nullopt;
}

QString label(SecretKind kind)
{
    switch (kind) {
    case SecretKind::apiKey:
        return Tr::tr("API key");
    case SecretKind::token:
        return Tr::tr("Token");
    case SecretKind::password:
        return Tr::tr("Mật khẩu");
    case SecretKind::sshKey:
        return Tr::tr("SSH / chứng chỉ");
    case SecretKind::other:
        break;
    }
    return Tr::tr("Khác");
}

} // namespace SecretKinds
