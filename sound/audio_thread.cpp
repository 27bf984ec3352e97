/*
 * Runs one detached thread that owns the sound output session and is driven by requests the GUI
 * thread leaves under a mutex. start and stop bump a generation counter. The loop compares it with
 * the one it last saw, drops the old session, and either opens a new one with the copied settings
 * or reports the stop through stoppedAt, which wakes waitStopped. Every request writes to an
 * eventfd so the loop's poll wakes at once. The phase is published atomically for readers that
 * take no lock, and the format under the mutex.
 */
#include "sound/audio_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace sound {

// The mutex keeps two first calls from making two threads. made stays null after a failure, so a
// later call tries again, while said limits the stderr message to the first failure.
AudioThread* AudioThread::get()
{
    static std::mutex making;
    static AudioThread* made = nullptr;
    static bool said = false;
    std::lock_guard lock(making);
    if (made)
        return made;
    // A nonblocking eventfd sums every kick until the thread reads it, so many kicks between two
    // waits wake the loop once.
    const int kick = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::string error = kick < 0 ? std::strerror(errno) : std::string();
    if (kick >= 0) {
        // Never destroyed: it may be held in a call into a hung server when
        // the program ends, and the audio callback mixes from its core.
        auto* thread = new AudioThread(kick);
        try {
            std::thread([thread] { thread->run(); }).detach();
            made = thread;
            return made;
        } catch (const std::system_error& e) {
            error = e.code().message();
            delete thread;
            ::close(kick);
        }
    }
    if (!said)
        std::fprintf(stderr, "Velvane: no sound: the sound thread cannot be made: %s\n", error.c_str());
    said = true;
    return nullptr;
}

AudioThread::AudioThread(int kick) : kick_(kick) {}

void AudioThread::start(OutputSettings settings)
{
    {
        std::lock_guard lock(mutex_);
        requests_.active = true;
        // The new generation makes the loop replace any current session, even an active one;
        // needed stays false until the caller sets it.
        ++requests_.generation;
        requests_.needed = false; // until START
        requests_.settings = std::move(settings);
    }
    phase_.store(Phase::Looking, std::memory_order_release);
    kick();
}

void AudioThread::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!requests_.active)
            return;
        requests_.active = false;
        ++requests_.generation;
    }
    kick();
}

bool AudioThread::waitStopped(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    const uint64_t wanted = requests_.generation;
    // The wait ends once the thread has reported this generation or a later one as stopped, or
    // when a start in the meantime makes active true again.
    return stopped_.wait_for(lock, limit, [&] { return requests_.active || stoppedGeneration_ >= wanted; });
}

void AudioThread::setNeeded(bool needed)
{
    {
        std::lock_guard lock(mutex_);
        if (requests_.needed == needed)
            return;
        requests_.needed = needed;
    }
    kick();
}

void AudioThread::played()
{
    played_.store(true, std::memory_order_release);
    kick();
}

AudioThread::Format AudioThread::format() const
{
    std::lock_guard lock(mutex_);
    return format_;
}

void AudioThread::kick()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(kick_, &one, sizeof one);
}

void AudioThread::waitForWork(const std::vector<int>& fds, int timeoutMs)
{
    std::vector<pollfd> polled{{kick_, POLLIN, 0}};
    for (const int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    // Only the eventfd is drained here; a readable session fd is left for session->step on the
    // next pass.
    if (::poll(polled.data(), nfds_t(polled.size()), timeoutMs) > 0 && (polled[0].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(kick_, &count, sizeof count);
    }
}

void AudioThread::publish(Phase phase, const Format& format)
{
    {
        std::lock_guard lock(mutex_);
        format_ = format;
    }
    phase_.store(phase, std::memory_order_release);
}

void AudioThread::stoppedAt(uint64_t generation)
{
    publish(Phase::Off, {});
    {
        std::lock_guard lock(mutex_);
        stoppedGeneration_ = generation;
    }
    stopped_.notify_all();
}

void AudioThread::run()
{
    std::unique_ptr<OutputSession> session;
    uint64_t generation = 0;
    for (;;) {
        bool needed = false;
        std::optional<OutputSettings> starting;
        bool changed = false;
        {
            std::lock_guard lock(mutex_);
            needed = requests_.needed;
            if (requests_.generation != generation) {
                changed = true;
                generation = requests_.generation;
                if (requests_.active)
                    starting = requests_.settings;
            }
        }
        if (changed) {
            session.reset();
            // A play flagged for the old session is dropped here, so it does not count for the new
            // one.
            played_.store(false, std::memory_order_relaxed);
            if (starting)
                session = std::make_unique<OutputSession>(
                    core_, [this](Phase phase, const Format& format) { publish(phase, format); }, std::move(*starting));
            else
                stoppedAt(generation);
        }
        int timeoutMs = -1;
        if (session)
            timeoutMs = session->step(needed, played_.exchange(false, std::memory_order_acq_rel));
        waitForWork(session ? session->fds() : std::vector<int>{}, timeoutMs);
    }
}

} // namespace sound
