#pragma once

#include "Cloud/CloudTypes.h"

#include <QPointer>
#include <QString>

// A coroutine of a QObject may resume after its object was destroyed while it waited (the
// object's owner went away with the call pending). Each one holds a QPointer to its object and
// looks after every await: a gone object ends the call as a cancelled one, and nothing of it
// is touched any more.
namespace SyncCalls {

// The error such a call ends with; `what` names the object ("the team service").
inline ck::CloudError goneError(const QString &what)
{
    return ck::CloudError(ck::ErrorCode::OperationCancelled, what + QStringLiteral(" went away"));
}

template <typename T>
void ensureAlive(const QPointer<T> &self, const QString &what)
{
    if (!self)
        throw goneError(what);
}

} // namespace SyncCalls
