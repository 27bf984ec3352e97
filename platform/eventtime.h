#pragma once
// When a key press reached the window system, on the program's clock: a tap
// is timed where the player made it, not where the main thread got round to
// it (a repaint or a pass of the test clock can hold a key back by a tick).
#include <cstdint>
#include <optional>

namespace platform {

// X servers stamp input events with the monotonic clock in whole
// milliseconds, wrapped at 32 bits. A stamp further back than this is taken
// as not on that clock; so is one from the future.
constexpr int64_t maxInputEventAgeMs = 1000;
constexpr int64_t inputStampWrapMs = int64_t(1) << 32;

// How long before `monotonicNowNs` an event stamped `stampMs` arrived (taken
// at the middle of its millisecond, never in the future); nullopt when the
// stamp is not plausibly on the monotonic clock (a synthesized event, a
// display server with a clock of its own).
std::optional<int64_t> inputEventAgeNs(uint64_t stampMs, int64_t monotonicNowNs);

// The clock of the window system's input stamps, learned from the events.
// Other window systems than X stamp on clocks of their own (the wall clock,
// a raw or a compositor's clock), whose stamps would misplace every tap by
// the distance between the clocks. On the monotonic clock an event handled
// at a quiet moment is at most a few milliseconds old, and none is ever from
// the future; so the stamps are used once the youngest event seen was
// stamped no more than kYoungestAgeMs before it was handled and none was
// stamped after, and not before. Until then, and for a stamp that is not
// plausible on its own (inputEventAgeNs), a key is timed when it is handled.
class InputStampClock {
public:
    static constexpr int64_t kYoungestAgeMs = 5;

    // Learns from an event stamped `stampMs`, handled now, and returns where
    // on the clock Ticks() reads it arrived, or nullopt to time it now.
    std::optional<int64_t> arrivalNs(uint64_t stampMs);
    // The same at the given readings of the monotonic clock and the
    // program's clock.
    std::optional<int64_t> arrivalNs(uint64_t stampMs, int64_t monotonicNowNs, int64_t clockNowNs);
    // The stamps seen so far show the monotonic clock.
    bool monotonic() const;

private:
    std::optional<int64_t> youngestMs_; // the smallest age seen, in ms; negative: from the future
};

} // namespace platform
