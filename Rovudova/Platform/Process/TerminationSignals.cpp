/*
 * A handler installed with sigaction writes the signal number as one byte into a non-blocking
 * pipe, and a socket notifier on the read end has drain() emit received() from the event loop. The
 * handler finds the pipe through the global writeEnd, so the object constructed last gets the
 * signals.
 */
#include "Platform/Process/TerminationSignals.h"

#include <QList>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> writeEnd{-1};
QList<int> handledSignals;

void onSignal(int signalNumber)
{
    // write() may change errno under the interrupted code.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (const int fd = writeEnd.load(); fd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : TerminationSignals({SIGTERM, SIGINT, SIGHUP}, parent)
{
}

TerminationSignals::TerminationSignals(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Set before the handlers are installed, so a signal arriving at once finds the pipe.
    writeEnd.store(m_pipe[1]);
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : signalNumbers) {
        ::sigaction(number, &action, nullptr);
        handledSignals.append(number);
    }
}

TerminationSignals::~TerminationSignals()
{
    // If a later object has replaced writeEnd, the handlers serve that one and stay installed.
    if (m_pipe[1] >= 0 && writeEnd.load() == m_pipe[1]) {
        for (const int number : std::as_const(handledSignals))
            ::signal(number, SIG_DFL);
        handledSignals.clear();
        writeEnd.store(-1);
    }
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TerminationSignals::drain()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop ends once the pipe is empty.
    while (::read(m_pipe[0], &byte, 1) == 1)
        Q_EMIT received(byte);
}
