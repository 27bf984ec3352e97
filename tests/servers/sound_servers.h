#pragma once
// What the tests against real sound servers share: the fixture that starts a
// server in a folder of the test's own for the output in this process, a
// watchdog, the clicks played as a test plays them and heard in a recording
// of the server's sink.
#include "platform/ticks.h"
#include "sound/sdl_output.h"
#include "support/main_process.h"
#include "support/scoped_env.h"
#include "support/sound_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servertests {

using sound::SdlOutput;
using testsupport::ScopedEnv;
using testsupport::SoundServer;

// The output in this process finds the server and nothing else.
struct UseServer {
    explicit UseServer(const SoundServer& server)
        : runtime("XDG_RUNTIME_DIR", server.environment().value("XDG_RUNTIME_DIR").toLocal8Bit().constData()),
          config("XDG_CONFIG_HOME", server.environment().value("XDG_CONFIG_HOME").toLocal8Bit().constData())
    {
    }
    ScopedEnv runtime;
    ScopedEnv config;
    ScopedEnv pulse{"PULSE_SERVER", nullptr};
    ScopedEnv driver{"SDL_AUDIODRIVER", nullptr};
};

// A call that waited for ever would hang the whole test program: this ends
// it as failed instead.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              if (done_.get_future().wait_for(limit) != std::future_status::ready) {
                  std::fputs("FAILED: a call waited on the sound server\n", stdout);
                  std::fflush(stdout);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        done_.set_value();
        thread_.join();
    }

private:
    std::promise<void> done_;
    std::thread thread_;
};

// The lines of `text` that hold `words`.
inline int linesWith(const std::string& text, const std::string& words)
{
    int count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        count += line.find(words) != std::string::npos;
    return count;
}

// How long the output may take to run, rest or come back: generous, as a
// loaded machine's server is slow.
constexpr qint64 kOutputWaitMs = 30000;

// Once a server answers, its clicks are heard within this: a trial of its
// driver and the open, on a loaded machine.
constexpr qint64 kBackWithinMs = 2000;

// Polls `ready` until it holds, for `limitMs` at most.
template <typename Pred>
bool waitUntil(Pred ready, qint64 limitMs = kOutputWaitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > limitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class SoundServers : public ::testing::Test {
protected:
    // Skips the test where a server of this kind is not installed.
    void needs(SoundServer::Kind kind)
    {
        if (const QStringList absent = SoundServer::missing(kind); !absent.isEmpty()) {
            GTEST_SKIP() << "not installed here: " << absent.join(' ').toStdString() << " ("
                         << (kind == SoundServer::Kind::PipeWire ? "tools/setup.sh --bench" : "tools/setup.sh")
                         << " installs it)";
        }
    }
    // The server of this kind, up, for the output in this process.
    void serve(SoundServer::Kind kind)
    {
        needs(kind);
        if (!IsSkipped()) {
            ASSERT_TRUE(server.start(kind));
        }
    }
    // Starts the output and waits until the first look for a driver is
    // over: true when it found one.
    static bool opens(SdlOutput& output)
    {
        output.start();
        return waitUntil([&] { return output.isOpen() || !output.looking(); }) && output.isOpen();
    }

    SoundServer server;
    UseServer use{server};
};

// Onsets of the clicks in a raw 16-bit mono recording (44100 Hz, in
// samples), and its loudest sample.
struct Heard {
    std::vector<qsizetype> onsets;
    int clicks = 0;
    int loudest = 0;
};

inline Heard listen(const QString& raw)
{
    QFile f(raw);
    Heard heard;
    if (!f.open(QIODevice::ReadOnly))
        return heard;
    const QByteArray bytes = f.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    constexpr int kThreshold = 3000;
    constexpr qsizetype kQuiet = 44100 / 20; // onsets at least 50 ms apart
    qsizetype last = -kQuiet - 1;
    for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
        const int v = std::abs(int(samples[i]));
        heard.loudest = std::max(heard.loudest, v);
        if (v > kThreshold) {
            if (i - last > kQuiet)
                heard.onsets.push_back(i);
            last = i;
        }
    }
    heard.clicks = int(heard.onsets.size());
    return heard;
}

constexpr int kPlayIntervalMs = 100;

// A click of 10 ms, loud enough to stand out of the recording's silence.
inline sound::Sound clickSound()
{
    return sound::Sound(QStringLiteral("click"), std::vector<int16_t>(441, 8000), 44100);
}

// Plays `sound` every kPlayIntervalMs as a test does, for `ms`; returns the
// monotonic time of each play.
inline std::vector<int64_t> playFor(SdlOutput& output, const sound::Sound& sound, int ms)
{
    std::vector<int64_t> plays;
    for (int played = 0; played < ms; played += kPlayIntervalMs) {
        plays.push_back(platform::monotonicNanoseconds());
        output.play(sound);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPlayIntervalMs));
    }
    return plays;
}

// Plays `click` until the output is open again (kOutputWaitMs at most) and
// then for 1.5 s, the server's sink recorded into `raw`: what was heard once
// the output came back after `since`. `backMs`, when given, gets how long
// the output took to be back.
inline Heard heardOnceBack(const SoundServer& server, SdlOutput& output, const sound::Sound& click,
                           const QString& raw, const char* since, qint64* backMs = nullptr)
{
    QElapsedTimer back;
    back.start();
    auto parec = server.record(raw);
    while (!output.isOpen() && back.elapsed() < kOutputWaitMs)
        playFor(output, click, kPlayIntervalMs);
    std::printf("the output was back %lld ms after %s\n", static_cast<long long>(back.elapsed()), since);
    if (backMs)
        *backMs = back.elapsed();
    EXPECT_TRUE(output.isOpen()) << "the output never came back after " << since;
    playFor(output, click, 1500);
    parec->terminate();
    parec->waitForFinished();
    return listen(raw);
}

} // namespace servertests
