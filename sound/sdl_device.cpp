/*
 * Starts SDL2's audio subsystem on a driver and opens the program's one output stream paused, at
 * 44100 Hz mono with a small buffer. startAndOpen forces the asked driver only for the init,
 * records the driver SDL actually started, optionally refuses a driver with no listed outputs, and
 * quits the subsystem again when no device came of it; reopen opens another device on the
 * subsystem already running. The other calls resume, close, test for a stopped device and quit,
 * each doing nothing on device 0 or with audio not running.
 */
#include "sound/sdl_device.h"

#include "platform/alsa_quiet.h"

#include <SDL.h>

#include <charconv>
#include <cstring>

namespace sound::sdl {

int bufferFramesFor(std::string_view driver)
{
    return driver == "pipewire" ? kPipeWireBufferFrames : kBufferFrames;
}

std::optional<int> bufferFramesAsked(const char* text)
{
    constexpr int kFewest = 64;
    constexpr int kMost = 4096;
    int frames = 0;
    if (!text || std::from_chars(text, text + std::strlen(text), frames).ec != std::errc())
        return std::nullopt;
    // frames & (frames - 1) clears the lowest set bit, so it is zero only for powers of two: 128
    // passes, 96 gives 64 and fails; then 32 or 8192 fail the range.
    const bool powerOfTwo = frames > 0 && (frames & (frames - 1)) == 0;
    if (!powerOfTwo || frames < kFewest || frames > kMost)
        return std::nullopt;
    return frames;
}

namespace {

// SIGTERM and SIGINT are the program's own (platform/quitsignals.h): SDL
// would turn them into events nobody reads. ALSA's lines are not the
// user's either.
void prepare()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    platform::quietAlsa();
}

void openDevice(Output& out, std::optional<int> frames, Callback callback, void* userdata)
{
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    // A size asked for wins; otherwise pipewire gets 64 frames and any other driver 128, all
    // within Uint16.
    wanted.samples = Uint16(frames.value_or(bufferFramesFor(out.driver)));
    wanted.callback = callback;
    wanted.userdata = userdata;
    SDL_AudioSpec got{};
    // Rate and channels may come back different and are stored for the mixer; the sample format
    // may not, so buffers stay signed 16-bit.
    out.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (out.device == 0) {
        out.error = SDL_GetError();
        return;
    }
    out.rate = got.freq;
    out.channels = got.channels;
    out.frames = got.samples;
}

} // namespace

std::vector<std::string> drivers()
{
    std::vector<std::string> names;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        names.emplace_back(SDL_GetAudioDriver(i));
    return names;
}

Output startAndOpen(const std::string& driver, bool needOutputs, std::optional<int> frames, Callback callback,
                    void* userdata)
{
    prepare();
    // Over SDL_AUDIODRIVER too, which a trial of another driver inherits.
    if (!driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // Reset right after the init so the override does not steer a later start to the same driver.
    if (!driver.empty())
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    Output out;
    if (!started) {
        out.error = SDL_GetError();
        return out;
    }
    out.started = true;
    const char* current = SDL_GetCurrentAudioDriver();
    // When SDL names no current driver, the asked name is kept, which is empty for SDL's own
    // choice.
    out.driver = current ? current : driver;
    if (needOutputs && SDL_GetNumAudioDevices(0) <= 0)
        out.error = "no audio output";
    else
        openDevice(out, frames, callback, userdata);
    // Both a driver without outputs and a failed open leave the subsystem quit, so the next
    // startAndOpen starts SDL's audio afresh.
    if (out.device == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return out;
}

Output reopen(const std::string& driver, std::optional<int> frames, Callback callback, void* userdata)
{
    Output out;
    out.driver = driver;
    // No init here: the subsystem must still be running on `driver`, so only a failed open is
    // reported.
    out.started = true;
    openDevice(out, frames, callback, userdata);
    return out;
}

void resume(uint32_t device)
{
    SDL_PauseAudioDevice(device, 0);
}

void close(uint32_t device)
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
}

bool stopped(uint32_t device)
{
    return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

void quit()
{
    // The check lets quit run after startAndOpen has already quit the subsystem itself.
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace sound::sdl
