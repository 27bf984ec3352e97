/*
 * Builds the ordered candidate list and keeps, for each candidate, the state that decides which
 * one is tried next and when. scan walks the candidates in order for the first one that is not in
 * a trial, is allowed (anyway set or its socket present) and is due. The sound thread marks a
 * trial with trying and reports its end with tried or abandoned. lookAgain and lookAgainFor make
 * candidates due at once.
 */
#include "sound/driver_choice.h"

#include <algorithm>
#include <string_view>

namespace sound {

namespace {

constexpr std::string_view kPipeWire = "pipewire";
constexpr std::string_view kPulseAudio = "pulseaudio";
// SDL's drivers that it uses only when asked by name: a file and silence.
constexpr std::string_view kOnDemandOnly[] = {"disk", "dummy"};

bool onDemandOnly(std::string_view driver)
{
    return std::find(std::begin(kOnDemandOnly), std::end(kOnDemandOnly), driver) != std::end(kOnDemandOnly);
}

std::string socketOf(std::string_view driver, const ServerSockets& sockets)
{
    if (driver == kPipeWire)
        return sockets.pipeWire;
    if (driver == kPulseAudio)
        return sockets.pulseAudio;
    return {};
}

int64_t ns(std::chrono::nanoseconds span)
{
    return span.count();
}

} // namespace

std::vector<Candidate> candidates(const std::string& userDriver, const std::vector<std::string>& sdlDrivers,
                                  const ServerSockets& sockets)
{
    if (!userDriver.empty())
        return {{std::string(), userDriver, false, !onDemandOnly(userDriver), socketOf(userDriver, sockets)}};
    std::vector<Candidate> list;
    const std::string pipeWire(kPipeWire);
    // PipeWire goes first and is the only candidate marked as needing outputs; the loop below
    // skips it so it is not listed twice.
    if (std::find(sdlDrivers.begin(), sdlDrivers.end(), pipeWire) != sdlDrivers.end())
        list.push_back({pipeWire, pipeWire, true, true, sockets.pipeWire});
    for (const std::string& driver : sdlDrivers)
        if (driver != kPipeWire && !onDemandOnly(driver))
            list.push_back({driver, driver, false, true, socketOf(driver, sockets)});
    return list;
}

DriverChoice::DriverChoice(std::vector<Candidate> candidates)
    : candidates_(std::move(candidates)), states_(candidates_.size())
{
}

DriverChoice::Scan DriverChoice::scan(int64_t nowNs, const Present& present) const
{
    Scan found;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const State& s = states_[i];
        if (!s.trying && (s.anyway || present(candidates_[i]))) {
            if (s.dueNs <= nowNs) {
                found.due = i;
                return found;
            }
            // A candidate not due yet still has its due time kept if it is the earliest, so
            // nextDueNs can say when to look again.
            found.earliest = std::min(found.earliest.value_or(s.dueNs), s.dueNs);
        }
        // A driver that starts is the one while it fails to open.
        if (s.startedWithoutOutput && !candidates_[i].needOutputs)
            break;
    }
    return found;
}

std::optional<size_t> DriverChoice::next(int64_t nowNs, const Present& present) const
{
    return scan(nowNs, present).due;
}

std::optional<int64_t> DriverChoice::nextDueNs(int64_t nowNs, const Present& present) const
{
    const Scan found = scan(nowNs, present);
    return found.due ? std::optional<int64_t>(nowNs) : found.earliest;
}

void DriverChoice::trying(size_t index)
{
    states_.at(index).trying = true;
}

void DriverChoice::abandoned(size_t index)
{
    states_.at(index).trying = false;
}

void DriverChoice::tried(size_t index, Result result, int64_t nowNs)
{
    State& s = states_.at(index);
    s.trying = false;
    s.anyway = false;
    s.startedWithoutOutput = result == Result::StartedWithoutOutput;
    s.noAnswer = result == Result::NoAnswer;
    if (result == Result::Opened) {
        s.failures = 0;
        s.dueNs = nowNs;
        return;
    }
    ++s.failures;
    // Failures 1 to 5 give waits of 4, 8, 16, 32 and 60 seconds: 4 s shifted left by 4 is 64 s,
    // and the cap is 60 s.
    const int doublings = std::min(s.failures - 1, 16); // far past the longest wait, never overflowing
    const int64_t wait = std::min(ns(kFirstRetry) << doublings, ns(kLongestRetry));
    s.dueNs = nowNs + wait;
}

void DriverChoice::lookAgain()
{
    for (State& s : states_) {
        s.dueNs = 0;
        s.anyway = true;
    }
}

void DriverChoice::lookAgainFor(const std::string& socket)
{
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (candidates_[i].socket == socket) {
            states_[i].dueNs = 0;
            states_[i].anyway = true;
            // lookAgainFor clears noAnswer as well, so the new server's drivers are tried in order
            // again rather than beside the later ones.
            states_[i].noAnswer = false; // a new server: nothing is known of it
        }
    }
}

} // namespace sound
