// The log of the sounds the mixer is handed (VELVANE_PLAY_LOG), which a
// benchmark reads to play along with the program: each line carries the
// stamp the mixer times the sound from, only sounds that will be heard are
// told, and a reader that falls behind never holds the program up.
#include "sound/sdl_output.h"
#include "support/main_process.h"
#include "platform/ticks.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using sound::Sound;
using testsupport::ScopedEnv;

// Starts the output and START: true once its stream runs.
bool runs(sound::SdlOutput& output)
{
    output.start();
    output.setNeeded(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output.resting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return !output.resting();
}

struct Line {
    int64_t stamp = 0;
    std::string name;
};

// A FIFO whose read end is open (without waiting for a writer), as the
// benchmark has it before the program starts.
struct Fifo {
    QTemporaryDir dir;
    std::string path = dir.filePath(QStringLiteral("plays")).toStdString();
    int reader = -1;

    Fifo()
    {
        if (dir.isValid() && ::mkfifo(path.c_str(), 0600) == 0)
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~Fifo()
    {
        if (reader >= 0)
            ::close(reader);
    }

    // Everything written so far, as lines.
    std::vector<Line> lines(std::string* rest = nullptr) const
    {
        std::string text;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(reader, chunk, sizeof chunk)) > 0)
            text.append(chunk, size_t(n));
        std::vector<Line> out;
        std::istringstream in(text);
        std::string row;
        while (std::getline(in, row)) {
            std::istringstream words(row);
            Line line;
            if (words >> line.stamp >> line.name)
                out.push_back(line);
            else if (rest)
                *rest += row + "\n";
        }
        return out;
    }
};

TEST(PlayLog, EachSoundHandedToTheMixerIsToldWithItsStamp)
{
    constexpr int64_t kEarlierNs = 5'000'000;
    Fifo fifo;
    ASSERT_GE(fifo.reader, 0);
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv log("VELVANE_PLAY_LOG", fifo.path.c_str());
    const Sound hi(QStringLiteral("hi.wav"), std::vector<int16_t>(220, 8000), 44100);
    const Sound hit(QStringLiteral("c.wav"), std::vector<int16_t>(220, 8000), 44100);
    sound::SdlOutput mixer(testsupport::mainProcess());
    mixer.play(hi); // before open: dropped, so never heard, and not told
    ASSERT_TRUE(runs(mixer));

    const int64_t before = platform::monotonicNanoseconds();
    mixer.play(hi);
    // Asked for earlier (a tap the main thread came to late): timed, and
    // told, from then.
    mixer.play(hit, platform::clockNanoseconds() - kEarlierNs);
    const int64_t after = platform::monotonicNanoseconds();

    const std::vector<Line> lines = fifo.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "hi.wav");
    EXPECT_GE(lines[0].stamp, before);
    EXPECT_LE(lines[0].stamp, after);
    EXPECT_EQ(lines[1].name, "c.wav");
    EXPECT_GE(lines[1].stamp, before - kEarlierNs);
    EXPECT_LE(lines[1].stamp, after - kEarlierNs);
}

// A reader that stops reading fills the FIFO; the plays go on at once, each
// line is told whole or not at all, and the mixer still takes every sound. A
// log that waited for the reader would hold the plays until a guard drains
// the FIFO, after kPatience.
TEST(PlayLog, AReaderThatFallsBehindNeverHoldsThePlaysUp)
{
    constexpr int kFifoBytes = 4096; // the least a FIFO holds
    constexpr int kBatch = 200; // plays the mixer's queue takes between two callbacks
    constexpr int kBatches = 3; // each more lines than the FIFO holds
    constexpr auto kPatience = std::chrono::seconds(5);
    Fifo fifo;
    ASSERT_GE(fifo.reader, 0);
    ASSERT_EQ(::fcntl(fifo.reader, F_SETPIPE_SZ, kFifoBytes), kFifoBytes);
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv log("VELVANE_PLAY_LOG", fifo.path.c_str());
    const Sound low(QStringLiteral("low.wav"), std::vector<int16_t>(10, 8000), 44100);
    sound::SdlOutput mixer(testsupport::mainProcess());
    ASSERT_TRUE(runs(mixer));

    std::promise<void> done;
    std::atomic<bool> drained = false;
    std::thread guard([&, finished = done.get_future()] {
        if (finished.wait_for(kPatience) == std::future_status::ready)
            return;
        drained = true;
        char chunk[4096];
        while (finished.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            while (::read(fifo.reader, chunk, sizeof chunk) > 0) {
            }
    });
    bool allStarted = true;
    for (int batch = 1; batch <= kBatches && allStarted; ++batch) {
        for (int i = 0; i < kBatch; ++i)
            mixer.play(low);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mixer.voicesStarted() < batch * kBatch && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        allStarted = mixer.voicesStarted() == batch * kBatch;
    }
    done.set_value();
    guard.join();
    EXPECT_FALSE(drained) << "the plays waited for the reader";
    EXPECT_TRUE(allStarted) << mixer.voicesStarted() << " sounds started";
    if (drained)
        return;
    std::string broken;
    const std::vector<Line> lines = fifo.lines(&broken);
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LT(lines.size(), size_t(kBatch)) << "the FIFO held more than its size";
    EXPECT_EQ(broken, "") << "lines cut short";
    for (const Line& line : lines)
        EXPECT_EQ(line.name, "low.wav");
}

} // namespace
