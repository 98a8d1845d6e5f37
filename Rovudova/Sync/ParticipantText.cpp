/*
 * Picks the text that stands for a person: the name, else the email address, else the phone
 * number, else a fixed translated phrase. The other displayName overloads end in the one taking
 * plain strings, which trims the names itself but returns the contact as given.
 */
#include "Sync/ParticipantText.h"

#include "Support/Localization.h"

#include <QStringList>

namespace ParticipantText {

namespace {

// Blank texts count as absent.
std::optional<QString> present(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString displayName(const ck::UserIdentity &identity, const QString &languageCode)
{
    return displayName(identity.givenName, identity.familyName, contact(identity), languageCode);
}

QString displayName(const QString &givenName, const QString &familyName, const std::optional<QString> &contact,
                    const QString &languageCode)
{
    const QString given = givenName.trimmed();
    const QString family = familyName.trimmed();
    // Only the exact code "vi" puts the family name first; "vi-VN" would not.
    const bool familyFirst = languageCode == QLatin1String("vi");
    QStringList parts = familyFirst ? QStringList{family, given} : QStringList{given, family};
    // An empty half must go before the join: two empty halves would otherwise make a single space,
    // which would pass for a name.
    parts.removeAll(QString());
    const QString name = parts.join(QLatin1Char(' '));
    if (!name.isEmpty())
        return name;
    if (contact)
        return *contact;
    return Tr::tr("Người được mời");
}

QString displayName(const ck::Participant &participant, const QString &languageCode)
{
    return displayName(participant.userIdentity(), languageCode);
}

std::optional<QString> contact(const ck::UserIdentity &identity)
{
    if (const std::optional<QString> email = present(identity.emailAddress))
        return email;
    return present(identity.phoneNumber);
}

std::optional<QString> contact(const ck::Participant &participant)
{
    return contact(participant.userIdentity());
}

} // namespace ParticipantText
