// Where a key press arrived, from the window system's millisecond stamp.
#include "platform/eventtime.h"
#include "platform/ticks.h"
#include "support/doubles/fake_ticks.h"

#include <gtest/gtest.h>

namespace {

using platform::inputEventAgeNs;
using platform::inputStampWrapMs;

constexpr int64_t ms = 1'000'000;

TEST(InputEventTime, AgeFromAMillisecondStampOnTheMonotonicClock)
{
    // An hour of uptime, 0.3 ms into its millisecond; and a machine up longer
    // than the 32-bit stamp counts (about 50 days), whose stamps have wrapped.
    const int64_t hour = 3'600'000 * ms + 300'000;
    const int64_t wrapped = 3 * inputStampWrapMs * ms + 20 * ms + 300'000;
    // A stamp is trusted up to a second old, written out here so that a
    // changed bound fails this table instead of moving it.
    constexpr int64_t kOldestTrustedMs = 1000;
    struct Case {
        const char* what;
        uint64_t stamp;
        int64_t now;
        std::optional<int64_t> age;
    };
    const Case cases[] = {
        {"stamped in this millisecond", 3'600'000, hour, 0},
        {"stamped 12 ms ago", 3'600'000 - 12, hour, 12 * ms - 200'000},
        {"stamped a second ago, as old as is trusted", 3'600'000 - kOldestTrustedMs, hour, kOldestTrustedMs * ms - 200'000},
        {"older than a second", 3'600'000 - kOldestTrustedMs - 1, hour, std::nullopt},
        {"stamped in the future", 3'600'000 + 5, hour, std::nullopt},
        {"no stamp (a synthesized event)", 0, hour, std::nullopt},
        {"32-bit stamp after the wrap", 8, wrapped, 12 * ms - 200'000},
        {"32-bit stamp just before the wrap", uint64_t(inputStampWrapMs - 2), wrapped, 22 * ms - 200'000},
        {"full 64-bit stamp", uint64_t(3 * inputStampWrapMs + 8), wrapped, 12 * ms - 200'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inputEventAgeNs(c.stamp, c.now), c.age);
    }
}

// The age is measured on the monotonic clock and taken off the program's
// clock, so it holds with a clock a test steps by hand.
TEST(InputEventTime, ArrivalIsOnTheProgramsClock)
{
    platform::FakeTicks clock(5000);
    platform::ScopedTickSource installed(&clock);
    platform::InputStampClock stamps;
    // An event stamped in this millisecond shows the stamps' clock.
    ASSERT_TRUE(stamps.arrivalNs(uint64_t(platform::monotonicNanoseconds() / ms)));
    const int64_t nowMs = platform::monotonicNanoseconds() / ms;
    const std::optional<int64_t> arrival = stamps.arrivalNs(uint64_t(nowMs - 500));
    ASSERT_TRUE(arrival);
    const int64_t before = clock.nanoseconds() - *arrival;
    // 500 ms and the little that passed since the stamp was made; a stamp
    // more than a second old is not trusted at all.
    EXPECT_GE(before, 499 * ms);
    EXPECT_LE(before, 1001 * ms);
    EXPECT_FALSE(stamps.arrivalNs(0));
}

// Stamps from clocks the window system may use. Only the monotonic clock's
// are used, once the stamps have shown that clock; every other clock's
// event is timed where it is handled, as an event without a stamp is. Each
// run handles events at quiet moments (a millisecond after their stamp on
// their clock) and once behind a stall (200 ms after it).
TEST(InputEventTime, OnlyStampsOnTheMonotonicClockAreUsed)
{
    const int64_t hour = 3'600'000 * ms + 300'000; // monotonic, 0.3 ms into its millisecond
    const int64_t wallMs = 1'765'000'000'000;       // the wall clock, about 2025
    struct Case {
        const char* what;
        int64_t offsetMs; // the stamps' clock less the monotonic clock
        bool used;
    };
    const Case cases[] = {
        {"the monotonic clock", 0, true},
        {"a clock 300 ms behind", -300, false},
        {"a clock 300 ms ahead", 300, false},
        {"a clock 6 ms behind", -6, false},
        {"the wall clock", wallMs - hour / ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::InputStampClock clock;
        const int64_t program = 5'000 * ms; // the program's clock, stepped by hand in tests
        auto stamp = [&](int64_t handledNs, int64_t ageMs) {
            return uint64_t(handledNs / ms + c.offsetMs - ageMs) % uint64_t(inputStampWrapMs);
        };
        // Quiet taps, then one behind a stall, then quiet again.
        const int64_t ages[] = {1, 3, 1, 200, 2};
        for (size_t k = 0; k < std::size(ages); ++k) {
            const int64_t handled = hour + int64_t(k) * 700 * ms;
            const std::optional<int64_t> arrival = clock.arrivalNs(stamp(handled, ages[k]), handled, program);
            if (!c.used) {
                EXPECT_FALSE(arrival) << "event " << k;
                continue;
            }
            ASSERT_TRUE(arrival) << "event " << k;
            EXPECT_EQ(program - *arrival, ages[k] * ms - 200'000) << "event " << k;
        }
        EXPECT_EQ(clock.monotonic(), c.used);
    }
}

// Until an event shows the stamps' clock, none is used: the first one behind
// a stall is timed when handled, and one from a later quiet moment teaches
// the clock. A synthesized event (no stamp) teaches nothing.
TEST(InputEventTime, TheStampsClockIsLearnedFromAQuietEvent)
{
    const int64_t hour = 3'600'000 * ms + 300'000;
    platform::InputStampClock clock;
    EXPECT_FALSE(clock.arrivalNs(0, hour, hour));
    EXPECT_FALSE(clock.monotonic());
    EXPECT_FALSE(clock.arrivalNs(uint64_t(hour / ms - 150), hour, hour)) << "150 ms old, the first seen";
    EXPECT_TRUE(clock.arrivalNs(uint64_t(hour / ms + 1000 - 1), hour + 1000 * ms, hour + 1000 * ms));
    EXPECT_TRUE(clock.arrivalNs(uint64_t(hour / ms + 2000 - 150), hour + 2000 * ms, hour + 2000 * ms))
        << "150 ms old once the clock is known";
}

} // namespace
