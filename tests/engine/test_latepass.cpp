// A pass of the test or replay clock that comes late (a busy desktop, a
// stall of the machine) costs at most its own click: every later click, bar
// line, caption, request and the test's end stay on the grid of the start,
// which the hits are scored on. Each run is compared with the same run whose
// passes all came on time.
#include "engine/clockphase.h"
#include "platform/numbers.h"
#include "scoring/resultswin.h"
#include "shell/module1.h"
#include "shell/velvane.h"
#include "support/app/app_fixture.h"
#include "support/doubles/recording_sound.h"
#include "support/doubles/seeded_random.h"
#include <algorithm>
#include <map>

using namespace Module1;
using platform::Val;

namespace {

// No pass runs from `from` to from + ticks - 1 (ticks after the start); the
// pass due at `from` comes at from + ticks.
struct Hold {
    int64_t from = 0, ticks = 0;
    bool covers(int64_t t) const { return t >= from && t < from + ticks; }
    int64_t resume() const { return from + ticks; }
};

const int64_t heldTicks[] = {2, 5, 20, 70};

bool isClick(const Event& e)
{
    return e.what.startsWith("hi@") || e.what.startsWith("low@");
}
bool isNote(const Event& e)
{
    return e.what.startsWith("note@");
}

// What the run with every pass on time becomes when the passes of `hold` do
// not run: what was due in it happens at the pass that ends it, and of the
// clicks due by then only the latest beat's is heard (late, still stamped for
// its beat's place); so of the notes (a listen bar's, a replay's), if that
// pass still sounds one (`notesGoOn`); the hit-strip clearing happens only if
// that pass still falls in its window, 9 to 6 ticks before the bar line.
// Nothing after the hold moves.
std::vector<Event> inPasses(std::vector<Event> log);

std::vector<Event> afterHold(const std::vector<Event>& onTime, Hold hold, bool notesGoOn)
{
    const int64_t resume = hold.resume();
    auto inHold = [&](const Event& e) { return e.tick >= hold.from && e.tick <= resume; };
    std::optional<size_t> lastClick, lastNote;
    for (size_t i = 0; i < onTime.size(); ++i) {
        if (isClick(onTime[i]) && inHold(onTime[i]))
            lastClick = i;
        if (isNote(onTime[i]) && inHold(onTime[i]) && notesGoOn)
            lastNote = i;
    }
    std::vector<Event> out;
    for (size_t i = 0; i < onTime.size(); ++i) {
        Event e = onTime[i];
        if (isClick(e) || isNote(e)) {
            if (inHold(e) && i != lastClick && i != lastNote)
                continue;
        } else if (hold.covers(e.tick)) {
            constexpr int64_t clearingWindow = 3;
            if (e.what == "strip cleared" && resume > e.tick + clearingWindow)
                continue;
        }
        if (hold.covers(e.tick))
            e.tick = resume;
        out.push_back(e);
    }
    return inPasses(out);
}

// The order of what happens inside one pass is not what these tests check.
std::vector<Event> inPasses(std::vector<Event> log)
{
    std::sort(log.begin(), log.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.what < b.what;
    });
    return log;
}

class LatePassTest : public AppTest {
protected:
    // The tick a sound was stamped for, after T (-1: no tick's place).
    int64_t stampedTick(const sound::RecordingSoundOutput::Play& p, int64_t T) const
    {
        if (!p.askedAtNs)
            return -1;
        const int64_t tick = platform::ticksFromNanoseconds(*p.askedAtNs);
        return clockphase::soundStampNs(tick) == *p.askedAtNs ? tick - T : -1;
    }

    // The sounds played since `from`, as events at tick t.
    void logSounds(std::vector<Event>& log, size_t from, int64_t t, int64_t T) const
    {
        for (size_t i = from; i < sound.played.size(); ++i) {
            const auto& p = sound.played[i];
            const bool click = p.name == "hi.wav" || p.name == "low.wav";
            const QString kind = click ? p.name.chopped(4) : QStringLiteral("note");
            log.push_back({t, kind + "@" + QString::number(stampedTick(p, T))});
        }
    }

    // The clock's state after a pass: where the bar line and the hit times'
    // origin stand, the beats counted, the caption and the phases.
    struct State {
        QString caption;
        int64_t barLine, lastBeat, beats, origin;
        bool countin, listening, allowplay, running;
        bool operator==(const State&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const State& s)
    {
        return os << s.caption.toStdString() << " bar line " << s.barLine << " beat " << s.lastBeat << " ("
                  << s.beats << ") origin " << s.origin << (s.countin ? " count-in" : "")
                  << (s.listening ? " listening" : "") << (s.allowplay ? " open" : "") << (s.running ? " running" : "");
    }

    static State stateOf(Window1& w, int64_t T, bool running)
    {
        return State{w.lisplaylabel->text() + " " + QString::number(platform::textColor(w.lisplaylabel), 16),
                     startruntime - T, w.lastticktime, metcount, w.continuoustime - T, countin,
                     w.listening, w.allowplay, running};
    }

    // A run, one pass a tick but for `hold`: what it played, requested and
    // cleared at the tick of each pass, and its state after each pass.
    struct Run {
        std::vector<Event> events;
        std::map<int64_t, State> states;
        int64_t end = -1;
    };

    // A whole test.
    Run runTest(bool listenplay, int64_t tempo, int64_t beats, std::optional<Hold> hold)
    {
        Window1& w = openWindow();
        App()->Randomizer = std::make_unique<platform::SeededRandom>(35);
        w.listenplay = listenplay;
        tickspeed = tempo;
        w.beatsinbar = beats;
        sound.played.clear();
        const int64_t T = startTest();
        Run run;
        logSounds(run.events, 0, 0, T);
        sound.played.clear();
        int64_t page = w.pagenumber;
        for (int64_t t = T; w.Timer1->Enabled() && t < T + 4000; ++t) {
            if (hold && hold->covers(t - T))
                continue;
            clock.now = t;
            w.place[50] = 7; // a dot only the clearing removes
            const size_t played = sound.played.size();
            w.Timer1_Action();
            const int64_t at = t - T;
            logSounds(run.events, played, at, T);
            if (w.pagenumber != page)
                run.events.push_back({at, "bar " + QString::number(w.pagenumber) + " requested"});
            page = w.pagenumber;
            if (w.place[50] == -1)
                run.events.push_back({at, "strip cleared"});
            run.states[at] = stateOf(w, T, w.Timer1->Enabled());
            run.end = at;
        }
        EXPECT_TRUE(box.shown.isEmpty()) << box.shown.join("|").toStdString();
        resetCase();
        return run;
    }

    // The run with a pass held back, against the same run on time: the sounds
    // and events as afterHold says, the same state after every pass from the
    // late one on, and the same end, or the late pass's when the end fell in
    // the hold.
    static void expectOnTheGrid(const Run& late, const Run& onTime, Hold hold, bool replay)
    {
        // A replay sounds its hits to the end, a test's notes sound in a
        // listen bar: the late pass sounds one if it falls in the listen bar.
        const auto resumed = onTime.states.find(hold.resume());
        const bool notesGoOn = replay || (resumed != onTime.states.end() && resumed->second.listening);
        EXPECT_EQ(inPasses(late.events), afterHold(onTime.events, hold, notesGoOn));
        EXPECT_EQ(late.end, hold.covers(onTime.end) ? hold.resume() : onTime.end);
        for (const auto& [tick, state] : late.states) {
            if (tick < hold.resume() || !onTime.states.count(tick))
                continue;
            EXPECT_EQ(state, onTime.states.at(tick)) << "after the pass at " << tick;
        }
    }
};

struct TestCase {
    const char* what;
    bool listenplay;
    int64_t tempo, beats;
    std::vector<int64_t> holdsFrom; // ticks after the start
};

} // namespace

TEST_F(LatePassTest, ALateTestPassMovesOnlyItsOwnClick)
{
    const TestCase cases[] = {
        // Bar span 240; the count-in's bar line at 240, the end at 960 + 161.
        {"continuous, 60 ticks a beat", false, 60, 4, {60, 100, 235, 470, 535, 1100}},
        // Bar span 90; the end at 360 + 51.
        {"continuous, 30 ticks a beat", false, 30, 3, {30, 85, 178, 395}},
        // The last play bar ends the test at its bar line, 2160.
        {"listen and play, 60 ticks a beat", true, 60, 4, {60, 230, 441, 715, 935, 2150}},
        // Bar span 90, the end at 810.
        {"listen and play, 30 ticks a beat", true, 30, 3, {30, 85, 130, 265, 800}},
    };
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Run onTime = runTest(c.listenplay, c.tempo, c.beats, std::nullopt);
        ASSERT_FALSE(onTime.states.at(onTime.end).running) << "the test ended";
        for (int64_t from : c.holdsFrom) {
            for (int64_t ticks : heldTicks) {
                const Hold hold{from, ticks};
                SCOPED_TRACE(::testing::Message() << "no pass from " << from << " for " << ticks << " ticks");
                expectOnTheGrid(runTest(c.listenplay, c.tempo, c.beats, hold), onTime, hold, false);
            }
        }
    }
}

// The scoring grid does not move with a late click: a tap on a beat's
// onset after a late pass scores on time.
TEST_F(LatePassTest, AHitAfterALatePassIsTimedFromTheTestsStart)
{
    Window1& w = openWindow();
    w.listenplay = false;
    const int64_t T = startTest();
    for (int64_t t = T; t <= T + 299; ++t) {
        if (t >= T + 60 && t < T + 130)
            continue; // a stall of 70 ticks over the first beat and the second
        clock.now = t;
        w.Timer1_Action();
    }
    EXPECT_EQ(startruntime, T + 240) << "the count-in's bar line on the grid";
    clock.now = T + 300;
    EXPECT_TRUE(w.TextField1_KeyDown(" "));
    EXPECT_EQ(w.notelist->Cell(0, 1), "60");
}

TEST_F(LatePassTest, ALateReplayPassMovesOnlyItsOwnClick)
{
    // Hits a little off their notes, as played; the replay runs at 45 ticks a
    // beat, the test was at 60.
    const QStringList hits{"-3", "58", "121", "150", "181", "239", "302", "330", "361", "420", "481", "540", "600"};
    auto replay = [&](std::optional<Hold> hold) {
        Window1& w = openWindow();
        lasttesttickspeed = 60;
        tickspeed = 45;
        w.beatsinbar = 3;
        for (const QString& hit : hits) {
            w.notelist->AddRow(hit);
            w.notelist->setCell(w.notelist->LastIndex(), 1, hit);
            w.notelist->setCell(w.notelist->LastIndex(), 3, QStringLiteral("2"));
        }
        w.BevelButton3_Action();
        resultswin& r = *resultswin::existing();
        const int64_t T = clock.now;
        sound.played.clear();
        r.BevelButton1_Action();
        Run run;
        logSounds(run.events, 0, 0, T);
        size_t played = sound.played.size();
        for (int64_t t = T; w.replaytimer->Enabled() && t < T + 2000; ++t) {
            if (hold && hold->covers(t - T))
                continue;
            clock.now = t;
            w.replaytimer_Action();
            logSounds(run.events, played, t - T, T);
            played = sound.played.size();
            run.states[t - T] = stateOf(w, T, w.replaytimer->Enabled());
            run.end = t - T;
        }
        delete resultswin::existing();
        resetCase();
        return run;
    };
    const Run onTime = replay(std::nullopt);
    ASSERT_EQ(onTime.end, 450) << "the last hit, 600 at 45 ticks a beat";
    for (int64_t from : {45, 130, 134, 270, 400}) {
        for (int64_t ticks : heldTicks) {
            const Hold hold{from, ticks};
            SCOPED_TRACE(::testing::Message() << "no pass from " << from << " for " << ticks << " ticks");
            expectOnTheGrid(replay(hold), onTime, hold, true);
        }
    }
}
