#include "sound/sdl_output.h"

#include "platform/ticks.h"
#include "sound/audio_thread.h"
#include "sound/probe_mode.h"

namespace sound {

SdlOutput::SdlOutput(const MainProcess&) {}

SdlOutput::~SdlOutput()
{
    stop();
}

void SdlOutput::start()
{
    if (started_)
        return;
    started_ = true;
    handOver();
}

// The sound thread takes the output; where no thread can be made, this is
// tried again at the next START.
void SdlOutput::handOver()
{
    thread_ = AudioThread::get();
    if (thread_)
        thread_->start(OutputSettings::fromEnvironment());
}

void SdlOutput::stop()
{
    started_ = false;
    if (!thread_)
        return;
    thread_->stop();
    thread_->waitStopped(kStopWait);
    thread_ = nullptr;
}

void SdlOutput::play(const Sound& sound, std::optional<int64_t> askedAtNs)
{
    // Only an output that is open takes plays: one still looked for would
    // sound them late.
    if (!isOpen())
        return;
    const int64_t stamp =
        MixerCore::playStamp(platform::monotonicNanoseconds(), platform::clockNanoseconds(), askedAtNs);
    if (thread_->core().push(sound, stamp))
        log_.played(sound.name(), stamp);
    thread_->played(); // a resting stream opens for it
}

void SdlOutput::setNeeded(bool needed)
{
    if (started_ && !thread_ && needed)
        handOver();
    if (thread_)
        thread_->setNeeded(needed);
}

bool SdlOutput::isOpen() const
{
    const AudioThread::Phase phase = thread_ ? thread_->phase() : AudioThread::Phase::Off;
    return phase == AudioThread::Phase::Resting || phase == AudioThread::Phase::Running;
}

bool SdlOutput::looking() const
{
    return thread_ && thread_->phase() == AudioThread::Phase::Looking;
}

bool SdlOutput::resting() const
{
    return !thread_ || thread_->phase() != AudioThread::Phase::Running;
}

std::string SdlOutput::driver() const
{
    return isOpen() ? thread_->format().driver : std::string();
}

int SdlOutput::sampleRate() const
{
    return isOpen() ? thread_->format().rate : 0;
}

int SdlOutput::bufferFrames() const
{
    return isOpen() ? thread_->format().frames : 0;
}

int64_t SdlOutput::voicesStarted() const
{
    return thread_ ? thread_->core().voicesStarted() : 0;
}

} // namespace sound
