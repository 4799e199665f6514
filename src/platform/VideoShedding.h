#pragma once

#include <optional>

// How much decoding work a player leaves out while its pictures run late, in steps: every picture
// decoded; the pictures no other picture refers to left out; every B-picture left out and the rest
// decoded without their loop filter; only keyframes. When still behind it jumps to the next
// keyframe ahead of the clock; a jump soon after the last one leaves out the B-pictures too, and
// a jump that lands late steps a level down. It steps back up a level once it has kept ahead for
// a while (longer after each return that fell behind again soon). Pictures replaced before they are due are
// never converted for the screen; that needs no step.
class VideoShedding {
public:
    enum class Level { Full, NonReference, Bidirectional, Keyframes };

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
    // When decoding last jumped ahead, and whether the picture it landed on is still to come.
    std::optional<double> m_lastJump;
    bool m_landing = false;
    // How long it must keep ahead before all pictures are decoded again.
    double m_recoveryWait = 1.0;
    // When the level last stepped up, to see whether that lasted.
    std::optional<double> m_steppedUpAt;
    // Host seconds the decoding of one picture took lately, to aim a jump far enough ahead.
    std::optional<double> m_lastDecoded;
    double m_pictureCost = 0;
};
