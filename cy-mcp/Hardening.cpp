/*
 * Sets process limits through system calls. forbidCoreFiles() must run before restoreCoreFiles(),
 * which depends on the limit and flag it saves.
 */
#include "Hardening.h"

#include <cerrno>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace Hardening {

namespace {
rlimit foundCoreLimit{RLIM_INFINITY, RLIM_INFINITY};
bool coreLimitChanged = false;
} // namespace

void forbidCoreFiles()
{
    if (::getrlimit(RLIMIT_CORE, &foundCoreLimit) != 0)
        return;
    // Copying keeps the hard limit, so the soft one can be raised again later.
    rlimit none = foundCoreLimit;
    none.rlim_cur = 0;
    coreLimitChanged = ::setrlimit(RLIMIT_CORE, &none) == 0;
}

void hideMemory()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void hideMemoryOnceReadable(int fd)
{
    pollfd readable{fd, POLLIN, 0};
    // Only an interrupted wait is repeated.
    while (::poll(&readable, 1, -1) < 0 && errno == EINTR) {
    }
    hideMemory();
}

void restoreCoreFiles()
{
    if (coreLimitChanged)
        ::setrlimit(RLIMIT_CORE, &foundCoreLimit);
}

} // namespace Hardening
