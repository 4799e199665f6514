#pragma once

#include "platform/HostClock.h"

// A point on an audio timeline together with the host time it corresponds to.
struct AudioTimeStamp {
    HostClock::Ticks hostTime = 0;
    bool hostTimeValid = false;
    // Frames on the timeline the stamp belongs to (output frames or song frames).
    double sampleTime = 0;
    double sampleRate = 0;
};
