#pragma once
// ALSA's library prints its own error lines on stderr: one at every start on
// a machine without a MIDI sequencer, a dozen while SDL tries its drivers on
// one without a sound card, and "underrun occurred" whenever a stream played
// through it comes late. None of them is the user's business; the program
// says in its own words what happened (no MIDI device, no sound output).
namespace platform {

// Replaces ALSA's error handler with a silent one, for the rest of the
// process. The one owner of that handler: MIDI and sound both call this
// before they use ALSA, from any thread; only the first call does anything.
void quietAlsa();

} // namespace platform
