#pragma once
// How the sound thread and a driver's trial talk: the trial is this program
// started afresh as a child, told in its environment what to try; it answers
// on its stdout. Both sides use this file, so the protocol is written once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sound::probe {

// The environment variable that makes a start of the program a trial
// (probe_mode.h).
constexpr const char* kVariable = "VELVANE_SOUND_PROBE";

struct Request {
    int64_t parent = 0; // the process that asked: the trial ends when it is gone
    bool needOutputs = false;
    std::string driver; // SDL's driver name; empty: SDL's own choice
    bool operator==(const Request&) const = default;
};
std::string encode(const Request& request);
std::optional<Request> decodeRequest(std::string_view text);

// The trial's first line, once it runs: a fresh program takes a while to
// start on a loaded machine, and only the driver's own answer is timed.
constexpr std::string_view kReady = "ready\n";

// Its second and last line.
struct Report {
    bool started = false; // the driver started
    bool opened = false;  // and opened an output
    std::string driver;   // as SDL names the driver it started on
    std::string error;    // why it did not open
    bool operator==(const Report&) const = default;
};
// One line, ending in '\n'.
std::string encode(const Report& report);
// A whole line, without its '\n'.
std::optional<Report> decodeReport(std::string_view line);

} // namespace sound::probe
