#include "engine/HeardClock.h"

#include <algorithm>

namespace {

double limitedRate(double rate) { return std::clamp(rate, 0.25, 4.0); }

// `seconds` after (or, when negative, before) `host`.
HostClock::Ticks shifted(HostClock::Ticks host, double seconds) {
    return seconds >= 0 ? host + HostClock::ticks(seconds)
                        : host - std::min(host, HostClock::ticks(-seconds));
}

} // namespace

double HeardClock::elapsed(const Inputs& inputs, double requestedRate, HostClock::Ticks now) {
    const auto taken = inputs.taken();
    if (!taken || !(taken->outputRate > 0) || taken->outputFrame < 0) {
        rate = limitedRate(requestedRate);
        return 0;
    }
    // The frame the device took at taken->hostTime is heard one output delay later.
    const HostClock::Ticks heardFrom = shifted(taken->hostTime, std::max(inputs.outputDelay(), 0.0));
    if (!startHost)
        startHost = shifted(heardFrom, -taken->outputFrame / taken->outputRate);
    // While the output runs dry, what is heard stops at the last frame it took.
    const double frame = std::min(
        taken->outputFrame + (HostClock::seconds(now) - HostClock::seconds(heardFrom)) * taken->outputRate,
        taken->framesTaken);
    // Nothing runs ahead of the sound: before its first frame is heard, no time has passed.
    const auto carried = frame > 0 ? inputs.carried(frame) : std::nullopt;
    if (!carried) {
        rate = limitedRate(requestedRate);
        return 0;
    }
    rate = limitedRate(carried->rate);
    return std::max(carried->songSeconds, 0.0);
}
