// The metronome's beat step, the same for a test and a replay. The beats keep
// the grid of the clock's first bar line: beat k is due k beats after it,
// whenever the pass that counts it comes, so a late pass moves only its own
// click. `low` clicks every beat but a bar line's, `hi` the bar line; each
// click is stamped for its place in its beat's tick, and handed to the sound
// output in the pass before its beat where that pass comes within one period
// of it.
#include "engine/clockphase.h"
#include "engine/window1.h"
#include "platform/ticks.h"
#include "shell/module1.h"
#include "shell/resource_accessors.h"
#include "sound/sound.h"

using namespace Module1;
using platform::Ticks;

namespace {

// The click of the beat after `metcount` beats of the bar.
res::SoundRef clickafter(int64_t counted, int64_t beatsInBar)
{
    return counted == beatsInBar - 1 ? res::hi() : res::low();
}

} // namespace

void Window1::metronomebeat(int64_t beatTicks, bool click, const std::function<void()>& lastBeat,
                            const std::function<void()>& barLine)
{
    if (newtick < beatTicks)
        return;
    // The beat's own place on the grid, not the pass's.
    lastticktime += beatTicks;
    const int64_t due = startruntime + lastticktime;
    const res::SoundRef sound = clickafter(metcount, beatsinbar);
    metcount += 1;
    if (metcount != beatsinbar && click)
        playclick(sound, due);
    if (metcount == beatsinbar - 1 && lastBeat)
        lastBeat();
    if (metcount == beatsinbar) {
        startruntime = due;
        lastticktime = 0;
        if (click)
            playclick(sound, due);
        if (barLine)
            barLine();
        metcount = 0;
    }
}

int64_t Window1::nextbeattick(int64_t beatTicks) const
{
    return startruntime + lastticktime + beatTicks;
}

void Window1::clickahead(int64_t beatTicks, const std::function<bool(int64_t)>& comes)
{
    const int64_t due = nextbeattick(beatTicks);
    if (handedclick == due || !clockphase::soundDueNow(due) || !comes(due))
        return;
    clickafter(metcount, beatsinbar)->Play(clockphase::soundStampNs(due));
    handedclick = due;
}

void Window1::playclick(const res::SoundRef& sound, int64_t due)
{
    // Handed over in the pass before, it is on its way already.
    if (handedclick == due)
        return;
    sound->Play(clockphase::soundStampNs(due));
}

void Window1::passoverduenotes(int64_t from, const std::function<int64_t(int64_t)>& due,
                               const std::function<bool(int64_t)>& sounds)
{
    // Two notes of one tick are both sounded, one a pass; so are notes due
    // before `from`, which were not missed.
    while (lastnotesounded >= 0 && sounds(lastnotesounded) && sounds(lastnotesounded + 1)
           && from <= due(lastnotesounded) && due(lastnotesounded) < due(lastnotesounded + 1)
           && due(lastnotesounded + 1) <= Ticks())
        lastnotesounded += 1;
}
