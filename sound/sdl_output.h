#pragma once
// The program's sound output, as the GUI thread holds it: one SDL2 audio
// stream whose callback mixes the voices, run by the sound thread
// (audio_thread.h). Nothing here waits on the sound thread or on a sound
// server: play() hands the sound to the mixer without locking, and
// start(), setNeeded() and play() only leave the sound thread a request.
//
// Without an output the program runs silent: plays are dropped (heard later
// they would be out of time) until the sound thread has found one, which it
// looks for at start(), at START and while a test runs (driver_choice.h).
// From the moment one is open, sounds are heard.
#include "sound/play_log.h"
#include "sound/sdl_device.h"
#include "sound/sound.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sound {

class AudioThread;
class MainProcess;

class SdlOutput : public Output {
public:
    // Only a program that answers the driver trials can host the output.
    explicit SdlOutput(const MainProcess& mainProcess);
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Looks for an output in the background, with the environment as it is
    // now; returns at once. The stream runs once open and rests when nothing
    // needs it.
    void start();
    // Closes the output. Waits for the sound thread a short while at most
    // (kStopWait, a driver's answer time): one held by a hung server is left
    // to end by itself. A driver's trial under way is ended at once.
    void stop();
    static constexpr std::chrono::milliseconds kStopWait{2000};

    // A sound starts one buffer after it was asked for (MixerCore::playStamp).
    void play(const Sound& sound, std::optional<int64_t> askedAtNs = std::nullopt) override;
    void setNeeded(bool needed) override;

    // What the sound thread has published, for tests and the benchmark:
    // an output is open (its stream running or resting), the stream rests,
    // drivers are being tried.
    bool isOpen() const;
    bool resting() const;
    bool looking() const;
    // The SDL driver of the open output ("pipewire", "pulseaudio", ...).
    std::string driver() const;
    int sampleRate() const;
    // Frames per device buffer: sdl::bufferFramesFor the driver, or the
    // benchmarks' sdl::kBufferVariable.
    int bufferFrames() const;
    // Voices mixed since the output opened (started plays that the callback
    // picked up); counted afresh when an output comes back in another format
    // or after it stopped.
    int64_t voicesStarted() const;

private:
    void handOver();

    PlayLog log_;
    bool started_ = false;           // start() was called, stop() not since
    AudioThread* thread_ = nullptr; // it has this output

};

} // namespace sound
