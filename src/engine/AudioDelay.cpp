/*
 * Adds the output device's latency, remembered per device id, to the time-and-pitch unit's
 * latency, which is asked for afresh on each call.
 */
#include "engine/AudioDelay.h"

#include "platform/AudioEngine.h"

#include <QHash>

#include <algorithm>

namespace AudioDelay {

namespace {

QHash<quint32, double>& cache() {
    static QHash<quint32, double> delays;
    return delays;
}

} // namespace

double seconds(AudioEngine& engine) { return outputDevice(engine) + std::max(engine.timePitch().latency(), 0.0); }

double outputDevice(AudioEngine& engine) {
    const AudioOutput* output = engine.output();
    if (!output)
        return 0;
    const quint32 device = output->deviceId();
    if (device == 0)
        return 0;
    if (const auto cached = cache().constFind(device); cached != cache().constEnd())
        return *cached;
    const double latency = output->latencySeconds();
    // The negated test also turns away NaN, and returning before the insert lets the next call ask
    // the device again.
    if (!(latency > 0))
        return 0;
    const double delay = std::min(latency, 1.0);
    cache().insert(device, delay);
    return delay;
}

} // namespace AudioDelay
