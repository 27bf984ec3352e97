// Opening the sound output leaves SIGTERM and SIGINT alone: SDL would
// otherwise catch both and turn them into an event the program never reads,
// so kill and Ctrl+C would no longer end it.
#include "sound/sdl_output.h"
#include "support/main_process.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <thread>

TEST(SoundOutputSignals, OpeningTheOutputInstallsNoSignalHandler)
{
    struct sigaction termBefore {}, intBefore {}, dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &dfl, &termBefore);
    ::sigaction(SIGINT, &dfl, &intBefore);

    sound::SdlOutput output(testsupport::mainProcess());
    output.start(); // the dummy driver opens
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!output.isOpen() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool opened = output.isOpen();
    struct sigaction term {}, intr {};
    ::sigaction(SIGTERM, nullptr, &term);
    ::sigaction(SIGINT, nullptr, &intr);
    output.stop();
    ::sigaction(SIGTERM, &termBefore, nullptr);
    ::sigaction(SIGINT, &intBefore, nullptr);

    EXPECT_TRUE(opened);
    EXPECT_EQ(term.sa_handler, SIG_DFL);
    EXPECT_EQ(intr.sa_handler, SIG_DFL);
}
