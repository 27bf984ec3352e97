// Which sound driver is tried next, and when one that failed is tried
// again: the order, the back-off, START, a server that appears, and a
// driver that starts but cannot open keeping the later ones out.
#include "sound/driver_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using sound::Candidate;
using sound::DriverChoice;
using Result = DriverChoice::Result;

// Every time here is an int64 count of nanoseconds.
constexpr int64_t kSecond = 1'000'000'000;
const sound::ServerSockets kSockets{"/run/user/1/pipewire-0", "/run/user/1/pulse/native"};
// disk and dummy are only used when asked for by name; the default list leaves them out.
const std::vector<std::string> kSdlOrder{"pulseaudio", "alsa", "sndio", "pipewire", "disk", "dummy"};

std::vector<std::string> names(const std::vector<Candidate>& list)
{
    std::vector<std::string> out;
    for (const Candidate& c : list)
        out.push_back(c.name);
    return out;
}

// With no driver asked for, pipewire comes first and the rest follow SDL's order without pipewire,
// disk or dummy. Only pipewire needs outputs, and each candidate has its server socket or none.
TEST(DriverCandidates, PipeWireFirstThenSdlsOrderWithoutTheDriversOnlyAskedForByName)
{
    const std::vector<Candidate> list = sound::candidates("", kSdlOrder, kSockets);
    EXPECT_EQ(names(list), (std::vector<std::string>{"pipewire", "pulseaudio", "alsa", "sndio"}));
    EXPECT_TRUE(list[0].needOutputs) << "a PipeWire server that serves only video is passed over";
    EXPECT_FALSE(list[1].needOutputs);
    EXPECT_EQ(list[0].socket, kSockets.pipeWire);
    EXPECT_EQ(list[1].socket, kSockets.pulseAudio);
    EXPECT_EQ(list[2].socket, "");
    for (const Candidate& c : list)
        EXPECT_TRUE(c.needsTrial) << c.name;
}

// A driver asked for by name is the only candidate, with an empty driver field. Only the server
// drivers keep a socket, and disk and dummy need no trial.
TEST(DriverCandidates, TheUsersDriverAloneAndOnlyAServerDriverTriedFirst)
{
    struct Case {
        const char* user;
        bool needsTrial;
        const char* socket;
    };
    const Case cases[] = {{"pulseaudio", true, "/run/user/1/pulse/native"}, {"alsa", true, ""},
                          {"disk", false, ""}, {"dummy", false, ""}};
    for (const Case& c : cases) {
        const std::vector<Candidate> list = sound::candidates(c.user, kSdlOrder, kSockets);
        ASSERT_EQ(list.size(), 1u) << c.user;
        EXPECT_EQ(list[0].name, c.user);
        EXPECT_EQ(list[0].driver, "") << "SDL reads SDL_AUDIODRIVER itself";
        EXPECT_EQ(list[0].needsTrial, c.needsTrial) << c.user;
        EXPECT_EQ(list[0].socket, c.socket) << c.user;
    }
}

// A choice over pipewire, pulseaudio, alsa with the sockets of `present`.
struct Choice {
    // The SDL order is given as pulseaudio, alsa, pipewire; the candidates come out as pipewire,
    // pulseaudio, alsa.
    DriverChoice choice{sound::candidates("", {"pulseaudio", "alsa", "pipewire"}, kSockets)};
    std::set<std::string> present{kSockets.pipeWire, kSockets.pulseAudio};

    DriverChoice::Present there() const
    {
        // A candidate without a socket always counts as present. The lambda captures this, so
        // changes to present made later in a test are seen.
        return [this](const Candidate& c) { return c.socket.empty() || present.count(c.socket) > 0; };
    }
    std::string next(int64_t now) const
    {
        const std::optional<size_t> i = choice.next(now, there());
        return i ? choice.candidates()[*i].name : std::string("-");
    }
    size_t index(const std::string& name) const
    {
        for (size_t i = 0; i < choice.candidates().size(); ++i)
            if (choice.candidates()[i].name == name)
                return i;
        // An unknown name gives size_t(-1), which no candidate index can equal.
        return size_t(-1);
    }
    void tried(const std::string& name, Result result, int64_t now) { choice.tried(index(name), result, now); }
};

// Back-off is timed from each failure. pipewire failed at 0, so it is due again at kFirstRetry,
// while alsa, which failed at 1 s, is not due yet.
TEST(DriverChoice, EveryDriverInOrderAtFirstThenEachAfterItsBackOff)
{
    Choice c;
    EXPECT_EQ(c.next(0), "pipewire");
    c.tried("pipewire", Result::Failed, 0);
    EXPECT_EQ(c.next(0), "pulseaudio");
    c.tried("pulseaudio", Result::NoAnswer, 0);
    EXPECT_EQ(c.next(0), "alsa");
    c.tried("alsa", Result::Failed, 1 * kSecond);
    EXPECT_EQ(c.next(1 * kSecond), "-");
    // The first wait, then twice as long each time, up to the longest.
    const int64_t first = std::chrono::nanoseconds(DriverChoice::kFirstRetry).count();
    const int64_t longest = std::chrono::nanoseconds(DriverChoice::kLongestRetry).count();
    EXPECT_EQ(c.choice.nextDueNs(kSecond, c.there()), first);
    EXPECT_EQ(c.next(first - 1), "-");
    EXPECT_EQ(c.next(first), "pipewire");
    int64_t now = first;
    int64_t wait = first;
    // Failures 2 to 9 double the wait each time, capped at kLongestRetry. The final check requires
    // eight doublings of the first wait to reach the cap.
    for (int failures = 2; failures < 10; ++failures) {
        c.tried("pipewire", Result::Failed, now);
        wait = std::min(wait * 2, longest);
        EXPECT_NE(c.next(now + wait - 1), "pipewire") << failures;
        now += wait;
        EXPECT_EQ(c.next(now), "pipewire") << failures;
    }
    EXPECT_EQ(wait, longest);
    // An open makes a later failure start from the first wait again.
    c.tried("pipewire", Result::Opened, now);
    c.tried("pipewire", Result::Failed, now);
    // Opened resets the back-off, so the next failure waits only kFirstRetry. Until then
    // pulseaudio, whose NoAnswer at 0 is long past, comes first.
    EXPECT_EQ(c.next(now + first - 1), "pulseaudio");
    EXPECT_EQ(c.next(now + first), "pipewire");
}

// lookAgainFor makes only the drivers using that socket due at once. lookAgain makes every driver
// due.
TEST(DriverChoice, StartLooksAgainAtEveryDriverAndAServerThatAppearsAtItsOwn)
{
    Choice c;
    for (const char* name : {"pipewire", "pulseaudio", "alsa"})
        c.tried(name, Result::Failed, 0);
    EXPECT_EQ(c.next(kSecond), "-");
    c.choice.lookAgainFor(kSockets.pulseAudio);
    EXPECT_EQ(c.next(kSecond), "pulseaudio");
    c.tried("pulseaudio", Result::Failed, kSecond);
    EXPECT_EQ(c.next(kSecond), "-");
    c.choice.lookAgain();
    EXPECT_EQ(c.next(kSecond), "pipewire");
}

// With no socket present, the first look still tries every driver. After that, a socket driver
// waits for its socket, while alsa waits only for its back-off.
TEST(DriverChoice, ADriverWhoseServerSocketIsMissingIsTriedOnlyAtStartOrWhenItAppears)
{
    Choice c;
    c.present.clear();
    EXPECT_EQ(c.next(0), "pipewire") << "the first look tries every driver";
    for (const char* name : {"pipewire", "pulseaudio", "alsa"})
        c.tried(name, Result::Failed, 0);
    const int64_t later = std::chrono::nanoseconds(DriverChoice::kLongestRetry).count();
    EXPECT_EQ(c.next(later), "alsa") << "a driver without a socket is tried after its back-off";
    c.tried("alsa", Result::Failed, later);
    const int64_t first = std::chrono::nanoseconds(DriverChoice::kFirstRetry).count();
    // alsa's second failure doubles its wait to 2 × kFirstRetry after later. The socket drivers
    // stay out without their sockets, so alsa's time is the only one due.
    EXPECT_EQ(c.choice.nextDueNs(later, c.there()), later + 2 * first) << "nothing to wake for but alsa";
    c.present.insert(kSockets.pulseAudio);
    EXPECT_EQ(c.next(later), "pulseaudio") << "its back-off is over and its socket is there";
    c.choice.lookAgain();
    c.present.clear();
    EXPECT_EQ(c.next(later), "pipewire") << "START tries every driver";
}

// StartedWithoutOutput on pipewire lets pulseaudio be tried, because pipewire needs outputs. The
// same result on pulseaudio keeps alsa out until the first back-off passes.
TEST(DriverChoice, ADriverThatStartsWithoutAnOutputKeepsTheLaterOnesOut)
{
    Choice c;
    c.tried("pipewire", Result::StartedWithoutOutput, 0);
    EXPECT_EQ(c.next(0), "pulseaudio") << "PipeWire needs an output to count";
    c.tried("pulseaudio", Result::StartedWithoutOutput, 0);
    EXPECT_EQ(c.next(0), "-") << "ALSA would reach the same server";
    const int64_t first = std::chrono::nanoseconds(DriverChoice::kFirstRetry).count();
    EXPECT_EQ(c.choice.nextDueNs(0, c.there()), first);
    EXPECT_EQ(c.next(first), "pipewire");
    c.tried("pipewire", Result::Failed, first);
    EXPECT_EQ(c.next(first), "pulseaudio");
    c.tried("pulseaudio", Result::NoAnswer, first);
    EXPECT_EQ(c.next(first), "alsa") << "a driver that did not answer keeps none out";
}

// trying() hides a driver while it is being tried, and abandoned() releases it without recording a
// result. NoAnswer sets didNotAnswer, which only lookAgainFor its socket clears.
TEST(DriverChoice, ADriverBeingTriedIsLeftOutAndOneThatDidNotAnswerIsMarked)
{
    Choice c;
    c.choice.trying(c.index("pipewire"));
    EXPECT_EQ(c.next(0), "pulseaudio");
    c.choice.abandoned(c.index("pipewire"));
    EXPECT_EQ(c.next(0), "pipewire");
    EXPECT_FALSE(c.choice.didNotAnswer(c.index("pipewire")));
    c.tried("pipewire", Result::NoAnswer, 0);
    EXPECT_TRUE(c.choice.didNotAnswer(c.index("pipewire")));
    c.choice.lookAgain();
    EXPECT_TRUE(c.choice.didNotAnswer(c.index("pipewire"))) << "START alone tells nothing new of its server";
    c.choice.lookAgainFor(kSockets.pipeWire);
    EXPECT_FALSE(c.choice.didNotAnswer(c.index("pipewire"))) << "a new server: nothing is known of it";
}

} // namespace
