/*
 * Keeps the installed Output in one atomic pointer and forwards Sound::Play and setNeeded to it;
 * while none is installed, both do nothing.
 */
#include "sound/sound.h"

#include <atomic>
#include <utility>

namespace sound {

Sound::Sound(QString name, std::vector<int16_t> monoSamples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(monoSamples)), rate_(sampleRate)
{
}

void Sound::Play(std::optional<int64_t> askedAtNs) const
{
    if (Output* installed = output())
        installed->play(*this, askedAtNs);
}

namespace {
std::atomic<Output*> currentOutput{nullptr};
}

void setOutput(Output* output)
{
    // Release here pairs with acquire in output(), so a thread that loads this pointer also sees
    // the Output's construction.
    currentOutput.store(output, std::memory_order_release);
}

Output* output()
{
    return currentOutput.load(std::memory_order_acquire);
}

void setNeeded(bool needed)
{
    if (Output* installed = output())
        installed->setNeeded(needed);
}

} // namespace sound
