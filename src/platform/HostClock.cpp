/*
 * Reads the monotonic clock as nanosecond ticks and converts between ticks and seconds.
 */
#include "platform/HostClock.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace HostClock {

Ticks now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Ticks>(ts.tv_sec) * 1'000'000'000ULL + static_cast<Ticks>(ts.tv_nsec);
}

double seconds(Ticks ticks) { return static_cast<double>(ticks) / 1e9; }

Ticks ticks(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 as well.
    if (!(seconds > 0))
        return 0;
    const double nanos = std::round(seconds * 1e9);
    // Casting a double outside the integer's range is undefined, so it is clamped first.
    if (nanos >= static_cast<double>(std::numeric_limits<Ticks>::max()))
        return std::numeric_limits<Ticks>::max();
    return static_cast<Ticks>(nanos);
}

} // namespace HostClock
