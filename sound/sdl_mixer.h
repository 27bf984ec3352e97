#pragma once
// The program's sound output: one SDL2 audio stream whose callback mixes the
// voices. play() hands the sound to the callback without locking and returns
// at once. The stream runs while it is needed or a voice sounds and rests (is
// closed) otherwise (see OutputRest); a GUI-thread timer decides.
#include "sound/sound.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sound {

class SdlMixer : public Output {
public:
    SdlMixer();
    ~SdlMixer() override;
    // Opens the device. Returns false (and writes one line on stderr) when no
    // audio device can be opened; plays are then dropped silently, and START,
    // a play, or during a test a retry every second in the background starts
    // SDL's audio afresh, so a sound server that comes later is used. No
    // driver may keep it waiting longer than its answer time (sdl_open.h).
    // The stream runs at first and rests once checks from the event loop find
    // it silent. When it cannot open again after a rest, or stops (its sound
    // server went away), plays are dropped and it is looked for as above
    // (said once on stderr).
    bool open();
    void close();
    // open() was called, not close() since, and an output is there.
    bool isOpen() const;
    // A sound starts one buffer after it was asked for, or at once when that
    // is past (MixerCore::playStamp).
    void play(const Sound& sound, std::optional<int64_t> askedAtNs = std::nullopt) override;
    void setNeeded(bool needed) override;
    // Whether the stream rests to save CPU (always when not open).
    bool resting() const;

    // Frames per device buffer: bufferFramesFor(the SDL driver in use), or
    // VELVANE_SOUND_BUFFER (a power of two from 64 to 4096) for the
    // benchmarks. A sound starts one buffer after its play.
    static constexpr int kBufferFrames = 128;
    static constexpr int kPipeWireBufferFrames = 64;
    static int bufferFramesFor(std::string_view driver);
    int bufferFrames() const;
    // The SDL driver of the open mixer ("pipewire", "pulseaudio", ...).
    std::string driver() const;

    // Output format of the open stream (for tests and the benchmark).
    int sampleRate() const;
    // Voices mixed since open (started plays that the callback picked up);
    // counted afresh when an output comes back in another format or after it
    // stopped.
    int64_t voicesStarted() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// In a process the mixer started to try a sound driver (each is tried in a
// process of its own first, which is killed if the driver never answers):
// tries it, tells the mixer and ends the process. Returns at once in any
// other, so the program's main (and a test program's) calls it first.
void answerSoundProbe();

} // namespace sound
