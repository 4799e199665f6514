#pragma once

#include "platform/HostClock.h"

// How far ahead of the device the render thread keeps rendered sound. Short, so that a change of
// tempo or key is heard soon; after the device ran dry (a busy machine, no real-time priority)
// it doubles, up to a limit, so that one dropout is not followed by more; after a long calm it
// shrinks back step by step.
class RenderLead {
public:
    static constexpr double shortest = 0.030;
    static constexpr double longest = 0.480;
    // Each spell this long without running dry takes one step off the lead.
    static constexpr double calmSeconds = 20;
    static constexpr double shrinkFactor = 0.8;

    // Starts at `seconds`, kept within shortest…longest.
    RenderLead(double seconds, HostClock::Ticks now);

    double seconds() const { return m_seconds; }
    // The device ran dry at `now`.
    void underrun(HostClock::Ticks now);
    // Time has passed without an underrun.
    void calm(HostClock::Ticks now);

private:
    double m_seconds;
    HostClock::Ticks m_calmSince;
};
