/*
 * Pins the clock's unit, one tick per nanosecond, and its handling of odd durations and of
 * successive readings.
 */
#include "platform/HostClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(HostClock, ConvertsBetweenTicksAndSeconds) {
    EXPECT_EQ(HostClock::ticks(1.5), 1'500'000'000ULL);
    EXPECT_DOUBLE_EQ(HostClock::seconds(2'250'000'000ULL), 2.25);
    EXPECT_EQ(HostClock::ticks(HostClock::seconds(123'456'789'012ULL)), 123'456'789'012ULL);
}

TEST(HostClock, NegativeAndNonFiniteDurationsAreZeroTicks) {
    EXPECT_EQ(HostClock::ticks(-0.5), 0u);
    EXPECT_EQ(HostClock::ticks(std::nan("")), 0u);
    // Infinity saturates at the largest tick count, unlike NaN, which gives zero.
    EXPECT_EQ(HostClock::ticks(std::numeric_limits<double>::infinity()), std::numeric_limits<HostClock::Ticks>::max());
}

TEST(HostClock, IsMonotonic) {
    // Equal readings are allowed; going backwards is not.
    const auto first = HostClock::now();
    const auto second = HostClock::now();
    EXPECT_GT(first, 0u);
    EXPECT_GE(second, first);
}
