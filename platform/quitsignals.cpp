/*
 * Installs a handler for the three quit signals that writes the signal number as one byte into a
 * non-blocking pipe; a QSocketNotifier on the read end calls drain() on the GUI thread, which
 * empties the pipe and runs the callback. The handler cannot reach the instance, so the write end
 * lives in a file-scope variable that the constructor sets and the destructor clears. Previous
 * keeps each replaced handler at the index of its signal in quitSignals, so the destructor can put
 * it back.
 */
#include "platform/quitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, read by the handler; -1 when no instance exists.
volatile sig_atomic_t writeFd = -1;

extern "C" void onQuitSignal(int signal)
{
    // Only async-signal-safe calls here; errno belongs to the interrupted code.
    const int savedErrno = errno;
    const int fd = writeFd;
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

struct QuitSignals::Previous {
    struct sigaction action[std::size(quitSignals)];
    bool caught[std::size(quitSignals)] = {};
};

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)), previous_(new Previous)
{
    int fds[2];
    // Non-blocking: a full pipe drops the byte instead of stalling the handler;
    // a byte already waiting is enough to wake the GUI thread.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readFd_ = fds[0];
    writeFd = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });

    for (size_t i = 0; i < std::size(quitSignals); ++i) {
        struct sigaction current {};
        // A signal whose handler cannot be read is left alone as well; its caught entry stays
        // false, so catches() reports false and the destructor does not touch it.
        if (::sigaction(quitSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(quitSignals[i], &action, &previous_->action[i]) == 0)
            previous_->caught[i] = true;
    }
}

QuitSignals::~QuitSignals()
{
    for (size_t i = 0; i < std::size(quitSignals); ++i)
        if (previous_->caught[i])
            ::sigaction(quitSignals[i], &previous_->action[i], nullptr);
    // The previous handlers go back first, so a signal delivered from here on no longer reaches
    // onQuitSignal while the descriptor is cleared and closed.
    const int fd = writeFd;
    writeFd = -1;
    if (fd >= 0)
        ::close(fd);
    delete notifier_;
    if (readFd_ >= 0)
        ::close(readFd_);
    delete previous_;
}

bool QuitSignals::catches(int signal) const
{
    for (size_t i = 0; i < std::size(quitSignals); ++i)
        if (quitSignals[i] == signal)
            return previous_->caught[i];
    return false;
}

void QuitSignals::drain()
{
    char bytes[64];
    // Reads until the non-blocking pipe is empty, so a batch of signals leads to a single
    // callback.
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
    if (onSignal_)
        onSignal_();
}

void ignoreWriteSignals()
{
    for (const int signal : {SIGXFSZ, SIGPIPE})
        ::signal(signal, SIG_IGN);
}

} // namespace platform
