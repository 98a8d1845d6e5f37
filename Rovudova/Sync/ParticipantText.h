#pragma once

#include "Cloud/CloudTypes.h"

#include <QString>

#include <optional>

// How a person in a team's share is shown and remembered.
namespace ParticipantText {

// The name in the language's order (the family name first in Vietnamese, the given name
// first otherwise; a missing part left out), else the e-mail address the person was looked
// up by, else the phone number, else "Người được mời". `languageCode` is "vi" or "en".
QString displayName(const ck::UserIdentity &identity, const QString &languageCode);
// The same from the name's parts and the contact (see `contact`).
QString displayName(const QString &givenName, const QString &familyName, const std::optional<QString> &contact,
                    const QString &languageCode);
QString displayName(const ck::Participant &participant, const QString &languageCode);
// The e-mail address, else the phone number, else none.
std::optional<QString> contact(const ck::UserIdentity &identity);
std::optional<QString> contact(const ck::Participant &participant);

} // namespace ParticipantText
