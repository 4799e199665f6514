#pragma once

#include "platform/SoundSettings.h"

// What the practice model pushes into a running playback graph. The audio engine's
// time-and-pitch unit, main mixer and sound filters implement these; the model never sees more of them.

#include "platform/RateSteps.h"

class TimePitchControl {
public:
    virtual ~TimePitchControl() = default;

    // Playback rate, 0.25 to 4 (1 = the recording's own speed).
    virtual void setRate(float rate) = 0;
    virtual float rate() const = 0;
    // Changes of rate planned at exact song frames of the playback, replacing any plan before.
    virtual void setRateSteps(const RateSteps& steps) = 0;

    // Pitch shift in cents, independent of the rate.
    virtual void setPitch(float cents) = 0;
    virtual float pitch() const = 0;
};

class GainControl {
public:
    virtual ~GainControl() = default;

    // Linear gain of everything the graph outputs.
    virtual void setOutputVolume(float gain) = 0;
    virtual float outputVolume() const = 0;
};

class SoundControl {
public:
    virtual ~SoundControl() = default;

    // The sound filters; a change glides in over a few milliseconds.
    virtual void setSound(const SoundSettings& settings) = 0;
    virtual SoundSettings sound() const = 0;
};
