// The built program with a sound server that never answers: it starts
// without sound and ends on a signal at once, a driver's trial under way
// included, and no trial outlives it, however it ends.
#include "sound/driver_probe.h"
#include "support/program_run.h"
#include "support/sound_server.h"
#include "support/trial_children.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace programrun;
using testsupport::SoundServer;

// A PipeWire server without a session manager: every sound driver that
// reaches it waits for ever in its open, and so does its trial.
class ProgramWithAHungSoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QStringList absent = SoundServer::missing(SoundServer::Kind::PipeWireWithoutSessionManager);
            !absent.isEmpty()) {
            GTEST_SKIP() << "not installed here: " << absent.join(' ').toStdString() << " (tools/setup.sh installs it)";
        }
        ASSERT_TRUE(server.start(SoundServer::Kind::PipeWireWithoutSessionManager));
        ASSERT_TRUE(home.isValid());
    }

    // Starts the program with its own choice of driver.
    void startProgram(int signal)
    {
        QProcessEnvironment extra = server.environment();
        extra.insert(QStringLiteral("SDL_AUDIODRIVER"), QString());
        ASSERT_NO_FATAL_FAILURE(start(run, home.path(), signal, extra));
    }

    // The program's first trial, once it waits in the driver's open: past
    // its own start, where a trial whose program is gone ends by itself.
    pid_t trial()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kEndMs) {
            for (const pid_t pid : testsupport::trialsOf(pid_t(run.pid)))
                if (testsupport::hasLoaded(pid, "libpipewire"))
                    return pid;
            QThread::msleep(2);
        }
        return 0;
    }

    SoundServer server;
    QTemporaryDir home;
    ProgramRun run;
};

// "At once": before the trial under way could have ended by itself (a wait
// for it would take its answer time), with room for a loaded machine.
constexpr qint64 kAtOnceMs = sound::DriverProbe::kAnswerTime.count() / 2;

TEST_F(ProgramWithAHungSoundServer, EndsOnASignalAtOnceDuringADriversTrial)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(SIGTERM));
    const pid_t waiting = trial();
    ASSERT_NE(waiting, 0) << "no driver was tried";
    qint64 ms = 0;
    ASSERT_TRUE(endWith(run, SIGTERM, &ms)) << "SIGTERM did not end the program";
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.program.exitCode(), 0) << run.program.readAllStandardError().toStdString();
    std::printf("ended %lld ms after SIGTERM during a trial\n", static_cast<long long>(ms));
    EXPECT_LT(ms, kAtOnceMs) << "the quit waited for the trial";
    EXPECT_FALSE(testsupport::running(waiting)) << "the trial outlived the program";
}

TEST_F(ProgramWithAHungSoundServer, StartsWithoutSoundAndEndsOnASignalAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(SIGTERM));
    // Each driver is given up after its answer time; the program is up all
    // the while.
    QElapsedTimer waited;
    waited.start();
    QByteArray said;
    while (!said.contains("Velvane: no sound output") && run.program.state() == QProcess::Running
           && waited.elapsed() < 120000) {
        run.program.waitForReadyRead(100);
        said += run.program.readAllStandardError();
    }
    EXPECT_TRUE(said.contains("did not answer within")) << said.toStdString();
    EXPECT_TRUE(said.contains("Velvane: no sound output")) << said.toStdString();
    std::printf("said it has no sound %lld ms after it began\n", static_cast<long long>(waited.elapsed()));
    qint64 ms = 0;
    ASSERT_TRUE(endWith(run, SIGTERM, &ms)) << "SIGTERM did not end the program";
    EXPECT_EQ(run.program.exitCode(), 0) << run.program.readAllStandardError().toStdString();
    EXPECT_LT(ms, kAtOnceMs);
}

// Killed outright, or crashing, the program cannot end its trial itself: the
// trial ends with it all the same (a parent-death signal), instead of
// waiting on the server for ever with its parent gone.
class NoTrialOutlivesTheProgram : public ProgramWithAHungSoundServer, public testing::WithParamInterface<int> {};

TEST_P(NoTrialOutlivesTheProgram, KilledOrCrashedDuringATrial)
{
    if (IsSkipped())
        return;
    constexpr qint64 kGoneWithinMs = 3000;
    ASSERT_NO_FATAL_FAILURE(startProgram(SIGTERM));
    const pid_t waiting = trial();
    ASSERT_NE(waiting, 0) << "no driver was tried";
    ASSERT_EQ(run.program.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(run.pid), GetParam()), 0);
    ASSERT_TRUE(run.program.waitForFinished(kEndMs));
    QElapsedTimer gone;
    gone.start();
    while (testsupport::running(waiting) && gone.elapsed() < kGoneWithinMs)
        QThread::msleep(10);
    const bool left = testsupport::running(waiting);
    if (left)
        ::kill(waiting, SIGKILL);
    EXPECT_FALSE(left) << "the trial " << waiting << " outlived the program by " << kGoneWithinMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(When, NoTrialOutlivesTheProgram, ::testing::Values(SIGKILL, SIGSEGV),
                         [](const auto& info) { return info.param == SIGKILL ? "Killed" : "Crashed"; });

} // namespace
