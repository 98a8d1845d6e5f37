#include "Platform/Auth/WipedStack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace WipedStack {

namespace {

void *start(void *work)
{
    (*static_cast<const std::function<void()> *>(work))();
    return nullptr;
}

// Overwrites the pages the thread touched; the others were never given memory and read as
// zero. Asking the kernel first keeps a wipe from making it allocate every untouched page.
void wipeTouchedPages(char *area, std::size_t size, std::size_t page)
{
    std::vector<unsigned char> resident((size + page - 1) / page);
    if (mincore(area, size, resident.data()) != 0) {
        explicit_bzero(area, size);
        return;
    }
    for (std::size_t i = 0; i < resident.size(); ++i) {
        if (resident[i] & 1)
            explicit_bzero(area + i * page, page);
    }
}

} // namespace

bool run(const std::function<void()> &work, std::size_t stackSize)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    stackSize = (std::max(stackSize, std::size_t(PTHREAD_STACK_MIN)) + page - 1) / page * page;
    // One page below the stack stays inaccessible: an overflow faults instead of writing
    // over whatever lies there.
    const std::size_t total = page + stackSize;
    void *mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    auto *base = static_cast<char *>(mapped);
    char *stack = base + page;
    bool ran = false;
    pthread_attr_t attributes;
    if (mprotect(base, page, PROT_NONE) == 0 && pthread_attr_init(&attributes) == 0) {
        // Kept out of core dumps, should the process still be dumpable.
        madvise(stack, stackSize, MADV_DONTDUMP);
        pthread_t thread;
        if (pthread_attr_setstack(&attributes, stack, stackSize) == 0
            && pthread_create(&thread, &attributes, &start, const_cast<std::function<void()> *>(&work)) == 0)
        {
            pthread_join(thread, nullptr);
            ran = true;
        }
        pthread_attr_destroy(&attributes);
    }
    wipeTouchedPages(stack, stackSize, page);
    munmap(base, total);
    return ran;
}

} // namespace WipedStack
