#include "platform/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace platform {

namespace {
void silent(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void quietAlsa()
{
    // SDL loads the same libasound.so.2 for its ALSA driver, so the handler
    // set here covers its lines too.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&silent); });
}

} // namespace platform
