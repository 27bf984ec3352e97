// Sound always comes back, and the GUI thread never waits for it: real sound
// servers that hang, stop for a while, are replaced or are missing, and a
// driver's trial that is killed. Skipped where the servers are not installed.
#include "servers/sound_servers.h"
#include "sound/driver_choice.h"
#include "sound/driver_probe.h"
#include "support/trial_children.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace servertests;

// Records the sink while `click` plays for `ms`; the clicks heard.
int clicksHeard(const SoundServer& server, SdlOutput& output, const sound::Sound& click, const QString& raw, int ms)
{
    auto parec = server.record(raw);
    playFor(output, click, ms);
    parec->terminate();
    parec->waitForFinished();
    return listen(raw).clicks;
}

// PipeWire with its PulseAudio emulation but without a session manager:
// SDL's PipeWire and PulseAudio drivers (and ALSA through its PulseAudio
// plug-in) wait for ever in their open. Each such driver is said once, and
// tried again later, not struck off: once a real PulseAudio takes the
// emulation's place, while PipeWire still hangs, its clicks are heard.
TEST_F(SoundServers, ADriverThatDidNotAnswerIsTriedAgainSoARealServerThatComesIsHeard)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PipeWireWithoutSessionManager));
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(240));
    const sound::Sound click = clickSound();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SdlOutput output(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    output.start();
    // Every driver is given up after its answer time, one after the other.
    EXPECT_TRUE(waitUntil([&] { return !output.looking(); }, 120000));
    EXPECT_FALSE(output.isOpen());
    output.setNeeded(true); // START: every driver is tried again
    ASSERT_TRUE(server.replacePulseEmulation());
    QElapsedTimer answered;
    answered.start();
    EXPECT_TRUE(waitUntil([&] { return !output.resting(); })) << "the real server was never used";
    const qint64 backMs = answered.elapsed();
    std::printf("the output ran %lld ms after a real PulseAudio answered\n", static_cast<long long>(backMs));
    EXPECT_EQ(output.driver(), "pulseaudio");
    EXPECT_LE(backMs, kBackWithinMs);
    const int heard = clicksHeard(server, output, click, work.filePath("real.raw"), 1500);
    output.stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(heard, 5) << said;
    EXPECT_EQ(linesWith(said, "sound driver pipewire did not answer within"), 1) << said;
    EXPECT_EQ(linesWith(said, "sound driver pulseaudio did not answer within"), 1) << said;
}

// PulseAudio stopped just as START wakes the resting output, and going on a
// few seconds later (longer than a driver's answer time): the output is not
// given up, and its clicks are heard in that test or, at the latest, the
// next one.
TEST_F(SoundServers, APulseAudioStoppedAtStartIsHeardOnceItGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PulseAudio));
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(180));
    constexpr auto kStopped = sound::DriverProbe::kAnswerTime + std::chrono::seconds(1);
    const sound::Sound click = clickSound();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SdlOutput output(testsupport::mainProcess());
    ASSERT_TRUE(opens(output));
    ASSERT_TRUE(waitUntil([&] { return output.resting(); })) << "the output did not rest before the test";

    server.hang();
    QElapsedTimer call;
    call.start();
    output.setNeeded(true); // START
    const qint64 startMs = call.elapsed();
    std::this_thread::sleep_for(kStopped);
    server.goOn();
    int heard = clicksHeard(server, output, click, work.filePath("same.raw"), 3000);
    std::printf("START took %lld ms; %d clicks in the same test\n", static_cast<long long>(startMs), heard);
    if (heard < 5) {
        output.setNeeded(false); // the next test
        output.setNeeded(true);
        heard = clicksHeard(server, output, click, work.filePath("next.raw"), 3000);
        std::printf("%d clicks in the next test\n", heard);
    }
    EXPECT_GE(heard, 5) << "no sound after the server went on";
    EXPECT_EQ(output.driver(), "pulseaudio");
}

// A trial that is killed (as the kernel's out-of-memory killer would) is a
// failed trial, said as such, not a driver that never answers: at the next
// START, before its back-off is over, its driver is tried again and heard.
// (The user's choice of driver, so no other driver's trial comes between.)
TEST_F(SoundServers, AKilledTrialIsTriedAgainAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PulseAudio));
    if (IsSkipped())
        return;
    ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
    Watchdog watchdog(std::chrono::seconds(180));
    const sound::Sound click = clickSound();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Stopped, the server holds the trial until it is killed.
    server.hang();
    SdlOutput output(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    output.start();
    std::vector<pid_t> trials;
    ASSERT_TRUE(waitUntil([&] { return !(trials = testsupport::trialsOf(::getpid())).empty(); }));
    const pid_t trial = trials.front();
    ::kill(trial, SIGKILL);
    QElapsedTimer killed;
    killed.start();
    ASSERT_TRUE(waitUntil([&] { return !output.looking(); }));
    server.goOn();
    ASSERT_FALSE(output.isOpen());
    ASSERT_LT(killed.elapsed(), std::chrono::milliseconds(sound::DriverChoice::kFirstRetry).count())
        << "the machine was too slow to START before the back-off was over";

    output.setNeeded(true); // the next START
    QElapsedTimer start;
    start.start();
    EXPECT_TRUE(waitUntil([&] { return !output.resting(); })) << "the killed trial's driver was not tried again";
    std::printf("the output ran %lld ms after START\n", static_cast<long long>(start.elapsed()));
    EXPECT_LE(start.elapsed(), kBackWithinMs);
    const int heard = clicksHeard(server, output, click, work.filePath("next.raw"), 1500);
    output.stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(heard, 5) << said;
    EXPECT_EQ(linesWith(said, "Velvane: the trial of the sound driver pulseaudio ended without an answer;"), 1) << said;
    EXPECT_EQ(linesWith(said, "pulseaudio did not answer within"), 0) << said;
}

// ALSA reaching PulseAudio through its plug-in: the server stalls, the
// stream underruns, and ALSA's library has its say ("underrun occurred")
// unless the program keeps its lines off the terminal, as it does for good.
TEST_F(SoundServers, NoAlsaLineReachesTheTerminal)
{
    ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PulseAudio));
    if (IsSkipped())
        return;
    Watchdog watchdog(std::chrono::seconds(120));
    ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    const sound::Sound click = clickSound();
    SdlOutput output(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    const bool opened = opens(output);
    if (opened) {
        output.setNeeded(true);
        EXPECT_TRUE(waitUntil([&] { return !output.resting(); }));
        for (int stall = 0; stall < 3; ++stall) {
            playFor(output, click, 500);
            server.stall(std::chrono::milliseconds(300));
        }
        playFor(output, click, 500);
    }
    output.stop();
    const std::string said = testing::internal::GetCapturedStderr();
    if (!opened)
        GTEST_SKIP() << "ALSA does not reach PulseAudio here (its plug-in is not installed): " << said;
    EXPECT_EQ(linesWith(said, "ALSA lib"), 0) << said;
}

// The GUI thread's calls into the output from the start of the program,
// through START, to the count-in and a test's clicks: none of them waits for
// a driver, with no server at all or with one that hangs. (A call that took
// longer only because the machine stalled would be as long as a stall: tens
// of milliseconds now and then; a wait for a driver takes hundreds.)
class GuiThread : public SoundServers, public testing::WithParamInterface<bool> {};

TEST_P(GuiThread, NeverWaitsOnTheSoundOutput)
{
    const bool hungServer = GetParam();
    if (hungServer) {
        ASSERT_NO_FATAL_FAILURE(serve(SoundServer::Kind::PipeWireWithoutSessionManager));
        if (IsSkipped())
            return;
    }
    Watchdog watchdog(std::chrono::seconds(120));
    constexpr qint64 kLongestCallNs = 20'000'000;
    constexpr int kPassMs = 10;       // the test clock's pass
    constexpr int kPrestartMs = 2000; // START to the count-in
    constexpr int kCountInMs = 1500;
    const sound::Sound click = clickSound();
    SdlOutput output(testsupport::mainProcess());
    int64_t longest = 0;
    auto timed = [&longest](auto&& call) {
        const int64_t before = platform::monotonicNanoseconds();
        call();
        longest = std::max(longest, platform::monotonicNanoseconds() - before);
    };
    testing::internal::CaptureStderr();
    timed([&] { output.start(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a user finds START
    timed([&] { output.setNeeded(true); });
    for (int ms = 0; ms < kPrestartMs + kCountInMs; ms += kPassMs) {
        if (ms >= kPrestartMs && (ms - kPrestartMs) % 500 == 0)
            timed([&] { output.play(click); });
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassMs));
    }
    timed([&] { output.setNeeded(false); }); // STOP
    output.stop();
    testing::internal::GetCapturedStderr();
    std::printf("the longest call took %.3f ms\n", double(longest) / 1e6);
    EXPECT_LE(longest, kLongestCallNs);
}

INSTANTIATE_TEST_SUITE_P(With, GuiThread, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AHungServer" : "NoServer"; });

// While no server answers, a test looks for one rarely: at START every
// driver is tried, and during the test only those whose back-off is over
// (driver_choice.h), never a driver whose server socket is missing. The
// trials are counted as they run; their CPU is the benchmark's to measure.
TEST_F(SoundServers, WhileNoServerAnswersATestLooksForOneRarely)
{
    Watchdog watchdog(std::chrono::seconds(120));
    constexpr int kTestMs = 12000;
    // START's trials (all drivers, up to the first that starts) and one
    // every few seconds after the back-off; trying every driver every
    // second, as a design that looks without a back-off would, comes to
    // tens.
    constexpr size_t kTrialsAtMost = 8;
    SdlOutput output(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    ASSERT_FALSE(opens(output));
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    output.setNeeded(true); // START
    std::set<pid_t> seen;
    QElapsedTimer test;
    test.start();
    while (test.elapsed() < kTestMs) {
        for (const pid_t pid : testsupport::trialsOf(::getpid()))
            seen.insert(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    output.setNeeded(false);
    output.stop();
    testing::internal::GetCapturedStderr();
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime)
        - seconds(before.ru_stime);
    std::printf("%zu trials in a %d s test with no server, %.1f ms of CPU (%.2f %% of a core)\n", seen.size(),
                kTestMs / 1000, cpu * 1000, cpu * 100 / (kTestMs / 1000.0));
    EXPECT_GE(seen.size(), 1u) << "START did not look for a server";
    EXPECT_LE(seen.size(), kTrialsAtMost);
}

} // namespace
