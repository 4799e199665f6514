#pragma once

#include "platform/SeqLock.h"

#include <array>
#include <optional>

// Which song frame each output frame of a playback carries: a continuous, piecewise linear map
// that starts at (0, 0) and bends wherever a new rate reaches the output. Written by the render
// thread; read from any thread without locks.
class RenderTimeline {
public:
    struct Breakpoint {
        // From this output frame on, song frames grow by `slope` per output frame.
        double outputFrame = 0;
        double songFrame = 0;
        double slope = 1;
        double rate = 1;
    };

    // Render thread: a new playback at `rate`, `slope` song frames per output frame.
    void reset(double rate, double slope);
    // Render thread: audio at `rate` starts with song frame `songFrame`. Breakpoints that lie
    // wholly before `consumedOutputFrame` are forgotten.
    void change(double songFrame, double rate, double slope, double consumedOutputFrame);

    double songFrameAt(double outputFrame) const;
    double outputFrameAt(double songFrame) const;
    // The most recent change of rate, absent while the first rate still holds.
    std::optional<Breakpoint> lastChange() const;

private:
    static constexpr int capacity = 32;
    struct Snapshot {
        std::array<Breakpoint, capacity> points{};
        int count = 0;
        int changes = 0;
    };

    static const Breakpoint& lineForOutput(const Snapshot& snapshot, double outputFrame);
    static const Breakpoint& lineForSong(const Snapshot& snapshot, double songFrame);

    Snapshot m_own; // the writer's copy
    SeqLock<Snapshot> m_published;
};
