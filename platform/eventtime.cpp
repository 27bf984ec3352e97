#include "platform/eventtime.h"

#include "platform/ticks.h"

#include <algorithm>

namespace platform {

namespace {

// The age in whole milliseconds of a stamp wrapped at 32 bits, read as the
// nearest: negative for a stamp up to half the wrap ahead.
int64_t wrappedAgeMs(uint64_t stampMs, int64_t nowMs)
{
    const uint64_t age = (uint64_t(nowMs) - stampMs) % uint64_t(inputStampWrapMs);
    return age >= uint64_t(inputStampWrapMs / 2) ? int64_t(age) - inputStampWrapMs : int64_t(age);
}
} // namespace

std::optional<int64_t> inputEventAgeNs(uint64_t stampMs, int64_t monotonicNowNs)
{
    const int64_t nowMs = monotonicNowNs / nanosecondsPerMillisecond;
    const int64_t ageMs = int64_t((uint64_t(nowMs) - stampMs) % uint64_t(inputStampWrapMs));
    if (ageMs > maxInputEventAgeMs)
        return std::nullopt;
    const int64_t arrivedNs = millisecondStampNanoseconds(nowMs - ageMs);
    return std::max<int64_t>(monotonicNowNs - arrivedNs, 0);
}

std::optional<int64_t> InputStampClock::arrivalNs(uint64_t stampMs)
{
    return arrivalNs(stampMs, monotonicNanoseconds(), clockNanoseconds());
}

std::optional<int64_t> InputStampClock::arrivalNs(uint64_t stampMs, int64_t monotonicNowNs, int64_t clockNowNs)
{
    // A synthesized event carries no stamp and teaches nothing.
    if (stampMs == 0)
        return std::nullopt;
    const int64_t ageMs = wrappedAgeMs(stampMs, monotonicNowNs / nanosecondsPerMillisecond);
    youngestMs_ = std::min(youngestMs_.value_or(ageMs), ageMs);
    if (!monotonic())
        return std::nullopt;
    // The age is read on the monotonic clock the stamp is on, and taken off
    // the program's clock, which tests may step by hand.
    if (std::optional<int64_t> age = inputEventAgeNs(stampMs, monotonicNowNs))
        return std::max<int64_t>(clockNowNs - *age, 0);
    return std::nullopt;
}

bool InputStampClock::monotonic() const
{
    return youngestMs_ && *youngestMs_ >= 0 && *youngestMs_ <= kYoungestAgeMs;
}

} // namespace platform
