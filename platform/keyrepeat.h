#pragma once
// Which key presses are the keyboard's auto-repeat of a held key.
//
// Qt's X11 keyboard marks a press as auto-repeat when the event before it in
// its queue is the same key's release with the same time stamp: that is how
// an X server sends a held key's repeats by default, a release and a press
// at once. It is also what a real release and press look like when the
// server reads both behind one stall of the machine and stamps them in one
// millisecond, and the tap would be lost. So the program asks the X server
// for detectable auto-repeat (XKB): a held key's repeats then come as
// presses without releases between them, and a press of a key that is
// already down is its repeat, whatever the mark. Where the window system
// cannot be asked (not X), the toolkit's mark is all there is.
#include <QKeyEvent>

namespace platform {

// Asks the window system to send a held key's repeats without releases and,
// where it agrees, watches the application's key presses and releases
// (once, after the application object exists). Whether it agreed.
bool watchHeldKeys();

// Watches the keys as if the window system had agreed (tests); false stops
// watching, and the toolkit's mark counts again.
void watchHeldKeysAnyway(bool on);

// Asks the X server, on Qt's own connection, for detectable auto-repeat;
// whether it agreed. False on other window systems.
bool askDetectableAutoRepeat();

// Whether a key press is the keyboard's auto-repeat of a held key.
bool isAutoRepeat(const QKeyEvent& press);

} // namespace platform
