#!/usr/bin/env python3
"""Runs one real continuous test of 16 bars at the first level, reads each bar
off the canvas as a player does, and plays every note where its click is
heard; reports the program's own scoring, the taps that reached the program
on time and how many of those it scored perfect, how far the clicks moved off
the grid the program scores on, where in their ticks they were heard, the
machine's stalls during the test and the program's CPU.

follow_click.py VELVANE WRITE_DATAFILE RECORDER WORK
    FOLLOW_INPUT=keys|midi and FOLLOW_BPM (120, 90, 75, ...) pick the case;
    BENCH_SERVER names the server. FOLLOW_HOLD_MS=N holds the program
    (SIGSTOP, then SIGCONT) for N ms across the due moments of a plain beat,
    a bar line and another plain beat (HELD_BEATS), as a stall of the
    machine would, so that what one stall does is seen on a quiet machine. Expects XDG_RUNTIME_DIR (a sound server
    with the null sink ci_null) and, for MIDI, LD_LIBRARY_PATH on the
    stand-in PortMidi and VELVANE_MIDI_SCRIPT naming WORK/midi-live.txt live.

Where the clicks are heard: the program tells each sound it hands to the
mixer, with the stamp the mixer times it from (VELVANE_PLAY_LOG, a FIFO
here), and the count-in's clicks, found in the recording of the sink's
monitor while it records, give the time from stamp to sound. Each note is
then played at its click's stamp plus that time, plus its place after the
beat, by click_follower.py: a key through XTest at that moment, or a Note On
that the stand-in PortMidi delivers at it. A click the program plays late,
or off its grid, is followed where it is heard, as a player would.
"""
import os
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "stall_probe"))
from program import SIXTEEN_BARS, BenchError, Program, load, now, start_recorder  # noqa: E402
from harness import PRESTART_S, TICKS_PER_SECOND  # noqa: E402
from recording import Recording  # noqa: E402
from stall_probe import Beside, stall_text  # noqa: E402
import follow_report  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import sight_reading  # noqa: E402

SOURCE_DIR = os.path.join(HERE, "..", "..")
EARLYCHANGE = 80  # the next bar shows 1 1/3 beats before its bar line, in time to read it
BEATS = 4
BARS = 16
NS = 1_000_000_000
TAP_KEY = "j"
# The count-in's clicks whose stamp-to-sound gives the player's timing: all
# but the last, which is heard too close to the first note to wait for.
TIMING_BEATS = range(follow_report.COUNT_IN_BEATS - 1)
RECORDING_LAG_NS = 150_000_000  # the recording holds a moment this long after it
HELD_BEATS = (21, 36, 50)  # of the test, the count-in's first click being beat 0
HOLD_LEAD_NS = 5_000_000  # a hold begins this long before the beat's tick


class ClickFollower:
    """click_follower.py and what it reports: the clicks (beat -> stamp), the
    taps, the X server's key stamps and the notes left untapped. Once the
    count-in has been heard, tells it the stamp-to-sound time."""

    def __init__(self, play_log_fd, beat_ns, hand, raw, log_path, on_count_in):
        self.raw = raw
        self.on_count_in = on_count_in
        self.log = open(log_path, "w")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "click_follower.py"), str(play_log_fd),
                                      str(beat_ns), *hand], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, pass_fds=(play_log_fd,))
        if self.proc.stdout.readline().strip() != "ready":
            raise BenchError("the click follower did not start")
        self.clicks, self.taps, self.key_stamps, self.untapped = {}, [], [], []
        self.heard_ns = None
        self.error = None
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.log.write(line)
            kind, *values = line.split()
            numbers = [int(v) for v in values]
            if kind == "click":
                self.clicks[numbers[0]] = numbers[1]
                if numbers[0] == TIMING_BEATS[-1] + 1:
                    threading.Thread(target=self._time_from_count_in, daemon=True).start()
            elif kind == "tap":
                self.taps.append(tuple(numbers))
            elif kind == "stamp":
                self.key_stamps.append(numbers[0])
            elif kind == "untapped":
                self.untapped.append(tuple(numbers))

    def _time_from_count_in(self):
        """Stamp to sound of the count-in's clicks, as soon as the recording
        holds them."""
        wanted = self.clicks[TIMING_BEATS[-1]] + follow_report.HEARD_WITHIN_NS + RECORDING_LAG_NS
        deadline = now() + 2
        while now() < deadline:
            try:
                rec = Recording(self.raw)
            except (OSError, ValueError, IndexError):
                rec = None
            if rec and rec.reads and rec.reads[-1][0] > wanted:
                self.heard_ns = follow_report.play_to_sound(rec, self.clicks, TIMING_BEATS)
                break
            time.sleep(0.02)
        if self.heard_ns is None:
            self.error = BenchError("the count-in's clicks were not heard in the recording")
            return
        self.send(f"heard {self.heard_ns}")
        self.on_count_in(self.clicks)

    def send(self, line):
        with self.lock:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()

    def close(self):
        with self.lock:
            self.proc.stdin.close()
        self.proc.wait(60)
        self.reader.join(10)
        self.log.close()
        if self.error:
            raise self.error


class Player:
    """The player sight_reading.sight_read hands the notes to: presses START
    (with the stall probe and the CPU count started beside), and passes each
    note to the click follower as its beat and its place after the beat."""

    def __init__(self, program, follower, ticks_per_beat, work, test_s):
        self.program, self.follower, self.ticks_per_beat = program, follower, ticks_per_beat
        self.work, self.test_s = work, test_s
        self.tapped = []

    def press_start(self):
        self.probe = Beside(self.test_s, os.path.join(self.work, "stalls.txt"))
        self.cpu_start = cpu_seconds(self.program.pid), now()
        self.load_start = load()
        pressed = now()
        self.program.press_start()
        # The START button took the focus; the keys go to the main window.
        subprocess.run(["xdotool", "windowfocus", str(self.program.wid)], check=False)
        return pressed

    def play(self, start_tick, ticks):
        beat, place = divmod(ticks, self.ticks_per_beat)
        self.follower.send(f"note {beat} {place * NS // TICKS_PER_SECOND}")

    def finish(self):
        pass


class Holder:
    """Holds the program for `hold_ms` across the due moments of HELD_BEATS,
    once the count-in gives the grid; keeps each hold as (from, to, ms)."""

    def __init__(self, program, hold_ms, ticks_per_beat):
        self.program, self.hold_ms, self.ticks_per_beat = program, hold_ms, ticks_per_beat
        self.holds = []
        self.placed = []  # ms from the beat's tick to the hold's start

    def start(self, clicks):
        if self.hold_ms > 0:
            first_tick = follow_report.start_tick(clicks, self.ticks_per_beat)
            threading.Thread(target=self._hold, args=(first_tick,), daemon=True).start()

    def _hold(self, first_tick):
        for beat in HELD_BEATS:
            tick_ns = follow_report.tick_start_ns(first_tick + beat * self.ticks_per_beat)
            time.sleep(max(0, tick_ns - HOLD_LEAD_NS - time.monotonic_ns()) / NS)
            held = time.monotonic_ns()
            os.kill(self.program.pid, signal.SIGSTOP)
            time.sleep(self.hold_ms / 1000)
            os.kill(self.program.pid, signal.SIGCONT)
            ended = time.monotonic_ns()
            self.holds.append((held, ended, (ended - held) / 1e6))
            self.placed.append((held - tick_ns) / 1e6)

    def text(self):
        if not self.holds:
            return ""
        return "; held " + ", ".join(f"{ms:.0f} ms from {at:+.1f} ms at beat {beat}" for (_, _, ms), at, beat
                                     in zip(self.holds, self.placed, HELD_BEATS))


def cpu_seconds(pid):
    """User and system time of every thread of `pid` so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def scored(program):
    """(perfect, near, way off, notes) of the test, from the program's data
    file."""
    reader = os.path.join(os.path.dirname(program.velvane), "tests", "read_datafile")
    folder = os.path.join(program.data_home, "Velvane")
    deadline = now() + 30
    while now() < deadline:
        out = subprocess.run([reader, folder], capture_output=True, text=True)
        data = dict(line.split("=", 1) for line in out.stdout.splitlines() if "=" in line)
        if data.get("line1") == "1":
            rows = int(data["line2"])
            return tuple(round(float(data[k]) * rows / 100) for k in ("line4", "line5", "line6")) + (rows,)
        time.sleep(0.25)
    raise BenchError("the test's result was not saved")


def run(program, recorder, work, inp, bpm, play_log_fd):
    ticks_per_beat = 60 * TICKS_PER_SECOND // bpm
    beat_ns = ticks_per_beat * NS // TICKS_PER_SECOND
    time.sleep(1)
    program.set_options(SIXTEEN_BARS)
    time.sleep(1)
    test_s = PRESTART_S + (BARS + 2) * BEATS * beat_ns / NS + 1
    raw = os.path.join(work, "rec.raw")
    rec_proc = start_recorder(recorder, raw, test_s + 2)
    time.sleep(0.5)
    hand = ["keys", str(program.wid), TAP_KEY] if inp == "keys" else ["midi", os.path.join(work, "midi-live.txt")]
    holder = Holder(program, int(os.environ.get("FOLLOW_HOLD_MS", "0")), ticks_per_beat)
    follower = ClickFollower(play_log_fd, beat_ns, hand, raw, os.path.join(work, "follower.txt"), holder.start)
    player = Player(program, follower, ticks_per_beat, work, test_s)
    played = sight_reading.sight_read(Screen(program, work), SOURCE_DIR, ticks_per_beat, EARLYCHANGE, BARS,
                                      player=player)
    rec_proc.wait()
    cpu = (cpu_seconds(program.pid) - player.cpu_start[0]) / (now() - player.cpu_start[1]) * 100
    load_end = load()
    follower.close()
    probe_line, wakeups = player.probe.result()
    stalls = wakeups + holder.holds  # what may have touched a click or a tap
    perfect, near, way_off, rows = scored(program)

    clicks = follower.clicks
    if len(clicks) < follow_report.COUNT_IN_BEATS:
        raise BenchError(f"{len(clicks)} clicks came in the program's play log")
    first_tick = follow_report.start_tick(clicks, ticks_per_beat)
    heard = follow_report.heard_clicks(Recording(raw), clicks)
    click_report = follow_report.Clicks(clicks, heard, first_tick, ticks_per_beat, stalls)
    taps = follow_report.Taps(follower.taps, follower.key_stamps, first_tick, ticks_per_beat, stalls,
                              inp == "keys")
    print(f"load {player.load_start} at START, {load_end} at the end; stall probe beside: {probe_line}")
    print(f"notes read {len(played.notes)}, played {len(follower.taps)}, untapped {len(follower.untapped)}"
          + (f"; not read in time: {', '.join(played.unread)}" if played.unread else ""))
    print(f"stamp to sound {follower.heard_ns / 1e6:.2f} ms (the count-in)")
    for line in click_report.lines() + taps.lines():
        print(line)
    server = os.environ.get("BENCH_SERVER", "pulseaudio")
    return (f"follow {inp} {server} {bpm} bpm: perfect {perfect} of {rows} ({100 * perfect / rows:.1f} %), "
            f"near {near}, way off {way_off}; {taps.summary(perfect)}; {click_report.summary()}; "
            f"{stall_text(wakeups)}; load {player.load_start}; "
            f"program {cpu:.1f} % of a core{holder.text()}")


class Screen:
    """What sight_reading.capture needs of a run: the main window and the
    environment of its display."""

    def __init__(self, program, work):
        self.window = (program.wid, program.menu + sight_reading.harness.CLIENT_HEIGHT)
        self.workdir = work

    def env(self):
        return dict(os.environ)


def open_play_log(work):
    """A FIFO for the program's play log, its read end open before the
    program starts (the program opens it without waiting for a reader)."""
    path = os.path.join(work, "plays.fifo")
    os.mkfifo(path)
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    os.environ["VELVANE_PLAY_LOG"] = path
    return fd


def main():
    velvane, write_datafile, recorder, work = sys.argv[1:5]
    inp = os.environ.get("FOLLOW_INPUT", "keys")
    bpm = int(os.environ.get("FOLLOW_BPM", "120"))
    settings = [f"tickspeed={60 * TICKS_PER_SECOND // bpm}", "listenplay=0", f"earlychange={EARLYCHANGE}"]
    if inp == "midi":
        settings.append("midiinput=1")
    play_log_fd = open_play_log(work)
    try:
        with Program(velvane, write_datafile, work, settings) as program:
            print(run(program, recorder, work, inp, bpm, play_log_fd))
            return 0
    except BenchError as e:
        print(f"follow {inp} {os.environ.get('BENCH_SERVER', 'pulseaudio')} {bpm} bpm: failed: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
