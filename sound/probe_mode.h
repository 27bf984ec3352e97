#pragma once
// Every program that hosts the sound output is also its own driver trial.
// The sound thread tries each driver first in a child process, which is this
// program started afresh with a request in its environment
// (probe_protocol.h): a driver that never answers then holds the child, which
// is killed, and not the program.
//
// So the first thing such a program's main() does is:
//
//     const sound::MainProcess mainProcess = sound::enterMainProcess();
//
// In a trial's child it answers the request and ends the process there; in
// any other process it returns the pass that the output's constructor
// (SdlOutput) asks for, so no program can host the output without it.
namespace sound {

class MainProcess {
public:
    MainProcess(const MainProcess&) = delete;
    MainProcess& operator=(const MainProcess&) = delete;

private:
    MainProcess() = default;
    friend MainProcess enterMainProcess();
};

// Returns only in the program's own process. Called anywhere but first in
// main() (a second time, or once the application object exists, which a
// trial must not make) it says so and aborts: a fault of the program.
MainProcess enterMainProcess();

} // namespace sound
