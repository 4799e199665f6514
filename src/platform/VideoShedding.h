#pragma once

#include <optional>

// How much decoding work a player leaves out while its pictures run late, in steps: every picture
// decoded; the pictures no other picture refers to left out; and, when still behind, a jump to the
// next keyframe ahead of the clock. It returns to decoding every picture once it has kept ahead for
// a while (longer after each return that fell behind again soon). Pictures replaced before they
// are due are never converted for the screen; that needs no step.
class VideoShedding {
public:
    enum class Level { Full, NonReference };

    struct Step {
        Level level = Level::Full;
        // Leave out everything up to the first keyframe the clock reaches this many host seconds
        // from now or later.
        std::optional<double> jumpAhead;
    };

    // Fed every picture decoded for the screen while the clock runs, all in host seconds: `lag`
    // is how long the picture has been due (negative while it is still ahead), `interval` the
    // time from one picture to the next and `hostSeconds` the host clock.
    Step observe(double lag, double interval, double hostSeconds);

    Level level() const { return m_level; }

    // A picture decoded this much after its time means the decoder has fallen behind for good.
    static constexpr double jumpLag = 0.1;

private:
    Level m_level = Level::Full;
    // Since when the decoder has kept ahead without a break, at the current level.
    std::optional<double> m_aheadSince;
    // Since when pictures have been decoded more than jumpLag after their time.
    std::optional<double> m_lateSince;
    // How long it must keep ahead before all pictures are decoded again.
    double m_recoveryWait = 1.0;
    // When all pictures were last decoded again, to see whether that lasted.
    std::optional<double> m_fullSince;
    // Host seconds the decoding of one picture took lately, to aim a jump far enough ahead.
    std::optional<double> m_lastDecoded;
    double m_pictureCost = 0;
};
