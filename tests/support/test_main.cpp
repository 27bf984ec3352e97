// Test entry: the offscreen platform on a large screen unless told
// otherwise, then the application object, then GoogleTest, whose skipped
// tests must say why (skip_reasons.h).
#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>
#include <string_view>

#include "sound/probe_mode.h"
#include "support/main_process.h"
#include "support/skip_reasons.h"

#ifdef VELVANE_TEST_APP_OBJECT
#include "shell/velvane.h"
#endif

namespace {
const sound::MainProcess* entered = nullptr;
}

const sound::MainProcess& testsupport::mainProcess()
{
    return *entered;
}

int main(int argc, char** argv)
{
    // A trial of a sound driver runs the test program afresh, as it does the
    // program, and ends here.
    const sound::MainProcess mainProcess = sound::enterMainProcess();
    entered = &mainProcess;
    // Test discovery runs the binary without the test's environment. The
    // offscreen platform's own screen is smaller than the windows; unless a
    // test names its screen, it runs on one that holds them.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string_view(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELVANE_TEST_SCREEN, 1);
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::SkipReasons);
#ifdef VELVANE_TEST_APP_OBJECT
    Velvane app(argc, argv);
    app.Event_Open();
#else
    QApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
