#pragma once

#include "platform/HostClock.h"

#include <QtGlobal>

#include <functional>
#include <optional>

// Maps the host clock to the song time being heard: the song seconds elapsed since the first
// scheduled sample, for any host time. It anchors once the player has rendered, at the host time
// at which the first rendered frame is heard, and moves its anchor only when the rate changes.
struct HeardClock {
    // What the player has rendered at a host time: its own sample time and rate.
    struct Rendered {
        HostClock::Ticks hostTime = 0;
        double sampleTime = 0;
        double sampleRate = 0;
    };
    // A change of rate as the engine applied it: from `audibleHost` on, audio at `rate` is heard,
    // starting with the song time `songSeconds` (since the first scheduled sample).
    struct RateChange {
        double identity = 0; // the output frame that first carries the new rate
        double rate = 1;
        HostClock::Ticks audibleHost = 0;
        double songSeconds = 0;
    };
    // Read lazily, each at most once per call.
    struct Inputs {
        std::function<std::optional<Rendered>()> rendered;
        std::function<double()> outputDelay;
        std::function<std::optional<RateChange>()> latestRateChange;
        // Counts the times the output ran dry: the sound then reaches the ear later than planned.
        std::function<quint64()> underruns;
    };

    explicit HeardClock(double rate = 1) : rate(rate) {}

    // Song seconds heard at `now`; 0 until the player has rendered audio.
    double elapsed(const Inputs& inputs, double rate, HostClock::Ticks now);

    double rate;
    std::optional<HostClock::Ticks> startHost;

private:
    bool tryToAnchor(const Inputs& inputs, double rate);
    void reanchorAfterUnderrun(const Inputs& inputs);

    double m_songAnchor = 0;
    quint64 m_underruns = 0;
    std::optional<HostClock::Ticks> m_hostAnchor;
    std::optional<double> m_appliedChange;
};
