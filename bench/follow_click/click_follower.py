#!/usr/bin/env python3
"""A player who follows the clicks as they are heard, for follow_click.py.

It learns each click from the program's play log (VELVANE_PLAY_LOG) as the
program hands it to the mixer, and plays each note where its click is heard:
the click's stamp, plus the play-to-sound measured on the count-in, plus the
note's place after its beat. A click that comes late, or every click from
some beat on, is followed where it is heard; the program scores the notes on
its own grid, so a click that left the grid costs the player the note.

click_follower.py PLAY_LOG_FD BEAT_NS keys WINDOW KEY
click_follower.py PLAY_LOG_FD BEAT_NS midi LIVE_FILE

stdin, one a line:
    heard NS              from a click's stamp to where it is heard
    note BEAT AFTER_NS    a note AFTER_NS after the click of beat BEAT is
                          heard (beat 0: the count-in's first click)
    (end of input)        no more notes
stdout, one a line:
    ready
    click BEAT STAMP_NS   each click, with the beat it sounds (the count of
                          beats from the one before, so a click the program
                          leaves out leaves its beat out)
    tap BEAT AFTER_NS MOMENT_NS SENT_NS
                          each note played: its moment, and when it was sent
                          (keys: the XTest request; MIDI: the line written
                          for the stand-in PortMidi, which delivers the Note
                          On at its moment)
    stamp MS              (keys) the X server's stamp of each press WINDOW
                          receives, which the program times the key at
    untapped BEAT AFTER_NS
                          a note whose click never came
A note whose beat has no click (the program left it out) is played where
that click would be heard, a whole number of beats after the click before.
"""
import heapq
import os
import select
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "harness"))
from xtest import XTest  # noqa: E402
from xtest_tapper import AWAKE_NS, STAMP_WAIT_S, wait_until  # noqa: E402

CLICK_SOUNDS = ("hi.wav", "low.wav")  # the metronome's; every other sound is a hit's
GIVE_UP_BEATS = 3  # after the notes end, a click this many beats overdue is not coming
NS = 1_000_000_000

_out = threading.Lock()


def report(line):
    with _out:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Keys:
    def __init__(self, window, key):
        self.xtest = XTest()
        self.code = self.xtest.keycode(key.encode())
        self.xtest.listen(window, lambda ms: report(f"stamp {ms}"))

    def ahead(self):
        return False  # a key is pressed at its moment

    def play(self, moment):
        wait_until(moment)
        sent = time.monotonic_ns()
        self.xtest.key(self.code, True)
        self.xtest.key(self.code, False)
        return sent


class Midi:
    def __init__(self, live):
        self.live = open(live, "a")

    def ahead(self):
        return True  # the stand-in delivers a note at its time

    def play(self, moment):
        sent = time.monotonic_ns()
        self.live.write(f"note {moment / NS:.6f}\n")
        self.live.flush()
        return sent


class Follower:
    def __init__(self, beat_ns, hand):
        self.beat_ns, self.hand = beat_ns, hand
        self.heard_ns = None
        self.clicks = {}  # beat -> stamp
        self.last_click = None  # (beat, stamp)
        self.waiting = {}  # beat -> [after_ns]: notes whose click has not come
        self.due = []  # heap of (moment, beat, after_ns)
        self.ended = False

    def on_play(self, stamp, name):
        if name not in CLICK_SOUNDS:
            return
        if self.last_click is None:
            beat = 0
        else:
            last_beat, last_stamp = self.last_click
            beat = last_beat + max(1, round((stamp - last_stamp) / self.beat_ns))
        self.clicks[beat] = stamp
        self.last_click = (beat, stamp)
        report(f"click {beat} {stamp}")
        self._schedule()

    def on_note(self, beat, after_ns):
        self.waiting.setdefault(beat, []).append(after_ns)
        self._schedule()

    def moment_of(self, beat):
        """Where the click of `beat` is heard, or would be: None until it or
        a later click has come."""
        if beat in self.clicks:
            return self.clicks[beat] + self.heard_ns
        earlier = [b for b in self.clicks if b < beat]
        if self.last_click is None or self.last_click[0] < beat or not earlier:
            return None
        before = max(earlier)
        return self.clicks[before] + (beat - before) * self.beat_ns + self.heard_ns

    def _schedule(self):
        if self.heard_ns is None:
            return
        for beat in list(self.waiting):
            heard = self.moment_of(beat)
            if heard is None:
                continue
            for after_ns in self.waiting.pop(beat):
                moment = heard + after_ns
                if self.hand.ahead():
                    self._play(moment, beat, after_ns)
                else:
                    heapq.heappush(self.due, (moment, beat, after_ns))

    def _play(self, moment, beat, after_ns):
        sent = self.hand.play(moment)
        report(f"tap {beat} {after_ns} {moment} {sent}")

    def play_due(self):
        """Plays what is due within AWAKE_NS; returns the seconds to wait
        for the next, or None."""
        while self.due and self.due[0][0] - time.monotonic_ns() <= AWAKE_NS:
            self._play(*heapq.heappop(self.due))
        return (self.due[0][0] - time.monotonic_ns() - AWAKE_NS) / NS if self.due else None

    def done(self):
        if not self.ended or self.due:
            return False
        if not self.waiting:
            return True
        if self.last_click is None:
            return False
        overdue = time.monotonic_ns() - self.last_click[1] > GIVE_UP_BEATS * self.beat_ns
        if overdue:
            for beat, afters in sorted(self.waiting.items()):
                for after_ns in afters:
                    report(f"untapped {beat} {after_ns}")
            self.waiting.clear()
        return overdue

    def command(self, line):
        words = line.split()
        if not words:
            return
        if words[0] == "heard":
            self.heard_ns = int(words[1])
            self._schedule()
        elif words[0] == "note":
            self.on_note(int(words[1]), int(words[2]))


def main():
    play_log, beat_ns, kind = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    try:
        hand = Keys(int(sys.argv[4], 0), sys.argv[5]) if kind == "keys" else Midi(sys.argv[4])
    except OSError as e:
        sys.exit(f"click_follower: {e}")
    follower = Follower(beat_ns, hand)
    os.set_blocking(play_log, False)
    stdin = sys.stdin.fileno()
    os.set_blocking(stdin, False)
    pending = {play_log: b"", stdin: b""}
    report("ready")
    while not follower.done():
        wait = follower.play_due()
        watched = [fd for fd in (play_log, stdin) if fd in pending]
        readable, _, _ = select.select(watched, [], [], 0.05 if wait is None else min(max(wait, 0), 0.05))
        for fd in readable:
            chunk = os.read(fd, 65536)
            if not chunk:  # the end of the notes, or the program closed its log
                del pending[fd]
                follower.ended = follower.ended or fd == stdin
                continue
            text = pending.get(fd, b"") + chunk
            *lines, pending[fd] = text.split(b"\n")
            for line in lines:
                if fd == stdin:
                    follower.command(line.decode())
                else:
                    stamp, name = line.decode().split(maxsplit=1)
                    follower.on_play(int(stamp), name)
    time.sleep(STAMP_WAIT_S)


if __name__ == "__main__":
    main()
