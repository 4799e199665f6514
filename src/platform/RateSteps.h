#pragma once

#include <QtGlobal>

#include <array>

// Changes of rate planned at exact song frames of a playback, such as a speed trainer's steps at
// the loop's seams: change k (from 0) makes the song from frame firstFrame + k × interval on
// (counted from the first frame the playback scheduled) play at rates[k]. Trivially copyable, so
// the render thread can read a new plan without locks.
struct RateSteps {
    static constexpr int capacity = 256;

    double firstFrame = 0;
    double interval = 0;
    int count = 0;
    std::array<float, capacity> rates{};

    // The song frame of change `k`.
    double frameOf(int k) const { return firstFrame + interval * k; }
};
