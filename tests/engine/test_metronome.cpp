// The metronome's beat step that the test and replay clocks share: the clicks,
// the last-beat and bar-line duties, and beats counted on the grid of the
// first bar line, each click stamped for its place in its beat's tick.
#include "engine/clockphase.h"
#include "shell/module1.h"
#include "support/app/app_fixture.h"
#include "support/doubles/recording_sound.h"

using namespace Module1;

namespace {

class MetronomeTest : public AppTest {
protected:
    // One beat step per tick from the bar line at T, with newtick worked out
    // as the clocks do; `late` ticks are skipped, as a pass that comes late.
    // Every click must be stamped for the place of a tick on the grid; the
    // event is the tick of its pass, and `stamped` the ticks it was stamped for.
    std::vector<Event> run(Window1& w, int64_t beat, int64_t ticks, bool duties, std::vector<int64_t> late = {})
    {
        std::vector<Event> heard;
        startruntime = T;
        w.lastticktime = 0;
        metcount = 0;
        int64_t now = T;
        // Clicks and duties in the order they happen.
        auto clicks = [&] {
            for (const sound::RecordingSoundOutput::Play& p : sound.played) {
                heard.push_back({now - T, p.name});
                stamped.push_back(p.askedAtNs ? stampedTick(*p.askedAtNs) - T : -1);
            }
            sound.played.clear();
        };
        auto note = [&](const char* what) {
            clicks();
            heard.push_back({now - T, QString::fromLatin1(what)});
        };
        for (now = T; now <= T + ticks; ++now) {
            if (std::find(late.begin(), late.end(), now - T) != late.end())
                continue;
            clock.now = now;
            w.newtick = (now - startruntime) - w.lastticktime;
            sound.played.clear();
            if (duties)
                w.metronomebeat(beat, true, [&] { note("last beat"); }, [&] { note("bar line"); });
            else
                w.metronomebeat(beat, true, nullptr, nullptr);
            clicks();
        }
        return heard;
    }

    // The tick a stamp is the place of (-1 if it is no tick's place).
    static int64_t stampedTick(int64_t stampNs)
    {
        const int64_t tick = platform::ticksFromNanoseconds(stampNs);
        return clockphase::soundStampNs(tick) == stampNs ? tick : -1;
    }

    const int64_t T = 3000;
    std::vector<int64_t> stamped;
};

} // namespace

TEST_F(MetronomeTest, ClicksEveryBeatOnTheGridAndHiOnTheBarLine)
{
    struct Case {
        const char* what;
        int64_t beats, beat;
        bool duties;
        std::vector<int64_t> late;
        std::vector<Event> heard;
        std::vector<int64_t> stamped; // the ticks the clicks are stamped for
    };
    const std::vector<Case> cases = {
        {"two beats", 2, 60, true, {},
         {{60, "low.wav"}, {60, "last beat"}, {120, "hi.wav"}, {120, "bar line"},
          {180, "low.wav"}, {180, "last beat"}, {240, "hi.wav"}, {240, "bar line"}},
         {60, 120, 180, 240}},
        {"three beats", 3, 50, true, {},
         {{50, "low.wav"}, {100, "low.wav"}, {100, "last beat"}, {150, "hi.wav"}, {150, "bar line"}},
         {50, 100, 150}},
        {"four beats, no duties", 4, 40, false, {},
         {{40, "low.wav"}, {80, "low.wav"}, {120, "low.wav"}, {160, "hi.wav"}},
         {40, 80, 120, 160}},
        {"a late pass moves only its own beat", 3, 50, true, {50, 51},
         {{52, "low.wav"}, {100, "low.wav"}, {100, "last beat"}, {150, "hi.wav"}, {150, "bar line"}},
         {50, 100, 150}},
        {"a late bar line moves only itself", 3, 50, true, {150, 151, 152, 153, 154},
         {{50, "low.wav"}, {100, "low.wav"}, {100, "last beat"}, {155, "hi.wav"}, {155, "bar line"},
          {200, "low.wav"}, {250, "low.wav"}, {250, "last beat"}, {300, "hi.wav"}, {300, "bar line"}},
         {50, 100, 150, 200, 250, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window1& w = openWindow();
        w.beatsinbar = c.beats;
        stamped.clear();
        const int64_t ticks = c.heard.back().tick;
        // The last beat's duty runs after its click, the bar line's after `hi`.
        EXPECT_EQ(run(w, c.beat, ticks, c.duties, c.late), c.heard);
        EXPECT_EQ(stamped, c.stamped) << "each click stamped for its beat's place on the grid";
        EXPECT_EQ(metcount, 0) << "counted anew after the bar line";
        EXPECT_EQ(startruntime, T + ticks) << "the bar line restarts the position in the bar";
        resetCase();
    }
}

// The bar line is the bar's place on the grid, whenever the pass that counts
// it comes; a beat counted without a click (an overdue one before the latest)
// still runs its duties.
TEST_F(MetronomeTest, TheBarLineIsOnTheGridAndASilentBeatKeepsItsDuties)
{
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "clicked" : "silent");
        Window1& w = openWindow();
        w.beatsinbar = 2;
        startruntime = T;
        w.lastticktime = 60;
        metcount = 1;
        clock.now = T + 127; // the bar line was due at T + 120
        w.newtick = 67;
        sound.played.clear();
        int64_t duringBarLine = -1;
        w.metronomebeat(60, click, nullptr, [&] { duringBarLine = metcount; });
        EXPECT_EQ(startruntime, T + 120);
        EXPECT_EQ(w.lastticktime, 0);
        EXPECT_EQ(duringBarLine, 2) << "the bar line's duties run before the count starts again";
        EXPECT_EQ(metcount, 0);
        EXPECT_EQ(sound.names(), click ? QStringList{"hi.wav"} : QStringList{});
        resetCase();
    }
}
