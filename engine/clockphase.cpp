#include "engine/clockphase.h"
#include "platform/controls.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace clockphase {

namespace {
using platform::tickNanoseconds;
} // namespace

// The sound output takes a sound as far ahead as one pass hands it over.
static_assert(periodNs <= sound::Sound::kMostAheadNs);
// A clock's start comes before its first click's stamp.
static_assert(startNs + startSlackNs <= heardNs - soundWayNs);

int64_t soundStampNs(int64_t tick)
{
    return platform::tickStartNanoseconds(tick) + heardNs - soundWayNs;
}

bool soundDueNow(int64_t tick)
{
    return soundStampNs(tick) - platform::clockNanoseconds() <= periodNs;
}

int waitMs(int64_t untilNextTick)
{
    const int64_t intoTick = tickNanoseconds - untilNextTick;
    // A little past the moment still counts as now; later, the moment in the
    // next tick is the one to wait for.
    const int64_t wait = intoTick < startNs + startSlackNs ? startNs - intoTick : untilNextTick + startNs;
    return static_cast<int>(platform::timerWaitMilliseconds(wait));
}

int waitMs() { return waitMs(platform::untilNextTick()); }

void start(platform::Timer& clock, std::function<void()> origin)
{
    const int wait = waitMs();
    if (wait == 0) {
        // Enabled first: the clock running is what keeps the sound output up
        // for the start's click.
        clock.setEnabled(true);
        origin();
    } else {
        clock.startIn(wait, std::move(origin));
    }
}

} // namespace clockphase
