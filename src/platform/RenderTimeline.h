#pragma once

#include "platform/SeqLock.h"

#include <array>

// Which song frame each output frame of a playback carries, and at which rate it was rendered: a
// continuous, piecewise linear map that starts at (0, 0) and bends wherever a new rate reaches
// the output. Every change is kept until far more output has been heard than any delay between
// rendering and hearing, so that however quickly the rate changes (a dragged tempo slider), the
// frame being heard maps exactly. Written by the render thread; read from any thread without locks.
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
    // Render thread: audio at `rate` starts with song frame `songFrame`. When the map is full,
    // its oldest change is forgotten.
    void change(double songFrame, double rate, double slope);

    double songFrameAt(double outputFrame) const;
    double outputFrameAt(double songFrame) const;
    // The line that holds `outputFrame`: its rate is the rate the frame was rendered at.
    Breakpoint lineAt(double outputFrame) const;

    // Changes kept. A slider moved for seconds changes the rate at most once per render block;
    // this holds well over a second of such changes at 48 kHz, beyond the longest delay.
    static constexpr int capacity = 256;

private:
    struct Snapshot {
        std::array<Breakpoint, capacity> points{};
        int count = 1; // the first line, from (0, 0) at rate 1, until reset()
    };

    static const Breakpoint& lineForOutput(const Snapshot& snapshot, double outputFrame);
    static const Breakpoint& lineForSong(const Snapshot& snapshot, double songFrame);

    Snapshot m_own; // the writer's copy
    SeqLock<Snapshot> m_published;
};
