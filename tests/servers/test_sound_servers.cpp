// The sound output against real sound servers in folders of the test's own:
// the driver it chooses, sound that comes back with a server that starts
// late or is killed and restarted during a test, the latency after a server
// that stalls, and a rest while a server hangs. Skipped where the servers
// are not installed (tools/setup.sh installs them).
#include "servers/sound_servers.h"
#include "sound/driver_choice.h"

#include <QTemporaryDir>

#include <array>
#include <cmath>

namespace {

using namespace servertests;

TEST_F(SoundServers, SdlsPipeWireDriverIsChosenWhenAPipeWireServerWithAnOutputAnswers)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PipeWire));
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(60));
    SdlOutput output(testsupport::mainProcess());
    ASSERT_TRUE(opens(output));
    EXPECT_EQ(output.driver(), "pipewire");
    EXPECT_EQ(output.bufferFrames(), sound::sdl::bufferFramesFor("pipewire"));
}

TEST_F(SoundServers, SoundComesBackWithAServerThatStartsLateOrIsRestartedDuringATest)
{
    needs(SoundServer::Kind::PulseAudio);
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(240));
    const sound::Sound click = clickSound();
    // Played while there is no output: must never be heard, later or at all.
    const sound::Sound stale(QStringLiteral("stale"), std::vector<int16_t>(4410, 30000), 44100);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());

    // No server when the program starts.
    SdlOutput output(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(opens(output));
    ASSERT_TRUE(server.start(SoundServer::Kind::PulseAudio));
    output.setNeeded(true); // START
    EXPECT_TRUE(waitUntil([&] { return !output.resting(); })) << "START did not find the server that came";
    EXPECT_EQ(output.driver(), "pulseaudio");
    {
        auto parec = server.record(work.filePath("before.raw"));
        playFor(output, click, 1500);
        parec->terminate();
        parec->waitForFinished();
    }
    const Heard before = listen(work.filePath("before.raw"));
    EXPECT_GE(before.clicks, 5) << "no sound from the server started after the program (loudest " << before.loudest
                                << ", " << QFileInfo(work.filePath("before.raw")).size() << " bytes)";

    // Killed in mid-test, and back after more than the first retry's wait:
    // its driver is then in a longer back-off, but tried at once when its
    // server's socket appears again.
    server.stop();
    playFor(output, stale, int(std::chrono::milliseconds(sound::DriverChoice::kFirstRetry).count()) + 1000);
    EXPECT_FALSE(output.isOpen()) << "the lost server was not noticed";
    ASSERT_TRUE(server.start(SoundServer::Kind::PulseAudio));
    QElapsedTimer answered;
    answered.start();
    EXPECT_TRUE(waitUntil([&] { return output.isOpen(); }));
    std::printf("the output was open %lld ms after the restarted server answered\n",
                static_cast<long long>(answered.elapsed()));
    EXPECT_LE(answered.elapsed(), kBackWithinMs);
    const Heard after = heardOnceBack(server, output, click, work.filePath("after.raw"), "the server restarted");
    output.stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(after.clicks, 5) << "no sound after the server came back";
    EXPECT_LT(after.loudest, 20000) << "a sound asked for while the output was down was heard";
    // Said once at the start and once for the outage.
    EXPECT_EQ(linesWith(said, "no sound output"), 2) << said;
}

// The gaps between the clicks of the two parts of the stalled-server test,
// 1.94 s each: uneven, so that no shift of the latency but the true one puts
// more than 3 of a part's clicks on the onsets of either part (a kept backlog
// of the stall cannot pass for no change, nor one part for the other).
using Gaps = std::array<int, 14>;
constexpr Gaps kGapsBeforeMs{100, 160, 120, 180, 110, 150, 130, 190, 100, 170, 140, 120, 160, 110};
constexpr Gaps kGapsAfterMs{110, 180, 160, 100, 100, 170, 110, 120, 120, 150, 160, 130, 140, 190};

// Plays `sound` once and then after each of `gaps`, running the GUI thread's
// events between; returns the monotonic time of each play.
std::vector<int64_t> playUneven(SdlOutput& mixer, const sound::Sound& sound, const Gaps& gaps)
{
    std::vector<int64_t> plays;
    for (size_t i = 0; i <= gaps.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(gaps[i - 1]));
        plays.push_back(platform::monotonicNanoseconds());
        mixer.play(sound);
    }
    return plays;
}

// An onset less its play: the click's latency plus one constant, as the
// monitor's samples keep the time of the sink (which plays on through a
// stall once it runs again).
struct Latency {
    double ms = 0;
    int clicks = 0; // the plays heard at it
};

// An onset this near a play's place counts as that click heard.
constexpr double kOnsetMatchMs = 3;

// The latency at which the most of `plays` were heard.
Latency commonLatency(const std::vector<int64_t>& plays, const Heard& heard)
{
    auto ms = [](qsizetype onset) { return double(onset) * 1000.0 / 44100.0; };
    Latency best;
    for (const int64_t play : plays) {
        for (const qsizetype onset : heard.onsets) {
            const double latency = ms(onset) - double(play) / 1e6;
            int clicks = 0;
            for (const int64_t other : plays)
                clicks += std::any_of(heard.onsets.begin(), heard.onsets.end(), [&](qsizetype o) {
                    return std::abs(ms(o) - double(other) / 1e6 - latency) <= kOnsetMatchMs;
                });
            if (clicks > best.clicks)
                best = {latency, clicks};
        }
    }
    return best;
}

// A server that stops for a while (its machine not run, as a guest of a
// busy host is now and then) leaves each later sound as soon after its play
// as before: the output does not keep what the stall held up. Where the
// latency held the clicks are heard at one latency before and after; where
// it grew, every later click is late by the same amount. When the machine
// stalls a few tens of milliseconds (here every second or two, unseen by the
// plays' own times as often as not) the server now and then drops a click or
// sounds one late: a few such clicks are allowed, and a run with more is made
// again, a few times at most. A kept backlog or a replay shows in every run.
TEST_F(SoundServers, SoundsAreHeardAsSoonAfterTheirPlayOnceAStalledServerGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PulseAudio));
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(120));
    // Longer than any wait of the sound path on a loaded machine, and far
    // shorter than the stall, which a kept backlog would add.
    constexpr auto kStall = std::chrono::milliseconds(400);
    constexpr double kGrowthBoundMs = 100;
    // The clicks while the output settles again after the stall are left out.
    constexpr int kSettleMs = 200;
    constexpr int kMissedAtMost = 3; // of a part's 15 clicks
    constexpr int kRuns = 4;
    const sound::Sound click = clickSound();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SdlOutput mixer(testsupport::mainProcess());
    ASSERT_TRUE(opens(mixer));
    mixer.setNeeded(true); // START
    ASSERT_TRUE(waitUntil([&] { return !mixer.resting(); }));
    ASSERT_EQ(mixer.driver(), "pulseaudio");
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    std::vector<int64_t> before, after;
    Heard heard;
    Latency was, is;
    auto allHeard = [&](const std::vector<int64_t>& plays, const Latency& at) {
        return at.clicks >= int(plays.size()) - kMissedAtMost;
    };
    for (int run = 0; run < kRuns; ++run) {
        const QString raw = work.filePath(QStringLiteral("stall-%1.raw").arg(run));
        auto parec = server.record(raw);
        before = playUneven(mixer, click, kGapsBeforeMs);
        pause(kGapsBeforeMs[0]); // the last click may be in the server's hands
        server.stall(kStall);
        pause(kSettleMs);
        after = playUneven(mixer, click, kGapsAfterMs);
        pause(kSettleMs); // the last click reaches the recording
        parec->terminate();
        parec->waitForFinished();
        heard = listen(raw);
        was = commonLatency(before, heard);
        is = commonLatency(after, heard);
        if (allHeard(before, was) && allHeard(after, is))
            break;
        std::printf("run %d: %d and %d of %zu clicks heard at one latency before and after the stall\n", run + 1,
                    was.clicks, is.clicks, before.size());
    }
    mixer.stop();
    EXPECT_TRUE(allHeard(before, was)) << was.clicks << " of " << before.size() << " clicks heard before the stall";
    EXPECT_TRUE(allHeard(after, is)) << is.clicks << " of " << after.size() << " clicks heard at one latency after "
                                     << "the stall: lost, or held back past the recording's end";
    // A click the stall catches in play is heard in two pieces.
    EXPECT_LE(heard.clicks, int(before.size() + after.size()) + 1) << "a click came again";
    const double grown = is.ms - was.ms;
    std::printf("play to sound after a %lld ms stall of the server: %+.1f ms against before\n",
                static_cast<long long>(kStall.count()), grown);
    EXPECT_LT(std::abs(grown), kGrowthBoundMs) << "the latency changed by " << grown << " ms across the stall";
}

// A server that hangs under a running stream (stopped, answering nothing)
// as the output rests after a test: the rest's close waits on it on the
// sound thread alone, never on the GUI thread, which would freeze the window
// for as long as the server hangs, and once the server goes on again the
// next test's sounds are heard.
TEST_F(SoundServers, TheOutputRestsWithoutWaitingOnAHungServerAndSoundsAgainOnceItGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PulseAudio));
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(120));
    // The quit's wait for the sound thread and a loaded machine's slowness,
    // far shorter than the hang.
    constexpr qint64 kLongestCallMs = 10000;
    constexpr qint64 kHangMs = 30000;
    const sound::Sound click = clickSound();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SdlOutput mixer(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(opens(mixer));
    mixer.setNeeded(true); // START
    ASSERT_EQ(mixer.driver(), "pulseaudio");
    // A new server's sink takes a while to ask for its first samples.
    QElapsedTimer running;
    running.start();
    while (mixer.voicesStarted() == 0 && running.elapsed() < kOutputWaitMs)
        playFor(mixer, click, kPlayIntervalMs);
    ASSERT_GT(mixer.voicesStarted(), 0) << "the stream never ran";
    // A test ends and the next one starts: the stream runs with nothing in it
    // to sound, so the rest's checks find it silent at once.
    mixer.setNeeded(false);
    ASSERT_TRUE(waitUntil([&] { return mixer.resting(); })) << "the output did not rest after a test";
    mixer.setNeeded(true);
    ASSERT_TRUE(waitUntil([&] { return !mixer.resting(); }));

    server.hang();
    QElapsedTimer call;
    call.start();
    mixer.setNeeded(false); // the test ends
    const qint64 endMs = call.elapsed();
    QElapsedTimer hung;
    hung.start();
    EXPECT_TRUE(waitUntil([&] { return mixer.resting(); }, kHangMs)) << "the output did not rest while the server hung";
    std::printf("the output rested %lld ms into the hang; the end of the test took %lld ms\n",
                static_cast<long long>(hung.elapsed()), static_cast<long long>(endMs));
    EXPECT_LT(endMs, kLongestCallMs) << "the end of the test waited on the hung server";
    // The program ends while the server still hangs, and is started again.
    QElapsedTimer quit;
    quit.start();
    mixer.stop();
    std::printf("the quit took %lld ms\n", static_cast<long long>(quit.elapsed()));
    EXPECT_LT(quit.elapsed(), kLongestCallMs) << "the quit waited on the hung server";
    server.goOn();
    mixer.start(); // the sound thread may still be in the close: it starts once that is over

    mixer.setNeeded(true); // the next test's START
    const Heard after = heardOnceBack(server, mixer, click, work.filePath("after.raw"), "the server went on");
    mixer.stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(after.clicks, 5) << "no sound after the server went on\n" << said;
}

} // namespace
