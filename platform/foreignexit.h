#pragma once
// A library that ends the process with exit() while the event loop runs (Qt's
// xcb plugin does when the X server goes away) would run the static
// destructors under the live application object, its windows and the sound
// thread, and the program would crash in them. While armed, such an exit ends
// the process at once instead, with foreignExitStatus: no destructor runs and
// nothing more is written (a save never spans two events, so none is under way).

namespace platform {

// Not 0: the program did not choose to end.
constexpr int foreignExitStatus = 1;

// Arms the guard; call when the event loop starts, after the start-up has
// made every static object the run keeps (their destructors would otherwise
// run first at exit).
void armForeignExit();
// Disarms it once the event loop has returned: the program's own way out.
void disarmForeignExit();

} // namespace platform
