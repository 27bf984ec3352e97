#!/usr/bin/env python3
"""How often this machine stalls: processes that each sleep 1 ms at a time
and note every wake-up that comes late. Nothing else needs to run; a machine
whose sleepers wake tens of milliseconds late now and then delays a tap, a
key's way through the X server and a sound alike, whatever the program does.

stall_probe.py [SECONDS] [PROCESSES] [--times FILE]
    (default 30 s, 2 processes). Prints one line: the late wake-ups a
    sleeper, the stalls (later than 20 ms) a sleeper and the latest. With
    --times, FILE gets one line a late wake-up, "START_NS DELAY_MS": when the
    sleep began on the monotonic clock and how late it ended, so that a
    benchmark run beside it can tell which of its moments a stall touched
    (read them with late_wakeups()).
"""
import argparse
import os
import subprocess
import sys
import time
from multiprocessing import Process, Queue

SLEEP_S = 0.001
LATE_MS = 5      # a wake-up later than this is counted
STALL_MS = 20    # ... and as a stall past this
SLEEPERS = 2


def probe(out, seconds):
    late = []
    end = time.monotonic() + seconds
    while (start := time.monotonic_ns()) / 1e9 < end:
        time.sleep(SLEEP_S)
        delay_ms = (time.monotonic_ns() - start) / 1e6 - SLEEP_S * 1000
        if delay_ms > LATE_MS:
            late.append((start, delay_ms))
    out.put(late)


def late_wakeups(path):
    """(from_ns, to_ns, delay_ms) of each late wake-up a --times file holds:
    the stretch in which the sleeper should have woken and did not."""
    found = []
    with open(path) as f:
        for line in f:
            start, delay_ms = line.split()
            begin = int(start) + int(SLEEP_S * 1e9)
            found.append((begin, begin + int(float(delay_ms) * 1e6), float(delay_ms)))
    return found


class Beside:
    """The probe run beside a measurement, in a process of its own, for
    `seconds`; result() waits for its end and gives its line and its late
    wake-ups (late_wakeups) from `times_path`."""

    def __init__(self, seconds, times_path):
        self.seconds, self.times_path = seconds, times_path
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), str(seconds), str(SLEEPERS),
                                      "--times", times_path], stdout=subprocess.PIPE, text=True)

    def result(self):
        line = self.proc.communicate(timeout=self.seconds + 30)[0].strip()
        return line, late_wakeups(self.times_path)


def stall_text(wakeups):
    """The stalls of a run beside, as the benchmarks' lines give them."""
    stalls = sum(1 for _, _, d in wakeups if d > STALL_MS) / SLEEPERS
    latest = max((d for _, _, d in wakeups), default=0)
    return f"stalls {stalls:.1f} a sleeper, the latest {latest:.0f} ms"


def summary(delays, count, seconds):
    ordered = sorted(delays)
    stalls = [d for d in ordered if d > STALL_MS]
    return (f"{count} sleepers for {seconds:.0f} s: {len(ordered) / count:.1f} wake-ups a sleeper later than "
            f"{LATE_MS} ms, {len(stalls) / count:.1f} later than {STALL_MS} ms, the latest "
            f"{ordered[-1] if ordered else 0:.1f} ms")


def main():
    parser = argparse.ArgumentParser(description="Counts the late wake-ups of 1 ms sleepers.")
    parser.add_argument("seconds", nargs="?", type=float, default=30)
    parser.add_argument("processes", nargs="?", type=int, default=SLEEPERS)
    parser.add_argument("--times", help="write each late wake-up's start and delay to this file")
    args = parser.parse_args()
    out = Queue()
    procs = [Process(target=probe, args=(out, args.seconds)) for _ in range(args.processes)]
    for p in procs:
        p.start()
    results = [out.get() for _ in procs]
    for p in procs:
        p.join()
    if args.times:
        with open(args.times, "w") as f:
            for start, delay_ms in sorted(w for late in results for w in late):
                f.write(f"{start} {delay_ms:.3f}\n")
    print(summary([d for late in results for _, d in late], args.processes, args.seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
