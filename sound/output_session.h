#pragma once
// One output's life on the sound thread (audio_thread.h), from its start to
// its stop: the drivers tried (each in a child process first,
// driver_probe.h) and chosen (driver_choice.h), the one opened, the stream's
// rests (output_rest.h), a stream whose server went away, the servers that
// appear (server_watch.h), and the lines the user reads on the terminal.
// The sound thread runs it a step at a time; nothing else calls it.
#include "sound/driver_choice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sound {

class MixerCore;

// What the sound thread needs from the environment, read on the GUI thread:
// the environment may change under a thread that reads it.
struct OutputSettings {
    std::string userDriver;          // SDL_AUDIODRIVER
    std::optional<int> bufferFrames; // sdl::kBufferVariable
    ServerSockets sockets;
    std::vector<std::string> environment; // NAME=VALUE, for the trials
    static OutputSettings fromEnvironment();
};

enum class OutputPhase {
    Off,     // no output asked for
    Looking, // none open, drivers are being tried: plays are dropped
    Down,    // none open, none tried just now: plays are dropped
    Resting, // open on a driver, its stream closed until needed or played
    Running, // the stream runs
};

struct OutputFormat {
    std::string driver;
    int rate = 0;
    int frames = 0;
};

class OutputSession {
public:
    // Told after every step, and before a close that may wait on a server.
    using Publish = std::function<void(OutputPhase, const OutputFormat&)>;

    // The mixer's core is the audio callback's.
    OutputSession(MixerCore& core, Publish publish, OutputSettings settings);
    // Closes the output, quits SDL's audio and ends the trials under way.
    ~OutputSession();

    // What the next step waits for besides the thread's own requests.
    std::vector<int> fds() const;
    // One turn: `needed` as the GUI thread has it now, `played` a play came
    // since the last turn. Returns how long the next turn may wait (ms, -1:
    // until something happens).
    int step(bool needed, bool played);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sound
