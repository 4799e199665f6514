#pragma once

#include <cstdint>

// The host clock shared by the audio engine, the video player and the timing logs:
// CLOCK_MONOTONIC in nanoseconds. Host seconds are ticks / 1e9.
namespace HostClock {

using Ticks = std::uint64_t;

Ticks now();

double seconds(Ticks ticks);

// Negative and non-finite durations give 0 ticks; durations beyond the tick range saturate.
Ticks ticks(double seconds);

} // namespace HostClock
