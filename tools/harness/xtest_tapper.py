#!/usr/bin/env python3
"""A player's finger on the keyboard, for the end-to-end runs and the
benchmarks: taps keys into the X server at given moments and reports when the
server stamped each tap. `Tapper` runs it from a test or a benchmark.

xtest_tapper.py WINDOW KEY
    Reads one monotonic time in nanoseconds a line from stdin and, at that
    moment, presses and releases KEY through XTest; "NS NAME" taps the key
    NAME instead, and "NS button 1" or "NS button 0" presses or releases the
    pointer's first button where the pointer is. Waits in this process of its
    own, the last stretch awake, and sends each press as one request on one
    connection, so that neither a busy reader of the bars nor a tool's own
    requests to the server move the tap. For each tap it prints `sent NS`,
    for each button event `button NS`; for each key press the WINDOW (the
    program's, where the focus is) receives, `stamp MS` with the server's
    millisecond stamp, which the program times the key at.
"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xtest import XTest  # noqa: E402

AWAKE_NS = 2_000_000  # the last stretch before a tap is waited for awake
STAMP_WAIT_S = 0.5  # for the last press to come back before the end
POINTER_BUTTON = 1
CLOSE_WAIT_S = 30  # for the tapper to make its last taps and end


def wait_until(when):
    """Returns at monotonic ns `when`: asleep until AWAKE_NS before it, so
    that a late wake-up of the scheduler moves it less, then awake."""
    rest = when - time.monotonic_ns() - AWAKE_NS
    if rest > 0:
        time.sleep(rest / 1e9)
    while time.monotonic_ns() < when:
        pass


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    window, key = int(sys.argv[1], 0), sys.argv[2]
    try:
        xtest = XTest()
    except OSError as e:
        sys.exit(f"xtest_tapper: {e}")
    codes = {}

    def keycode(name):
        if name not in codes:
            codes[name] = xtest.keycode(name.encode())
        return codes[name]

    keycode(key)
    xtest.listen(window, lambda ms: report(f"stamp {ms}"))
    report("ready")
    for line in sys.stdin:
        when, *what = line.split()
        wait_until(int(when))
        sent = time.monotonic_ns()
        if what[:1] == ["button"]:
            xtest.button(POINTER_BUTTON, what[1] == "1")
            report(f"button {sent}")
            continue
        code = keycode(what[0] if what else key)
        xtest.key(code, True)
        xtest.key(code, False)
        report(f"sent {sent}")
    time.sleep(STAMP_WAIT_S)


class Tapper:
    """The tapper, a process of its own, tapping `key` into `window` on the
    display of `env` (None: this process's). Keeps what it reports: `sent`
    (the taps' sends, monotonic ns), `stamps` (the X server's stamps of the
    presses, ms) and `buttons` (the button events' sends, ns)."""

    def __init__(self, window, key, env=None):
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), str(window), key], env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            self.proc.wait(CLOSE_WAIT_S)
            raise OSError("the key tapper did not start")
        self.sent, self.stamps, self.buttons = [], [], []
        self.reported = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        kept = {"sent": self.sent, "stamp": self.stamps, "button": self.buttons}
        for line in self.proc.stdout:
            kind, value = line.split()
            with self.reported:
                kept[kind].append(int(value))
                self.reported.notify_all()

    def _write(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def send(self, when_ns, key=None):
        """Taps the tapper's key, or `key`, at monotonic ns `when_ns` (at
        once when that is past)."""
        self._write(f"{when_ns}" + (f" {key}" if key else ""))

    def button(self, when_ns, down):
        """Presses or releases the pointer's first button at `when_ns`;
        returns when it was sent (monotonic ns)."""
        with self.reported:
            count = len(self.buttons)
            self._write(f"{when_ns} button {1 if down else 0}")
            if not self.reported.wait_for(lambda: len(self.buttons) > count, CLOSE_WAIT_S):
                raise OSError("the tapper did not press the button")
            return self.buttons[count]

    def close(self):
        """Waits for every tap to be made and stamped, then ends the tapper."""
        if self.proc.stdin.closed:
            return
        self.proc.stdin.close()
        try:
            self.proc.wait(CLOSE_WAIT_S)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(CLOSE_WAIT_S)


if __name__ == "__main__":
    main()
