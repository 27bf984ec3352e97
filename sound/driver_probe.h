#pragma once
// A driver's trial as the sound thread runs it: the child process
// (probe_mode.h) started, its answer read as it comes, the child killed when
// the driver does not answer in time. Nothing here waits: the sound thread
// polls fd() with its other work and calls update() when it is readable or
// the deadline has come.
#include "sound/probe_protocol.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sound {

class DriverProbe {
public:
    // How long a driver may take to start and open its output.
    static constexpr std::chrono::milliseconds kAnswerTime{2000};
    // How long the child may take to run at all (a fresh program on a loaded
    // machine): only the driver's own answer is bounded by kAnswerTime.
    static constexpr std::chrono::seconds kStartTime{60};

    enum class State {
        Running,  // no answer yet
        Answered, // report() holds it
        NoAnswer, // not within kAnswerTime: the child was killed
        Died,     // the child ended without an answer (killed from outside)
    };

    // Processes and threads a trial leaves free under the user's process
    // limit (ulimit -u): its own and its driver's threads take some, and
    // Qt starts threads of its own while it draws; the window comes first.
    static constexpr int kProcessRoom = 6;

    // Starts a child that tries `request` in `environment` (NAME=VALUE
    // entries). nullptr, with the reason in `error`, when no child could be
    // made (a process limit, say) or it would leave less than kProcessRoom.
    static std::unique_ptr<DriverProbe> start(const probe::Request& request,
                                              const std::vector<std::string>& environment, int64_t nowNs,
                                              std::string& error);
    // A child still running is killed.
    ~DriverProbe();
    DriverProbe(const DriverProbe&) = delete;
    DriverProbe& operator=(const DriverProbe&) = delete;

    // Readable when the child wrote or ended.
    int fd() const { return fd_; }
    // When update() must be called even if nothing was written.
    int64_t deadlineNs() const { return deadlineNs_; }
    // Takes what the child wrote, at `nowNs`.
    State update(int64_t nowNs);
    State state() const { return state_; }
    const probe::Report& report() const { return report_; }
    pid_t pid() const { return pid_; }

private:
    DriverProbe(pid_t pid, int fd, int64_t nowNs);
    void end(bool kill);

    pid_t pid_;
    int fd_;
    bool ready_ = false;
    int64_t deadlineNs_;
    std::string text_;
    State state_ = State::Running;
    probe::Report report_;
};

} // namespace sound
