/*
 * Carries out the actions of a key's row. Each call turns the id text into a QUuid and looks the
 * key up in the store afresh, and an id that finds nothing ends the call without a word. copy() is
 * the shared path for the value; the toast version builds on its result.
 */
#include "Screens/Vault/SecretActions.h"

#include "App/AppServices.h"
#include "Core/Toaster.h"
#include "Model/CopyFormat.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"

SecretActions::SecretActions(QObject *parent)
    : SecretActions(AppServices::current(), parent)
{
}

SecretActions::SecretActions(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

bool SecretActions::copy(const QUuid &id)
{
    const std::optional<Secret> secret = m_services.store.queries().secretWithID(id);
    if (!secret)
        return false;
    m_services.clipboard.copy(secret->value);
    m_services.store.markCopied(id);
    return true;
}

void SecretActions::copyWithToast(const QString &id)
{
    // A toast without a copy would mislead, so a failed lookup stops here.
    if (!copy(QUuid::fromString(id)))
        return;
    const qint64 seconds =
        m_services.defaults.intOrDefault(QLatin1String(Clipboard::secondsKey), Clipboard::secondsDefault);
    m_services.toaster.show(Tr::count("Đã chép · tự xoá sau %n giây", nullptr, seconds),
                            QStringLiteral("checkmark.circle.fill"));
}

void SecretActions::copyValue(const QString &id) { copy(QUuid::fromString(id)); }

void SecretActions::copyRunCommand(const QString &id)
{
    if (const std::optional<Secret> secret = m_services.store.queries().secretWithID(QUuid::fromString(id)))
        m_services.clipboard.copyPlain(CopyFormats::text(CopyFormat::cyRun, *secret));
}

void SecretActions::toggleFavorite(const QString &id)
{
    std::optional<Secret> secret = m_services.store.queries().secretWithID(QUuid::fromString(id));
    if (!secret)
        return;
    // The lookup hands out a copy, so the flipped flag reaches the store only through update().
    secret->isFavorite = !secret->isFavorite;
    m_services.store.update(*secret);
}
