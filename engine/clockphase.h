#pragma once
// The 10 ms clocks start at a fixed place in a tick. Ticks are 1/60 s and
// the passes come every 10 ms on the grid of the clock's start (a late pass
// does not move the later ones, see platform::Timer), so the passes keep one
// phase against the ticks (three ticks are five passes); starting a clock a
// fixed time after a tick boundary makes that phase the same in every test
// and replay. The clicks do not hang on it: each is stamped for one place in
// its beat's tick and handed to the sound output in the pass before, where
// that pass comes within one period of the stamp.
#include "platform/ticks.h"
#include <cstdint>
#include <functional>

namespace platform {
class Timer;
}

namespace clockphase {

// The period of the test clock and the replay clock.
constexpr int periodMs = 10;
constexpr int64_t periodNs = int64_t(periodMs) * 1'000'000;

// Where in its tick a sound the clocks time (a click, a listen-bar note, a
// replayed hit) is heard: the middle, which leaves a tap on it as heard the
// most room either side inside the tick it is scored in, at every tempo.
constexpr int64_t heardNs = platform::tickNanoseconds / 2;

// The way from a sound's stamp to the ear: one device buffer in the mixer and
// the sound server's own, measured 5.0 ms on PulseAudio (128 frames) and 5.2
// to 5.4 ms on PipeWire (64 frames) with the program's buffers.
constexpr int64_t soundWayNs = 5'000'000;

// The stamp (clockNanoseconds) of a sound heard at its place in `tick`.
int64_t soundStampNs(int64_t tick);

// Whether a sound heard in `tick` goes to the sound output in this pass: its
// stamp is past or lies at most one period ahead, so the next pass would come
// too late for it. Handed over ahead, it starts at its stamp all the same.
bool soundDueNow(int64_t tick);

// Where in its tick a clock starts: before the place its first click is
// stamped for, so the count-in's first click, played at the start itself, is
// handed over ahead as every later one is. The passes keep that phase, and
// the first pass into each tick, which counts its beat, comes 2, 5.3 or 8.7 ms
// into it.
constexpr int64_t startNs = 2'000'000;

// How far past that place a start still counts as at it, and runs at once.
constexpr int64_t startSlackNs = 500'000;

// Whole milliseconds from now to the next moment startNs after a tick
// boundary, given the nanoseconds to the next boundary; 0 when that moment is
// now, to the nearest millisecond.
int waitMs(int64_t untilNextTick);

// The wait from now, on the program's tick counter.
int waitMs();

// Enables the repeating clock at once, with its start at the phase: `origin`
// (the start's click and its readings of the tick counter) runs now when now
// is the moment, else at the clock's first firing, which comes then; the
// passes (the clock's Action) follow every period from the start.
void start(platform::Timer& clock, std::function<void()> origin);

} // namespace clockphase
