#pragma once

#include "platform/HostClock.h"

#include <QtGlobal>

#include <functional>
#include <limits>
#include <optional>

// Maps the host clock to the song time being heard: the song seconds elapsed since the first
// scheduled sample, for any host time. The output frame heard at a host time follows from the
// latest output the device took and the output delay; the render timeline tells which song time
// that frame carries, through every change of rate, each from the frame where it was rendered.
struct HeardClock {
    // The latest output the device took: at `hostTime` it took output frames from `outputFrame`
    // (counted from the start of playback) on, at `outputRate` frames a second; it holds none
    // beyond `framesTaken`.
    struct Taken {
        HostClock::Ticks hostTime = 0;
        double outputFrame = 0;
        double outputRate = 0;
        double framesTaken = std::numeric_limits<double>::infinity();
    };
    // What an output frame carries: song seconds since the first scheduled sample, rendered at
    // `rate`.
    struct Carried {
        double songSeconds = 0;
        double rate = 1;
    };
    // Read lazily, each at most once per call.
    struct Inputs {
        std::function<std::optional<Taken>()> taken;
        std::function<double()> outputDelay;
        std::function<std::optional<Carried>(double outputFrame)> carried;
    };

    explicit HeardClock(double rate = 1) : rate(rate) {}

    // Song seconds heard at `now`; 0 until the device has taken audio and its first frame is heard.
    double elapsed(const Inputs& inputs, double rate, HostClock::Ticks now);

    // The rate of what is heard (until then, the rate asked for).
    double rate;
    // The host time at which the first scheduled sample is heard; set once, when first known.
    std::optional<HostClock::Ticks> startHost;
};
