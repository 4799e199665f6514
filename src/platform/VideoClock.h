#pragma once

#include "platform/HostClock.h"

#include <limits>
#include <optional>

// A video player's clock: item time = anchor time + (host − anchor host) × rate, holding the
// anchor time before the anchor host. Rates are never negative.
struct VideoClock {
    double anchorTime = 0;
    HostClock::Ticks anchorHost = 0;
    double rate = 0;

    double timeAt(HostClock::Ticks host) const {
        if (host <= anchorHost || rate <= 0)
            return anchorTime;
        return anchorTime + HostClock::seconds(host - anchorHost) * rate;
    }

    // The first host instant at which the clock has reached `time`; absent when it never gets there.
    std::optional<HostClock::Ticks> hostWhen(double time) const {
        if (time <= anchorTime)
            return anchorHost;
        if (rate <= 0)
            return std::nullopt;
        const HostClock::Ticks after = HostClock::ticks((time - anchorTime) / rate);
        if (after > std::numeric_limits<HostClock::Ticks>::max() - anchorHost)
            return std::nullopt;
        return anchorHost + after;
    }
};

// Whether a picture shown from `pictureTime` is on screen at `itemTime`. Timestamps arrive rounded
// to their time base, so a microsecond early still counts as on time.
inline bool isShownBy(double pictureTime, double itemTime) {
    return pictureTime <= itemTime + 1e-6;
}
