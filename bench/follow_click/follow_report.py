"""What a run of follow_click.py comes to: where the clicks were played and
heard against the program's grid, which taps reached the program in their
moment's tick, and which of those the program can have scored perfect.

The grid is the program's: beat k of a test (k = 0 at the count-in's first
click) is due at tick start + k beats, and a note at its beat's tick plus its
place in the beat; a hit is perfect on the note's own tick. The start is read
off the count-in's play stamps (each stamped in its beat's tick)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "harness"))
from harness import TICKS_PER_SECOND  # noqa: E402
from recording import median  # noqa: E402
from xtest import stamp_arrival_ns  # noqa: E402

NS = 1_000_000_000
COUNT_IN_BEATS = 4
# A click starts above the threshold after this long below it; the tail of a
# hit sound, which rises above it again and again, does not.
ONSET_QUIET_NS = 20_000_000
HEARD_WITHIN_NS = 60_000_000  # a click is heard this long after its stamp at most
# A stall touches a click from a pass before its beat's tick to where it is
# heard, and a tap from its wake-up before its moment to its arrival.
PASS_NS = 10_000_000
WAKE_BEFORE_NS = 2_000_000
MIDDLE_SHARE = 0.9


def ticks_at(ns):
    """The program's tick of monotonic time `ns`."""
    return ns // NS * TICKS_PER_SECOND + ns % NS * TICKS_PER_SECOND // NS


def tick_start_ns(tick):
    """The first nanosecond of tick `tick`, as the program counts ticks."""
    return tick // TICKS_PER_SECOND * NS + (tick % TICKS_PER_SECOND * NS + TICKS_PER_SECOND - 1) // TICKS_PER_SECOND


def start_tick(clicks, ticks_per_beat):
    """The test clock's start tick, from the count-in's play stamps."""
    starts = sorted(ticks_at(stamp) - beat * ticks_per_beat for beat, stamp in clicks.items()
                    if beat < COUNT_IN_BEATS)
    return starts[len(starts) // 2]


def heard_clicks(rec, clicks):
    """beat -> monotonic ns where its click starts in the recording: the
    first onset within HEARD_WITHIN_NS after the stamp. A click that a hit
    sound still covers has no onset of its own and is left out."""
    onsets = [rec.monotonic_ns(i) for i in rec.onsets(ONSET_QUIET_NS)]
    heard = {}
    for beat, stamp in clicks.items():
        found = next((t for t in onsets if stamp <= t <= stamp + HEARD_WITHIN_NS), None)
        if found is not None:
            heard[beat] = found
    return heard


def play_to_sound(rec, clicks, beats):
    """Median from stamp to onset of the clicks of `beats` heard so far, or
    None."""
    heard = heard_clicks(rec, {b: clicks[b] for b in beats if b in clicks})
    gaps = sorted(heard[b] - clicks[b] for b in heard)
    return int(median(gaps)) if gaps else None


def touched(stalls, begin, end):
    return any(a < end and b > begin for a, b, _ in stalls)


def spreads(places):
    """(whole spread, spread of the middle MIDDLE_SHARE) of `places` in ms:
    the recording's own time base moves a click now and then by a
    millisecond or two, which the second leaves out."""
    ordered = sorted(places)
    cut = int(len(ordered) * (1 - MIDDLE_SHARE) / 2)
    middle = ordered[cut:len(ordered) - cut]
    return ordered[-1] - ordered[0], middle[-1] - middle[0]


def spread_text(places):
    if not places:
        return "none heard"
    ordered = sorted(places)
    whole, middle = spreads(ordered)
    return (f"{ordered[0]:.1f} / {median(ordered):.1f} / {ordered[-1]:.1f} ms, spread {whole:.1f} ms, of the middle "
            f"{MIDDLE_SHARE:.0%} {middle:.1f} ms ({len(ordered)} clicks)")


class Clicks:
    """The clicks against the grid: how many ticks each was played off its
    beat's tick, and where in that tick it was heard."""

    def __init__(self, clicks, heard, first_tick, ticks_per_beat, stalls):
        self.off = {b: ticks_at(s) - (first_tick + b * ticks_per_beat) for b, s in clicks.items()}
        # Where in its beat's tick each click is stamped: the program's own
        # part of where it is heard, without the sound path's.
        self.stamped = [(s - tick_start_ns(first_tick + b * ticks_per_beat)) / 1e6 for b, s in clicks.items()]
        self.places, self.calm_places = [], []
        for beat, at in heard.items():
            tick_ns = tick_start_ns(first_tick + beat * ticks_per_beat)
            place = (at - tick_ns) / 1e6
            self.places.append(place)
            if not touched(stalls, tick_ns - PASS_NS, at):
                self.calm_places.append(place)
        self.count = len(clicks)
        self.last = max(clicks) if clicks else None
        self.missing = [b for b in range(self.last + 1) if b not in clicks] if clicks else []

    def lines(self):
        moved = {b: o for b, o in self.off.items() if o}
        return [f"clicks {self.count}, beats left out {self.missing or 'none'}; played off their beat's tick "
                f"(beat: ticks) {moved or 'none'}",
                f"heard into their beat's tick: {spread_text(self.places)}; of the clicks no stall touched: "
                f"{spread_text(self.calm_places)}",
                f"stamped into their beat's tick: {spread_text(self.stamped)}"]

    def summary(self):
        end = self.off.get(self.last, 0) if self.last is not None else 0
        most = max(self.off.values(), key=abs, default=0)
        spread = "heard none" if not self.calm_places else \
            "heard spread {:.1f} ms, middle {:.0%} {:.1f} ms".format(spreads(self.calm_places)[0], MIDDLE_SHARE,
                                                                     spreads(self.calm_places)[1])
        return f"clicks off the grid at the end {end:+d} ticks, at most {most:+d}; {spread}"


class Taps:
    """Each tap against its note: on time when it reached the program in its
    moment's tick (a key: the X server's stamp; a Note On: written before its
    moment), perfect when that is the note's tick on the grid."""

    def __init__(self, taps, key_stamps, first_tick, ticks_per_beat, stalls, keys):
        self.rows = []
        self.keys = keys
        self.lost = None
        if keys and len(key_stamps) != len(taps):
            self.lost = f"{len(key_stamps)} presses reached the window for {len(taps)} taps"
        for n, (beat, after_ns, moment, sent) in enumerate(sorted(taps, key=lambda t: t[3])):
            if keys:
                arrival = stamp_arrival_ns(key_stamps[n]) if n < len(key_stamps) else None
                on_time = arrival is not None and ticks_at(arrival) == ticks_at(moment)
            else:
                arrival, on_time = moment, sent <= moment
            onset = first_tick + beat * ticks_per_beat + round(after_ns * TICKS_PER_SECOND / NS)
            perfect = arrival is not None and ticks_at(arrival) == onset
            calm = not touched(stalls, moment - WAKE_BEFORE_NS, arrival or sent)
            self.rows.append((beat, moment, sent, arrival, on_time, perfect, calm, ticks_at(moment) == onset))

    def count(self, on_time=None, calm=None):
        rows = [r for r in self.rows if (on_time is None or r[4] == on_time) and (calm is None or r[6] == calm)]
        return len(rows), sum(1 for r in rows if r[5])

    def lines(self):
        out = []
        if not self.rows:
            out.append("no taps")
        elif self.keys:
            late = sorted((r[2] - r[1]) / 1e6 for r in self.rows)
            way = sorted((r[3] - r[2]) / 1e6 for r in self.rows if r[3] is not None)
            out.append(f"taps {len(self.rows)}: sent {late[0]:.2f} / {median(late):.2f} / {late[-1]:.2f} ms after "
                       f"their moment; stamped {way[0]:.2f} / {median(way):.2f} / {way[-1]:.2f} ms after their send")
        else:
            ahead = sorted((r[1] - r[2]) / 1e6 for r in self.rows)
            out.append(f"notes {len(self.rows)}: written {ahead[0]:.2f} / {median(ahead):.2f} / {ahead[-1]:.2f} ms "
                       "before their moment")
        off_grid = sum(1 for r in self.rows if not r[7])
        out.append(f"moments (where the clicks were heard) outside their note's tick: {off_grid}")
        for what, on_time, calm in (("on time", True, None), ("late", False, None),
                                    ("on time, no stall near", True, True)):
            n, perfect = self.count(on_time, calm)
            out.append(f"{what}: {n}, perfect by the grid {perfect}")
        if self.lost:
            out.append(self.lost)
        return out

    def summary(self, program_perfect):
        n, perfect = self.count(on_time=True)
        _, all_perfect = self.count()
        agree = "" if all_perfect == program_perfect else \
            f" (by the grid {all_perfect} perfect of all, the program {program_perfect}: the taps do not pair up)"
        share = f"{100 * perfect / n:.1f} %" if n else "-"
        return f"on time {n} of {len(self.rows)}, perfect {perfect} of them ({share}){agree}"
