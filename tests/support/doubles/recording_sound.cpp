/*
 * Plays no sound and records each play with the tick and whether output was needed at that moment;
 * needChanges logs each change of that flag with its tick.
 */
#include "support/doubles/recording_sound.h"

#include "platform/ticks.h"

namespace sound {

void RecordingSoundOutput::play(const Sound& sound, std::optional<int64_t> askedAtNs)
{
    played.push_back({sound.name(), platform::Ticks(), needed, askedAtNs});
}

void RecordingSoundOutput::setNeeded(bool on)
{
    // Setting the same value again adds nothing, so needChanges holds only real changes.
    if (on != needed)
        needChanges.push_back({on, platform::Ticks()});
    needed = on;
}

QStringList RecordingSoundOutput::names() const
{
    QStringList list;
    list.reserve(qsizetype(played.size()));
    for (const Play& p : played)
        list.append(p.name);
    return list;
}

} // namespace sound
