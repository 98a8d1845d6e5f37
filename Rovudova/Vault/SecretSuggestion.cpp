#include "SecretSuggestion.h"

#include "Fingerprint.h"
#include "Text.h"

bool operator==(const SecretSuggestion::AgentHistory &a, const SecretSuggestion::AgentHistory &b)
{
    return Text::canonicallyEqual(a.source, b.source) && Text::canonicallyEqual(a.location, b.location);
}

bool operator==(const SecretSuggestion::DownloadedFile &a, const SecretSuggestion::DownloadedFile &b)
{
    return Text::canonicallyEqual(a.path, b.path);
}

bool operator==(const SecretSuggestion::Agent &a, const SecretSuggestion::Agent &b)
{
    return Text::canonicallyEqual(a.name, b.name);
}

QString SecretSuggestion::id() const { return shortFingerprint(detection.value); }

bool operator==(const SecretSuggestion &a, const SecretSuggestion &b)
{
    return a.origin == b.origin && a.detection == b.detection;
}
