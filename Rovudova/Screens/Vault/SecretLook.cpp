/*
 * Turns a stored key into what a row or tile draws: a card style, a monogram or symbol, a second
 * line, a health level and a team name. The namespace's functions work on the key, the teams and
 * the clock passed in and keep no state. The QML class at the end wraps them, turning a raw kind
 * into the enum on the way in and structs into a map or a colour on the way out.
 */
#include "Screens/Vault/SecretLook.h"

#include "DesignSystem/CYStyles.h"
#include "Detection/ServiceProvider.h"
#include "Model/MaskedPreview.h"
#include "Model/Secret.h"
#include "Model/SecretHealth.h"
#include "Support/Clock.h"
#include "Support/Text.h"
#include "Vault/VaultQueries.h"

namespace SecretLook {

namespace {

struct KindLook {
    int style;
    const char *symbol;
};

KindLook kindLook(SecretKind kind)
{
    switch (kind) {
    case SecretKind::apiKey:
        return {CYCardStyle::Mint, "key.fill"};
    case SecretKind::token:
        return {CYCardStyle::Sky, "ticket.fill"};
    case SecretKind::password:
        return {CYCardStyle::Sand, "ellipsis.rectangle.fill"};
    case SecretKind::sshKey:
        return {CYCardStyle::Lilac, "terminal.fill"};
    // Has no look of its own and takes the neutral card and lock below.
    case SecretKind::other:
        break;
    }
    return {CYCardStyle::Surface, "lock.fill"};
}

} // namespace

Tile tile(SecretKind kind, const QString &service)
{
    const KindLook look = kindLook(kind);
    Tile out{look.style, QString(), QString::fromLatin1(look.symbol)};
    const std::optional<ServiceProvider> provider = ServiceProvider::forID(service);
    if (provider && provider->id != QLatin1String("ssh"))
        out.monogram = Text::prefix(provider->name, 1);
    return out;
}

QString subtitle(const Secret &secret)
{
    return secret.envName.isEmpty() ? maskedPreview(secret.value) : secret.envName;
}

QVariantMap row(const Secret &secret, const VaultQueries &vault, const Clock &clock)
{
    QString teamName;
    if (secret.team) {
        if (const std::optional<Team> team = vault.teamForKey(*secret.team))
            teamName = team->name;
    }
    // Health depends on the moment of the call, so a map kept by a caller ages and has to be asked
    // for again.
    const int health = secret.health(clock);
    return {
        {QStringLiteral("id"), secret.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("name"), secret.name},
        {QStringLiteral("kind"), SecretKinds::rawValue(secret.kind)},
        {QStringLiteral("service"), secret.service},
        {QStringLiteral("favorite"), secret.isFavorite},
        {QStringLiteral("team"), teamName},
        {QStringLiteral("subtitle"), subtitle(secret)},
        {QStringLiteral("health"), health},
        {QStringLiteral("healthLabel"), health == Health::safe ? QString() : healthLabel(health)},
    };
}

} // namespace SecretLook

QVariantMap SecretLookQml::tile(const QString &kind, const QString &service)
{
    // A raw kind that is not recognised is drawn as other, so an unknown string still yields a
    // tile.
    const SecretLook::Tile look = SecretLook::tile(SecretKinds::fromRawValue(kind).value_or(SecretKind::other), service);
    return {
        {QStringLiteral("style"), look.style},
        {QStringLiteral("monogram"), look.monogram},
        {QStringLiteral("symbol"), look.symbol},
    };
}

QColor SecretLookQml::healthColor(int level, bool dark)
{
    // The leading :: is needed: inside this class the plain name finds this method, which hides
    // the free function.
    const Health::Rgb rgb = ::healthColor(level, dark);
    return QColor(rgb.red, rgb.green, rgb.blue);
}
