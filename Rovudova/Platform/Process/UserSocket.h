#pragma once

#include "Support/Result.h"

#include <QString>

// The listening side of a unix-domain stream socket that only programs of our own user reach.
namespace UserSocket {

// Listens on `path` (a file left there by an earlier run is replaced): close-on-exec, and
// `nonBlocking` when the caller accepts from an event loop. The file is owner-only from the
// moment it exists; with the folder it lies in being ours alone, nobody else can put a socket
// of theirs there either. The descriptor, or a failure naming the system call and its error.
Result<int> listen(const QString &path, int backlog, bool nonBlocking);

// Removes the socket file at `path` and closes `fd` (one instance of the application runs per
// user, so the file is ours).
void close(int fd, const QString &path);

} // namespace UserSocket
