#include "Sync/CloudSyncStatus.h"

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
