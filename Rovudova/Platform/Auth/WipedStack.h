#pragma once

#include <cstddef>
#include <functional>

// Runs code that handles a secret in libraries we cannot make wipe after themselves (PAM
// modules) on a thread whose whole memory of its own is ours to overwrite. glibc puts a
// thread's descriptor and static thread-local storage at the top of the stack it is given,
// so a stack mapped here holds all of it; once the thread has ended, every page it touched
// is overwritten and the mapping goes back to the kernel. A stack of glibc's own would be
// kept, unwiped, for the next thread.
namespace WipedStack {

constexpr std::size_t defaultSize = 8 * 1024 * 1024;

// Runs `work` on such a thread and returns once the thread has ended and its memory is
// wiped. False when the thread could not be made (then `work` did not run). Blocks the
// caller for as long as `work` takes: call it from a thread that may wait.
bool run(const std::function<void()> &work, std::size_t stackSize = defaultSize);

} // namespace WipedStack
