#include "sound/probe_mode.h"

#include "sound/probe_protocol.h"
#include "sound/sdl_device.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace sound {

namespace {

void say(std::string_view text)
{
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

void silence(void*, unsigned char* buffer, int bytes)
{
    std::memset(buffer, 0, size_t(bytes));
}

// The trial: tries the driver as the program would open it, tells the sound
// thread what came of it and ends, without any clean-up (the server sees its
// client go).
[[noreturn]] void answer(const char* asked)
{
    const std::optional<probe::Request> request = probe::decodeRequest(asked);
    if (!request)
        ::_exit(EXIT_FAILURE);
    // The trial ends with the program, however that ends (SIGKILL, a crash).
    // A program gone before this line is seen as a new parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(request->parent))
        ::_exit(EXIT_FAILURE);
    say(probe::kReady);
    const std::optional<int> frames = sdl::bufferFramesAsked(std::getenv(sdl::kBufferVariable));
    const sdl::Output out = sdl::startAndOpen(request->driver, request->needOutputs, frames, &silence, nullptr);
    say(probe::encode(probe::Report{out.started, out.device != 0, out.driver, out.error}));
    ::_exit(EXIT_SUCCESS);
}

} // namespace

MainProcess enterMainProcess()
{
    static bool entered = false;
    if (entered || QCoreApplication::instance()) {
        std::fputs("Velvane: sound::enterMainProcess() must come first in main(), once\n", stderr);
        std::abort();
    }
    entered = true;
    if (const char* asked = std::getenv(probe::kVariable))
        answer(asked);
    return MainProcess();
}

} // namespace sound
