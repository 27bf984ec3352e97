// The test clock: every 10 ms a pass polls MIDI, counts beats and bar lines
// with the metronome, ends the count-in, alternates listen and play bars,
// clears the hit strip before each bar line, requests the next bar, in the
// last bar ends the test, and sounds the due note of a listen bar. Beats and
// bar lines keep the grid of the test's start, which the hits are scored on,
// however late a pass comes.
#include "engine/clockphase.h"
#include "engine/timebase.h"
#include "engine/window1.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/ticks.h"
#include "shell/module1.h"
#include "sound/sound.h"
#include <cmath>

using namespace Module1;
using platform::Ticks;
using platform::TruncToInt64;
using platform::Val;

namespace {
constexpr uint32_t red = 0xFF0000;
constexpr uint32_t green = 0x00E000;
} // namespace

void Window1::Timer1_Action()
{
    // No pass runs while the error message is open.
    if (timer1boxopen)
        return;
    try {
        testClockPass();
    } catch (...) {
        // Any error of a pass: the MIDI stream is closed, the user is told, and
        // the rest of the pass is dropped; the clock keeps running.
        timer1boxopen = true;
        try {
            if (s)
                s->Close();
            platform::MsgBox(QStringLiteral("Timer1"));
        } catch (...) {
        }
        timer1boxopen = false;
    }
}

void Window1::testClockPass()
{
    // 1. MIDI hits
    if (midiinput)
        midihits();

    // 2. Request margin
    const int64_t margin = listenplay ? 1 : ts(earlychange);

    // 3. Every beat due by now is counted at its own place on the grid, with
    // what came due in the bar before it; a pass that comes late clicks its
    // beat at once. After a stall longer than a beat only the latest overdue
    // beat is clicked, not a burst of them.
    const int64_t beat = ts(60);
    while (beat > 0 && nextbeattick(beat) <= Ticks()) {
        const int64_t due = nextbeattick(beat);
        if (!barsteps(margin, due, due + beat > Ticks()))
            return;
    }

    // 4. to 9. At the pass's own time.
    if (!barsteps(margin, std::nullopt, true))
        return;

    // 10. Listen-bar playback: after the bar line, which may begin a listen bar.
    listennote();

    // 11. The next click, when its beat comes before the next pass.
    clickahead(beat, [this, margin](int64_t due) { return !testendsat(due - startruntime, margin); });
}

bool Window1::nextbardue(int64_t position, int64_t margin)
{
    return newpagecheck && ts(60) * beatsinbar - margin < position && !countin;
}

bool Window1::testendsat(int64_t position, int64_t margin)
{
    return nextbardue(position, margin) && pagenumber == bars - 1 && !listening;
}

bool Window1::barsteps(int64_t margin, std::optional<int64_t> at, bool click)
{
    auto span = [this] { return ts(60) * beatsinbar; };
    auto position = [this, at] { return (at ? *at : Ticks()) - startruntime; };

    // 4. Beat interval: from the last beat's place on the grid.
    newtick = position() - lastticktime;

    // 5. Listen-bar gate
    if (listening && span() - timebase::earlyWindowTicks < position())
        allowplay = true;

    // 6. Next-bar request and end of the test
    if (nextbardue(position(), margin)) {
        if (pagenumber == bars - 1 && !listening) {
            Timer1->setEnabled(false);
            // In repeat mode the test just ended becomes the held test.
            if (reptest) {
                retest = true;
                setrepeat();
            }
            holdclosingtaps();
            restoreidlecontrols(reptest);
            correctnotelist();
            showresults();
            return false;
        }
        if (!listening) {
            if (listenplay) {
                if (allnotes < notelist->ListCount())
                    allnotes = notelist->ListCount();
                platform::setTextColor(lisplaylabel, red);
                lisplaylabel->setText(QStringLiteral("LISTEN "));
            }
            generatebar();
            Canvas1->Refresh();
            newpagecheck = false;
        }
    }

    // 7. Hit-strip clearing, once per bar
    if (span() - 10 < position() && position() < span() - 5 && !refreshcanvas2) {
        place.fill(-1);
        Canvas2->Refresh();
        refreshcanvas2 = true;
    }

    // 8. End of the count-in
    if (span() - 1 < position())
        countin = false;

    // 9. Beat
    metronomebeat(
        ts(60), click,
        [this] {
            if (listening && listenplay && !countin) {
                platform::setTextColor(lisplaylabel, green);
                lisplaylabel->setText(QStringLiteral("PLAY"));
            }
            if (!listenplay && pagenumber == 0) {
                platform::setTextColor(lisplaylabel, green);
                lisplaylabel->setText(QStringLiteral("PLAY"));
            }
            refreshcanvas2 = false;
        },
        [this, &span] {
            if (!listening && listenplay && !countin && pagenumber == 0) {
                platform::setTextColor(lisplaylabel, red);
                lisplaylabel->setText(QStringLiteral("LISTEN"));
            }
            notecount = 0;
            if (listenplay) {
                if (listening) {
                    listening = false;
                } else {
                    allowplay = false;
                    listening = true;
                    continuoustime += span();
                }
            }
            newpagecheck = true;
        });
    return true;
}

void Window1::listennote()
{
    if (!listening)
        return;
    auto due = [this](int64_t row) {
        // The first tick at which (Ticks() - continuoustime) reaches the onset.
        return continuoustime + TruncToInt64(std::ceil(Val(notelist->Cell(row, 0))));
    };
    // A row left from an earlier listen bar is not this bar's to sound.
    while (lastnotesounded >= 0 && lastnotesounded <= notelist->ListCount() - 1 && due(lastnotesounded) < startruntime)
        lastnotesounded += 1;
    passoverduenotes(startruntime, due, [this](int64_t row) { return row <= notelist->ListCount() - 1; });
    if (lastnotesounded < 0 || lastnotesounded > notelist->ListCount() - 1)
        return;
    const int64_t at = due(lastnotesounded);
    if (!clockphase::soundDueNow(at))
        return;
    const int64_t p = TruncToInt64(Val(notelist->Cell(lastnotesounded, 3)));
    sounds[p]->Play(clockphase::soundStampNs(at));
    lastnotesounded += 1;
}
