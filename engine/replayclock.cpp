// The replay clock: plays the recorded hits of the last test back at the
// current tempo, with the metronome on the grid of the replay's start, until
// the first row without a hit; and the start and the end of a replay.
#include "engine/clockphase.h"
#include "engine/window1.h"
#include "platform/numbers.h"
#include "platform/ticks.h"
#include "scoring/resultswin.h"
#include "shell/module1.h"
#include "shell/resource_accessors.h"
#include "sound/sound.h"

using namespace Module1;
using platform::Ticks;
using platform::TruncToInt64;
using platform::Val;

void Window1::replaytimer_Action()
{
    try {
        const int64_t rows = notelist->ListCount();
        if (lastnotesounded < 0 || lastnotesounded > rows - 1 || notelist->Cell(lastnotesounded, 1).isEmpty()) {
            stopreplay();
            return;
        }
        // Read before this pass sounds a row: the replay ends with the pass
        // that sounds its last one.
        const int64_t fromRow = lastnotesounded;
        // A recorded hit goes to the sound output once its tick is due within
        // one pass, stamped for its place; at most one a pass, and after a
        // stall the latest of those overdue. Hits played before the first
        // onset are due at once, all of them.
        passoverduenotes(continuoustime, [this](int64_t row) { return replayhittick(row); },
                         [this, rows](int64_t row) { return row <= rows - 1 && !notelist->Cell(row, 1).isEmpty(); });
        const int64_t due = replayhittick(lastnotesounded);
        if (clockphase::soundDueNow(due)) {
            sounds[TruncToInt64(Val(notelist->Cell(lastnotesounded, 3)))]->Play(clockphase::soundStampNs(due));
            lastnotesounded += 1;
        }
        // The replay's metronome has no last-beat or bar-line duties of its
        // own. Every beat due by now is counted at its place on the grid,
        // only the latest clicked, as in a test.
        const int64_t beat = replaymetts(60);
        auto beatstep = [this, beat](std::optional<int64_t> at, bool click) {
            newtick = ((at ? *at : Ticks()) - startruntime) - lastticktime;
            if (beat * beatsinbar - 1 < (at ? *at : Ticks()) - startruntime)
                countin = false;
            metronomebeat(beat, click, nullptr, nullptr);
        };
        while (beat > 0 && nextbeattick(beat) <= Ticks()) {
            const int64_t due = nextbeattick(beat);
            beatstep(due, due + beat > Ticks());
        }
        beatstep(std::nullopt, true);
        // A click after the last hit would come after the replay's end.
        clickahead(beat, [this, fromRow](int64_t due) {
            const std::optional<int64_t> last = replaylasthittick(fromRow);
            return last && *last >= due;
        });
        if (lastnotesounded == rows)
            stopreplay();
    } catch (...) {
        // A failed pass is dropped silently; the replay goes on.
    }
}

std::optional<int64_t> Window1::replaylasthittick(int64_t from)
{
    const int64_t rows = notelist->ListCount();
    int64_t last = from;
    if (last < 0 || last > rows - 1 || notelist->Cell(last, 1).isEmpty())
        return std::nullopt;
    while (last + 1 <= rows - 1 && !notelist->Cell(last + 1, 1).isEmpty())
        ++last;
    return replayhittick(last);
}

int64_t Window1::replayhittick(int64_t row)
{
    return continuoustime + replayts(TruncToInt64(Val(notelist->Cell(row, 1))));
}

bool Window1::startreplay()
{
    // A test owns the run state, and an empty note table has nothing to play.
    if (testrunning() || notelist->ListCount() == 0)
        return false;
    Slider1->setEnabled(false); // the replay plays at the tempo set now
    resetrunstate();
    // The replay's clock runs at once, its first bar line waits for the
    // clock's place in a tick, as a test's does.
    clockphase::start(*replaytimer, [this] { startbarclock(); });
    if (resultswin* open = resultswin::existing())
        open->BevelButton1->setIcon(res::smallstop());
    return true;
}

bool Window1::testrunning() const
{
    return Timer1->Enabled() || prestarttimer->Enabled();
}

void Window1::stopreplay()
{
    replaytimer->setEnabled(false);
    // A test start also ends a replay; the tempo then belongs to the test.
    if (!testrunning())
        Slider1->setEnabled(true);
    // Only an open results window has a replay button to reset.
    if (resultswin* open = resultswin::existing())
        open->BevelButton1->setIcon(res::play());
}
