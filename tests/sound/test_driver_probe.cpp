// A driver's trial: its protocol, the child process that runs it (this test
// program, as the program is), a driver that hangs, a child that is killed
// or whose parent is gone, the program's entry that answers trials, and the
// watch for a sound server's socket.
#include "sound/driver_probe.h"
#include "platform/ticks.h"
#include "sound/audio_thread.h"
#include "sound/probe_mode.h"
#include "sound/probe_protocol.h"
#include "sound/sdl_output.h"
#include "sound/server_watch.h"
#include "support/main_process.h"
#include "support/scoped_env.h"
#include "support/trial_children.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using sound::DriverProbe;
using sound::probe::Report;
using sound::probe::Request;
using testsupport::ScopedEnv;

TEST(ProbeProtocol, RequestsAndReportsComeBackAsTheyWereSent)
{
    const Request requests[] = {{1234, true, "pipewire"}, {7, false, ""}, {99999, false, "a\tb\nc"}};
    for (const Request& r : requests) {
        const std::optional<Request> back = sound::probe::decodeRequest(sound::probe::encode(r));
        ASSERT_TRUE(back.has_value()) << r.driver;
        EXPECT_EQ(back->parent, r.parent);
        EXPECT_EQ(back->needOutputs, r.needOutputs);
        EXPECT_EQ(back->driver, r.driver == "a\tb\nc" ? "a b c" : r.driver) << "a line stays one line";
    }
    const Report reports[] = {{true, true, "pulseaudio", ""}, {true, false, "alsa", "no device\tat all"},
                              {false, false, "", ""}};
    for (const Report& r : reports) {
        const std::string line = sound::probe::encode(r);
        ASSERT_EQ(line.back(), '\n');
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        const std::optional<Report> back = sound::probe::decodeReport(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back.has_value()) << line;
        EXPECT_EQ(back->started, r.started);
        EXPECT_EQ(back->opened, r.opened);
        EXPECT_EQ(back->driver, r.driver);
        EXPECT_EQ(back->error, r.error == "no device\tat all" ? "no device at all" : r.error);
    }
    for (const char* garbage : {"", "12", "12\t2\tx", "0\t1\tx", "-5\t1\tx", "x\t1\tpulse", "12 \t1\tpulse"})
        EXPECT_FALSE(sound::probe::decodeRequest(garbage).has_value()) << garbage;
    for (const char* garbage : {"", "1\t1", "2\t1\tx\ty", "1\tz\tx\ty"})
        EXPECT_FALSE(sound::probe::decodeReport(garbage).has_value()) << garbage;
}

// Runs a trial of `driver` for this process to its end, with the environment
// as it is now.
DriverProbe::State tryDriver(const std::string& driver, Report* report = nullptr, pid_t parent = ::getpid(),
                             bool killIt = false)
{
    std::string error;
    auto probe = DriverProbe::start({parent, false, driver}, sound::OutputSettings::fromEnvironment().environment,
                                    platform::monotonicNanoseconds(), error);
    EXPECT_NE(probe, nullptr) << error;
    if (!probe)
        return DriverProbe::State::Died;
    if (killIt) {
        // Once it runs its driver's open, as the kernel's out-of-memory
        // killer would find it.
        while (!testsupport::hasLoaded(probe->pid(), "libSDL2"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(probe->pid(), SIGKILL);
    }
    const pid_t child = probe->pid();
    while (probe->update(platform::monotonicNanoseconds()) == DriverProbe::State::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(testsupport::running(child)) << "the trial's child is left";
    if (report)
        *report = probe->report();
    return probe->state();
}

TEST(DriverProbe, ADriverThatOpensOrFailsAnswers)
{
    Report report;
    EXPECT_EQ(tryDriver("dummy", &report), DriverProbe::State::Answered);
    EXPECT_TRUE(report.started);
    EXPECT_TRUE(report.opened);
    EXPECT_EQ(report.driver, "dummy");
    EXPECT_EQ(tryDriver("nosuchdriver", &report), DriverProbe::State::Answered);
    EXPECT_FALSE(report.started);
    EXPECT_FALSE(report.opened);
    EXPECT_FALSE(report.error.empty());
}

// SDL's disk driver opens its file for writing: on a FIFO that nobody reads,
// that open waits for ever, as a driver does on a server that hangs.
struct HangingDisk {
    QTemporaryDir dir;
    QString fifo = dir.filePath(QStringLiteral("nobody-reads"));
    bool made = ::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0;
    ScopedEnv file{"SDL_DISKAUDIOFILE", fifo.toLocal8Bit().constData()};
};

TEST(DriverProbe, ADriverThatDoesNotAnswerInTimeIsKilled)
{
    HangingDisk disk;
    ASSERT_TRUE(disk.made);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(tryDriver("disk"), DriverProbe::State::NoAnswer);
    EXPECT_GE(std::chrono::steady_clock::now() - began, DriverProbe::kAnswerTime);
}

TEST(DriverProbe, AChildThatIsKilledIsAFailedTrialAtOnce)
{
    HangingDisk disk;
    ASSERT_TRUE(disk.made);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(tryDriver("disk", nullptr, ::getpid(), true), DriverProbe::State::Died);
    EXPECT_LT(std::chrono::steady_clock::now() - began, DriverProbe::kAnswerTime) << "taken for a driver that hangs";
}

// A trial whose program is gone before it could ask to end with it (its
// parent is not the one that asked) ends at once, without trying anything.
TEST(DriverProbe, ATrialWhoseProgramIsGoneEndsAtOnce)
{
    HangingDisk disk;
    ASSERT_TRUE(disk.made);
    const pid_t notTheParent = ::getppid();
    EXPECT_EQ(tryDriver("disk", nullptr, notTheParent), DriverProbe::State::Died);
}

TEST(MainProcessDeathTest, EnteringItAgainOrLateIsAFaultOfTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(sound::enterMainProcess(), "must come first in main");
}

// Where no thread can be made (a process limit, or a full pids cgroup), the
// output says so in one line and the program goes on without sound: plays,
// START (which tries again) and the stop are harmless. Run as a normal user,
// whose processes the limit counts: root's are not.
constexpr uid_t kNobody = 65534;

void playWithoutThreads()
{
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        std::_Exit(2);
    const rlimit none{1, 1};
    ::setrlimit(RLIMIT_NPROC, &none);
    const sound::Sound click(QStringLiteral("click"), std::vector<int16_t>(10, 1000), 44100);
    sound::SdlOutput output(testsupport::mainProcess());
    output.start();
    output.play(click);
    output.setNeeded(true);
    output.play(click);
    output.stop();
    std::_Exit(output.isOpen() ? 1 : 0);
}

TEST(SoundThreadDeathTest, NoThreadUnderAProcessLimitIsOneLineAndNoSound)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become a normal user";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(playWithoutThreads(), testing::ExitedWithCode(0),
                "Velvane: no sound: the sound thread cannot be made: Resource temporarily unavailable");
}

TEST(ServerWatch, TellsWhenASocketOrItsFolderIsMade)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const std::string pipeWire = runtime.filePath(QStringLiteral("pipewire-0")).toStdString();
    const std::string pulse = runtime.filePath(QStringLiteral("pulse/native")).toStdString();
    sound::ServerWatch watch({pipeWire, pulse, ""});
    ASSERT_GE(watch.fd(), 0);
    auto make = [](const std::string& path) { QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly); };
    EXPECT_TRUE(watch.appeared().empty());
    make(runtime.filePath(QStringLiteral("bus")).toStdString());
    EXPECT_TRUE(watch.appeared().empty()) << "another program's socket";
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("pulse")));
    EXPECT_EQ(watch.appeared(), std::vector<std::string>{pulse}) << "PulseAudio makes its folder first";
    make(pulse);
    EXPECT_EQ(watch.appeared(), std::vector<std::string>{pulse});
    make(pipeWire);
    EXPECT_EQ(watch.appeared(), std::vector<std::string>{pipeWire});
    // A folder that goes and comes again is watched again.
    ASSERT_TRUE(QDir(runtime.filePath(QStringLiteral("pulse"))).removeRecursively());
    EXPECT_TRUE(watch.appeared().empty());
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("pulse")));
    EXPECT_EQ(watch.appeared(), std::vector<std::string>{pulse});
    make(pulse);
    EXPECT_EQ(watch.appeared(), std::vector<std::string>{pulse});
}

} // namespace
