#pragma once

// The fuzzer's bytes as a descriptor to read from, for the targets over line readers. Plain
// POSIX, so the targets of the helpers without Qt can use it too.

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace Fuzz {

// A descriptor positioned at the start of an in-memory file holding the bytes; -1 when none
// could be made. The caller closes it.
inline int memoryFile(const char *name, const uint8_t *data, size_t size)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (size > 0 && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return -1;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace Fuzz
