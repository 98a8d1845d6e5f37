/*
 * Puts a status into words for the user and for the log, looking up an error's description again
 * at each errorDescription() call when it has a code.
 */
#include "Sync/CloudSyncStatus.h"

#include "Cloud/CloudTypes.h"

CloudSyncStatus CloudSyncStatus::error(ck::ErrorCode code)
{
    // The text is kept beside the code because description() prints errorText and never looks at
    // the code.
    return {Kind::Error, 0, ck::CloudError::descriptionFor(code), code};
}

QString CloudSyncStatus::errorDescription() const
{
    return errorCode ? ck::CloudError::descriptionFor(*errorCode) : errorText;
}

QString CloudSyncStatus::description() const
{
    switch (kind) {
    case Kind::Off:
        return QStringLiteral("off");
    case Kind::Starting:
        return QStringLiteral("starting");
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::Syncing:
        return QStringLiteral("syncing");
    case Kind::NoAccount:
        return QStringLiteral("noAccount");
    case Kind::WaitingForKey:
        return QStringLiteral("waitingForKey(%1)").arg(heldCount);
    case Kind::Error:
        return QStringLiteral("error(%1)").arg(errorText);
    case Kind::Reconnecting:
        return QStringLiteral("reconnecting");
    }
    return QString();
}
