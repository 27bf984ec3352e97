#pragma once
// Which sound driver to try next, and when a driver that failed is tried
// again. No SDL and no clock here: the sound thread asks and reports, so
// tests can step through every case.
//
// The order is SDL's own, with its PipeWire driver first where a PipeWire
// server with an audio output answers; the user's SDL_AUDIODRIVER alone
// when set. As in SDL's own choice, the first driver that starts is the
// one: one that starts but opens no output keeps the later ones out while
// it is failing (ALSA would otherwise reach the same server through a
// plug-in), unless it needs an output to count (PipeWire) or did not answer.
//
// One driver is tried at a time, in order, except one that did not answer
// before: its server is there but hangs, so it is tried beside the later
// ones, and whichever opens first is used.
//
// A driver that failed (opened no output, did not answer in its trial, or
// its trial ended without an answer) is tried again after kFirstRetry, then
// after twice as long each time up to kLongestRetry. START has every driver
// tried again at once, and a sound server that appears (its socket in the
// runtime folder) its own driver; in between, a driver whose server socket
// is missing is not tried, so looking costs nothing while there is no
// server.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sound {

struct Candidate {
    std::string driver; // SDL's name; empty: SDL's own choice (SDL_AUDIODRIVER)
    std::string name;   // as the user knows it
    bool needOutputs = false;
    // Tried in a child process first; disk and dummy talk to no server and
    // cannot hang (a trial of disk would even write to its file).
    bool needsTrial = true;
    // The server socket the driver talks to, where one is known.
    std::string socket;
    bool operator==(const Candidate&) const = default;
};

// Where the sound servers' sockets are, as the environment says.
struct ServerSockets {
    std::string pipeWire;   // empty: not known
    std::string pulseAudio; // empty: not known (PULSE_SERVER names another)
};

// The candidates in the order they are tried. userDriver: SDL_AUDIODRIVER
// (empty when unset); sdlDrivers: SDL's drivers in its order.
std::vector<Candidate> candidates(const std::string& userDriver, const std::vector<std::string>& sdlDrivers,
                                  const ServerSockets& sockets);

class DriverChoice {
public:
    static constexpr std::chrono::seconds kFirstRetry{4};
    static constexpr std::chrono::seconds kLongestRetry{60};

    enum class Result {
        Opened,
        StartedWithoutOutput, // the driver started but opened no output
        Failed,               // it did not start
        NoAnswer,             // its trial did not answer, or ended without an answer
    };

    // Whether a candidate's server socket is there (or it has none).
    using Present = std::function<bool(const Candidate&)>;

    explicit DriverChoice(std::vector<Candidate> candidates);

    const std::vector<Candidate>& candidates() const { return candidates_; }
    // The candidate to try now, if any.
    std::optional<size_t> next(int64_t nowNs, const Present& present) const;
    // When next() may have one again, if ever without lookAgain().
    std::optional<int64_t> nextDueNs(int64_t nowNs, const Present& present) const;
    // A trial of the candidate runs: next() leaves it out until tried() or
    // abandoned().
    void trying(size_t index);
    void tried(size_t index, Result result, int64_t nowNs);
    void abandoned(size_t index);
    // Its last trial did not answer: its server is there but hangs, so a
    // trial of it need not hold up the later candidates.
    bool didNotAnswer(size_t index) const { return states_.at(index).noAnswer; }
    // Every candidate is to be tried at once, its server socket there or not.
    void lookAgain();
    // The candidates that talk to this server socket are, as it appeared.
    void lookAgainFor(const std::string& socket);

private:
    struct Scan {
        std::optional<size_t> due;
        std::optional<int64_t> earliest; // the earliest due time after now
    };
    Scan scan(int64_t nowNs, const Present& present) const;

    struct State {
        int failures = 0;
        int64_t dueNs = 0;
        bool anyway = true; // tried even without its server socket
        bool startedWithoutOutput = false;
        bool noAnswer = false;
        bool trying = false;
    };
    std::vector<Candidate> candidates_;
    std::vector<State> states_;
};

} // namespace sound
