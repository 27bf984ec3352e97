#pragma once
// The sound thread: the one thread that makes SDL's audio calls, for the life
// of the program. It runs the output (output_session.h): chooses the driver,
// opens and closes the stream, notices one that stopped and looks for one
// again. SDL's calls may wait for ever on a sound server that hangs; only
// this thread waits then. The GUI thread hands it requests and plays and
// reads what it published, and never waits on it.
#include "sound/mixer_core.h"
#include "sound/output_session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sound {

class AudioThread {
public:
    using Phase = OutputPhase;
    using Format = OutputFormat;

    // The sound thread, made on the first call. nullptr when no thread can
    // be made (a process limit): said once on stderr, tried again at the
    // next call.
    static AudioThread* get();

    // GUI thread, at once: an output is wanted (looked for afresh), or not.
    void start(OutputSettings settings);
    void stop();
    // Waits at most `limit` for the thread to have closed everything after
    // stop(): it may be held by a call into a hung server.
    bool waitStopped(std::chrono::milliseconds limit);
    // GUI thread, at once: whether sounds are to come; a play was pushed.
    void setNeeded(bool needed);
    void played();

    MixerCore& core() { return core_; }
    Phase phase() const { return phase_.load(std::memory_order_acquire); }
    Format format() const;

private:
    struct Requests {
        bool active = false;
        uint64_t generation = 0;
        bool needed = false;
        OutputSettings settings;
    };

    AudioThread(int kick);
    void run();
    void kick();
    // Waits for a kick, a readable fd, or `timeoutMs` (-1: no limit).
    void waitForWork(const std::vector<int>& fds, int timeoutMs);
    void publish(Phase phase, const Format& format);
    void stoppedAt(uint64_t generation);

    int kick_; // an eventfd
    MixerCore core_;
    std::atomic<Phase> phase_{Phase::Off};
    std::atomic<bool> played_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    Requests requests_;       // under mutex_
    Format format_;           // under mutex_
    uint64_t stoppedGeneration_ = 0; // under mutex_
};

} // namespace sound
