#pragma once
// SDL2's audio, the only place that calls it: starting it on a driver,
// opening the output in the program's format, closing and quitting. Called
// from one thread at a time: the sound thread (audio_thread.h), or a trial's
// child process (probe_mode.h). Any of these calls may wait for ever on a
// sound server that does not answer; the sound thread is made so that only
// it waits then.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sound::sdl {

// The program's own sounds are 44100 Hz mono, so that is asked of every
// driver; a device that wants another rate or channel count gets it from the
// mixer, which resamples and copies the mono mix to every channel.
constexpr int kRate = 44100;
constexpr int kChannels = 1;

// Frames per device buffer, small enough that a tap on a click as heard
// falls in the click's own tick (one buffer of the sound's way, the rest is
// the server's), within the CPU the program may take during a test: the
// benchmarks' figures are in bench/README.md. A sound starts one buffer after
// its play.
constexpr int kBufferFrames = 128;
constexpr int kPipeWireBufferFrames = 64;
int bufferFramesFor(std::string_view driver);
// The environment variable that sets another buffer for the benchmarks: a
// power of two from 64 to 4096 frames.
constexpr const char* kBufferVariable = "VELVANE_SOUND_BUFFER";
// Its value, when it names such a size.
std::optional<int> bufferFramesAsked(const char* text);

// Called on SDL's audio thread with a buffer of `bytes` bytes to fill.
using Callback = void (*)(void* userdata, unsigned char* buffer, int bytes);

// An output opened paused; device 0 when none could be.
struct Output {
    uint32_t device = 0;
    int rate = 0;
    int channels = 0;
    int frames = 0;
    std::string driver; // the driver SDL's audio runs on
    std::string error;  // why no device, for the user
    bool started = false; // the driver started, whether or not it opened
};

// SDL's audio drivers, in the order SDL tries them.
std::vector<std::string> drivers();

// Starts SDL's audio on `driver` (SDL's own choice, from SDL_AUDIODRIVER,
// when empty) and opens the output, with `frames` frames a buffer
// (bufferFramesFor the driver unless given). needOutputs: a driver that
// lists no audio output is not opened (a PipeWire server that serves only
// video, beside another sound server: a stream opened there never starts).
// SDL's audio is quit again when no device opened.
Output startAndOpen(const std::string& driver, bool needOutputs, std::optional<int> frames, Callback callback,
                    void* userdata);
// Opens the output again on the driver SDL's audio runs on.
Output reopen(const std::string& driver, std::optional<int> frames, Callback callback, void* userdata);
void resume(uint32_t device);
void close(uint32_t device);
// The device stopped by itself: its sound server went away.
bool stopped(uint32_t device);
// Quits SDL's audio when it runs.
void quit();

} // namespace sound::sdl
