#include "platform/foreignexit.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> armed{false};

void endAtOnce()
{
    if (!armed.load())
        return;
    // The library has said why on stderr; what waits in stdout's buffer goes too.
    std::fflush(nullptr);
    ::_exit(foreignExitStatus);
}

} // namespace

void armForeignExit()
{
    // Registered at every arming, so it runs before the exit handlers of
    // whatever static objects were made since the last one.
    std::atexit(endAtOnce);
    armed.store(true);
}

void disarmForeignExit()
{
    armed.store(false);
}

} // namespace platform
