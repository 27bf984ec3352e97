// Where the test and replay clocks' passes fall against the ticks, and where
// the clicks are heard: a start at any place in a tick is moved to 2 ms after
// a boundary, so the passes keep one phase against the ticks, and every click
// is handed to the sound output stamped to be heard in the middle of its
// beat's tick, whichever pass sees the beat. The clock runs on simulated
// nanoseconds; each timer fires exactly when it is due.
#include "engine/clockphase.h"
#include "scoring/resultswin.h"
#include "shell/module1.h"
#include "support/app/app_fixture.h"
#include "support/doubles/recording_sound.h"

using namespace Module1;

namespace {

constexpr int64_t ms = 1'000'000;
using platform::tickNanoseconds;
// A tick boundary (a whole second) far from the clock's origin.
constexpr int64_t boundary = 5'000 * 1'000'000'000LL;

// Where each start lands, for starts all over two ticks: at 2 ms into a tick,
// within the half millisecond a timer's whole-millisecond delay allows, and
// never more than a tick later.
TEST(ClockPhase, AStartAnywhereInATickWaitsUntilTwoMillisecondsIntoOne)
{
    for (int64_t ns = boundary; ns < boundary + 2 * tickNanoseconds; ns += 100'000) {
        const int wait = clockphase::waitMs(platform::nanosecondsToNextTick(ns));
        const int64_t landing = ns + wait * ms;
        const int64_t into = tickNanoseconds - platform::nanosecondsToNextTick(landing);
        ASSERT_GE(wait, 0) << ns - boundary;
        ASSERT_LE(wait, 17) << ns - boundary;
        ASSERT_GE(into, clockphase::startNs - ms / 2) << "start at " << ns - boundary << " ns, wait " << wait;
        ASSERT_LE(into, clockphase::startNs + ms / 2) << "start at " << ns - boundary << " ns, wait " << wait;
    }
}

class ClockPhaseTest : public AppTest {
protected:
    void at(int64_t ns)
    {
        now = ns;
        clock.setNanoseconds(ns);
    }

    // How far into its tick the clock stands.
    int64_t intoTick() const { return tickNanoseconds - clock.toNextTick; }

    // Fires a timer whose count is up after `delayMs`, as the event loop would.
    void fireAfter(platform::Timer& timer, int delayMs)
    {
        at(now + delayMs * ms);
        timer.Fire();
    }

    // Where a click was handed to the sound output and what it was stamped
    // for.
    struct Click {
        int64_t playedNs, stampNs;
    };

    // Runs the clock's passes, each when the timer has it due, and the clicks
    // they hand over. After every pass the beats counted are those whose
    // ticks have come, none ahead: a click handed over in the pass before its
    // beat leaves the count to the beat's own tick.
    std::vector<Click> clicks(platform::Timer& clockTimer, int passes, int64_t origin, int64_t beat)
    {
        std::vector<Click> out;
        for (int n = 1; n <= passes && clockTimer.Enabled(); ++n) {
            at(clockTimer.NextDue());
            const size_t before = sound.played.size();
            clockTimer.Fire();
            for (size_t i = before; i < sound.played.size(); ++i)
                if (sound.played[i].name == "hi.wav" || sound.played[i].name == "low.wav")
                    out.push_back({now, sound.played[i].askedAtNs.value_or(-1)});
            if (clockTimer.Enabled()) {
                EXPECT_EQ(startruntime + window->lastticktime - origin, (clock.now - origin) / beat * beat)
                    << "beats counted by the pass at " << now << " ns";
            }
        }
        return out;
    }

    // Every click stamped to be heard in the middle of its beat's tick on the
    // grid from `origin`, and handed over no earlier than one pass before
    // that stamp and no later.
    static void expectHeardInTheMiddle(const std::vector<Click>& clicks, int64_t origin, int64_t beat)
    {
        for (size_t k = 0; k < clicks.size(); ++k) {
            const int64_t tick = origin + int64_t(k) * beat;
            const int64_t heard = clicks[k].stampNs + clockphase::soundWayNs;
            EXPECT_EQ(heard - platform::tickStartNanoseconds(tick), tickNanoseconds / 2) << "click " << k;
            EXPECT_GE(clicks[k].stampNs - clicks[k].playedNs, 0) << "click " << k << " handed over late";
            EXPECT_LE(clicks[k].stampNs - clicks[k].playedNs, clockphase::periodNs) << "click " << k;
        }
    }

    int64_t now = 0;
};

const int64_t tempos[] = {60, 30, 45, 40, 61, 36, 80, 20};

// The starting places: across a whole tick.
std::vector<int64_t> startingPlaces()
{
    std::vector<int64_t> places;
    for (int64_t p = 0; p < tickNanoseconds; p += 700'000)
        places.push_back(p);
    places.push_back(tickNanoseconds - 1);
    return places;
}

// START at any place in a tick, and the pre-start timer on time or late (the
// event loop here ran a 2000 ms timer 2 to 3 ms late): whatever the tempo,
// whichever pass first sees a beat's tick, every click is heard in the middle
// of its tick.
TEST_F(ClockPhaseTest, ATestStartedAnywhereInATickHasEveryClickHeardInTheMiddleOfItsTick)
{
    for (int64_t tempo : tempos) {
        SCOPED_TRACE(tempo);
        for (int64_t place : startingPlaces()) {
            const int64_t late = place % 3 * 1'300'000;
            SCOPED_TRACE(::testing::Message() << "START " << place << " ns into a tick, wait " << late << " ns late");
            Window1& w = openWindow();
            w.listenplay = false;
            tickspeed = tempo;
            at(boundary + place);
            w.BevelButton1_Action(); // START
            sound.played.clear();
            ASSERT_EQ(w.prestarttimer->Period(), 2000);
            at(now + late);
            fireAfter(*w.prestarttimer, 2000);
            if (w.prestarttimer->FirstDelay() >= 0) {
                EXPECT_TRUE(w.prestarttimer->Enabled()) << "the wait goes on";
                EXPECT_FALSE(w.Timer1->Enabled());
                fireAfter(*w.prestarttimer, w.prestarttimer->FirstDelay());
            }
            ASSERT_TRUE(w.Timer1->Enabled());
            EXPECT_FALSE(w.prestarttimer->Enabled());
            EXPECT_NEAR(intoTick(), clockphase::startNs, ms / 2) << "the clock starts at its place in a tick";

            // The count-in's first click, at the start.
            ASSERT_EQ(sound.names(), QStringList{"hi.wav"});
            std::vector<Click> all{{now, sound.played[0].askedAtNs.value_or(-1)}};
            const int64_t origin = startruntime;
            // The count-in and a bar, and the pass that sees the last beat.
            const int passes = static_cast<int>(2 * 4 * tempo * tickNanoseconds / clockphase::periodNs) + 1;
            for (const Click& c : clicks(*w.Timer1, passes, origin, tempo))
                all.push_back(c);
            ASSERT_EQ(all.size(), 1u + 8u);
            expectHeardInTheMiddle(all, origin, tempo);
            resetCase();
        }
    }
}

TEST_F(ClockPhaseTest, AReplayStartedAnywhereInATickHasEveryClickHeardInTheMiddleOfItsTick)
{
    for (int64_t tempo : {60, 40}) {
        for (int64_t place : startingPlaces()) {
            SCOPED_TRACE(::testing::Message() << tempo << " ticks a beat, started " << place << " ns into a tick");
            Window1& w = openWindow();
            lasttesttickspeed = 60;
            tickspeed = tempo;
            for (const char* hit : {"0", "60", "120", "180", "240", "300", "360", "420", "480"}) {
                w.notelist->AddRow(QString::fromLatin1(hit));
                w.notelist->setCell(w.notelist->LastIndex(), 1, QString::fromLatin1(hit));
                w.notelist->setCell(w.notelist->LastIndex(), 3, QStringLiteral("0"));
            }
            w.BevelButton3_Action();
            resultswin& r = *resultswin::existing();
            at(boundary + place);
            sound.played.clear();
            r.BevelButton1_Action();
            EXPECT_TRUE(w.replaytimer->Enabled()) << "the replay runs from the press";
            if (w.replaytimer->FirstDelay() >= 0) {
                EXPECT_TRUE(sound.played.empty()) << "the first click waits for the start";
                fireAfter(*w.replaytimer, w.replaytimer->FirstDelay());
            }
            ASSERT_EQ(sound.names(), QStringList{"hi.wav"});
            EXPECT_EQ(clock.now, startruntime) << "the origin is read at the start";
            std::vector<Click> all{{now, sound.played[0].askedAtNs.value_or(-1)}};
            const int64_t origin = startruntime;
            for (const Click& c : clicks(*w.replaytimer, int(2 * 4 * tempo * tickNanoseconds / clockphase::periodNs), origin, tempo))
                all.push_back(c);
            ASSERT_GE(all.size(), 8u);
            expectHeardInTheMiddle(all, origin, tempo);
            delete resultswin::existing();
            resetCase();
        }
    }
}

// A click is handed over ahead only for a beat that comes: a listen-and-play
// test ends at its last bar line, which is not clicked, and a replay ends
// with its last hit, after which no beat is clicked; with passes that fall
// just before a tick's boundary as well as after it.
TEST_F(ClockPhaseTest, NoClickIsHandedOverForABeatAfterTheEnd)
{
    for (int64_t tempo : {40, 44, 50}) {
        for (int64_t place : {0, 3'000'000, 9'000'000, 14'000'000}) {
            SCOPED_TRACE(::testing::Message() << tempo << " ticks a beat, started " << place << " ns into a tick");
            Window1& w = openWindow();
            ASSERT_TRUE(w.listenplay);
            tickspeed = tempo;
            w.beatsinbar = 2;
            w.bars = 8; // the last bar line's tick not a multiple of three
            at(boundary + place);
            w.BevelButton1_Action(); // START
            fireAfter(*w.prestarttimer, 2000);
            if (w.prestarttimer->FirstDelay() >= 0)
                fireAfter(*w.prestarttimer, w.prestarttimer->FirstDelay());
            const int64_t origin = startruntime;
            // The count-in, then a listen and a play bar for each bar.
            const int64_t end = origin + (2 * w.bars + 1) * 2 * tempo;
            std::vector<Click> all = clicks(*w.Timer1, int((end - origin + 2) * tickNanoseconds / clockphase::periodNs), origin, tempo);
            EXPECT_FALSE(w.Timer1->Enabled()) << "the test ended";
            EXPECT_EQ(clock.now, end) << "at its last bar line";
            ASSERT_EQ(all.size(), size_t((end - origin) / tempo - 1)) << "every beat clicked but the last bar line";
            EXPECT_LT(all.back().stampNs, clockphase::soundStampNs(end));

            // A replay whose last two hits come in one tick, a tick before a
            // beat: the last one sounds a pass late, then the replay ends.
            // That beat's tick has its first pass 5.3 ms in, and its click
            // would be handed over by the pass that ends the replay.
            tickspeed = tempo;
            lasttesttickspeed = 60;
            int64_t beat = 2;
            while (beat * tempo % 3 != 1)
                ++beat;
            int64_t last = 0; // the hit time replayed a tick before that beat
            while (w.replayts(last) < beat * tempo - 1)
                ++last;
            ASSERT_EQ(w.replayts(last), beat * tempo - 1);
            w.notelist->DeleteAllRows();
            for (int64_t hit : {int64_t(0), int64_t(60), last, last}) {
                w.notelist->AddRow(QString::number(hit));
                w.notelist->setCell(w.notelist->LastIndex(), 1, QString::number(hit));
                w.notelist->setCell(w.notelist->LastIndex(), 3, QStringLiteral("0"));
            }
            ASSERT_TRUE(w.startreplay());
            if (w.replaytimer->FirstDelay() >= 0)
                fireAfter(*w.replaytimer, w.replaytimer->FirstDelay());
            const int64_t replayOrigin = startruntime;
            sound.played.clear();
            all = clicks(*w.replaytimer, int((beat * tempo + 2) * tickNanoseconds / clockphase::periodNs), replayOrigin, tempo);
            EXPECT_FALSE(w.replaytimer->Enabled()) << "the replay ended";
            EXPECT_EQ(all.size(), size_t(beat - 1)) << "the beats before the last hit";
            resetCase();
        }
    }
}

// STOP while the wait goes on to the place in the tick: no test starts.
TEST_F(ClockPhaseTest, StopWhileTheWaitGoesOnStartsNoTest)
{
    Window1& w = openWindow();
    at(boundary + 6 * ms);
    w.BevelButton1_Action(); // START
    fireAfter(*w.prestarttimer, 2000);
    ASSERT_TRUE(w.prestarttimer->Enabled());
    const int delay = w.prestarttimer->FirstDelay();
    ASSERT_GT(delay, 0);
    sound.played.clear();
    w.BevelButton1_Action(); // STOP
    EXPECT_FALSE(w.prestarttimer->Enabled());
    fireAfter(*w.prestarttimer, delay);
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(w.notelist->ListCount(), 0);
}

// A replay stopped while its start waits for the place in the tick never
// starts: no click, no origin, when its first firing would have come.
TEST_F(ClockPhaseTest, AReplayStoppedBeforeItsStartNeverStarts)
{
    struct Case {
        const char* how;
        std::function<void(Window1&, resultswin&)> stop;
    };
    const Case cases[] = {
        {"replay button", [](Window1&, resultswin& r) { r.BevelButton1_Action(); }},
        {"START", [](Window1& w, resultswin&) { w.BevelButton1_Action(); }},
        {"window closed", [](Window1&, resultswin& r) { r.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Window1& w = openWindow();
        tickspeed = lasttesttickspeed = 60;
        w.notelist->AddRow(QStringLiteral("0"));
        w.notelist->setCell(0, 1, QStringLiteral("30"));
        w.notelist->setCell(0, 3, QStringLiteral("0"));
        w.BevelButton3_Action();
        resultswin& r = *resultswin::existing();
        at(boundary + 6 * ms);
        startruntime = -1;
        sound.played.clear();
        r.BevelButton1_Action();
        ASSERT_GT(w.replaytimer->FirstDelay(), 0);
        const int delay = w.replaytimer->FirstDelay();
        c.stop(w, r);
        EXPECT_FALSE(w.replaytimer->Enabled());
        EXPECT_EQ(w.replaytimer->FirstDelay(), -1);
        fireAfter(*w.replaytimer, delay);
        EXPECT_TRUE(sound.played.empty()) << sound.names().join(" ").toStdString();
        EXPECT_EQ(startruntime, -1);
        delete resultswin::existing();
        resetCase();
    }
}

} // namespace
