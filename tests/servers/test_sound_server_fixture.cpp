// The sound-server fixture itself: signalling a server that has already
// ended must leave the test that uses it running. A kill() handed the pid 0
// of an ended process signals the caller's whole process group, so a SIGSTOP
// there would stop the test and the ctest above it for good, past any
// timeout of theirs.
#include "support/sound_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

using testsupport::SoundServer;

// Set in the run of this test program that plays the scenario.
constexpr const char* kScenarioRole = "VELVANE_FIXTURE_SCENARIO";
// Generous: a loaded machine starts a server slowly.
constexpr qint64 kScenarioLimitMs = 120000;
constexpr int kPollMs = 20;

// The state letter of a process in /proc ('T' stopped, 'Z' ended), or 0
// when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype after = line.lastIndexOf(')') + 2;
    return after < line.size() ? line.at(after) : 0;
}

// A server that exited on its own before the test stalls and resumes it.
void playScenario()
{
    SoundServer server;
    ASSERT_TRUE(server.start(SoundServer::Kind::PulseAudio));
    server.endOnItsOwn();
    ASSERT_FALSE(server.answers());
    server.stall(std::chrono::milliseconds(200));
    server.hang();
    server.goOn();
}

} // namespace

TEST(SoundServerFixture, AServerThatEndedBeforeItsStallLeavesTheRunGoingOn)
{
    if (std::getenv(kScenarioRole)) {
        playScenario();
        return;
    }
    if (const QStringList absent = SoundServer::missing(SoundServer::Kind::PulseAudio); !absent.isEmpty())
        GTEST_SKIP() << "not installed here: " << absent.join(' ').toStdString() << " (tools/setup.sh)";

    // The scenario runs in a process group of its own, watched from here: a
    // stop of its group cannot reach this process, which ends it instead.
    QProcess scenario;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kScenarioRole), QStringLiteral("1"));
    scenario.setProcessEnvironment(env);
    scenario.setProcessChannelMode(QProcess::ForwardedChannels);
    scenario.setChildProcessModifier([] { ::setpgid(0, 0); });
    scenario.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=SoundServerFixture.AServerThatEndedBeforeItsStallLeavesTheRunGoingOn")});
    ASSERT_TRUE(scenario.waitForStarted(10000));
    const qint64 group = scenario.processId();
    ASSERT_GT(group, 0);

    QElapsedTimer waited;
    waited.start();
    bool stopped = false;
    while (!scenario.waitForFinished(kPollMs)) {
        stopped = processState(group) == 'T';
        if (stopped || waited.elapsed() > kScenarioLimitMs)
            break;
    }
    if (scenario.state() != QProcess::NotRunning) {
        ::kill(-pid_t(group), SIGKILL);
        scenario.waitForFinished(10000);
        FAIL() << (stopped ? "the fixture stopped its own process group" : "the scenario did not end in time");
    }
    EXPECT_EQ(scenario.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(scenario.exitCode(), 0);
}
