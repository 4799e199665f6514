#include "platform/VideoShedding.h"

#include <algorithm>
#include <utility>

namespace {

// A lag this long after going over jumpLag means leaving out pictures is not enough.
constexpr double kLateFor = 0.25;
// ... and this much lag at once too.
constexpr double kFarBehind = 0.5;
// A step up that falls behind within this many seconds did not last.
constexpr double kShortRecovery = 5;
constexpr double kFirstRecoveryWait = 1;
constexpr double kLongestRecoveryWait = 16;
// After this many seconds without falling behind, the next step up waits the first time again.
constexpr double kSettledRecovery = 20;
// A jump this soon after the last one means the level leaves out too little.
constexpr double kRepeatedJump = 3;

VideoShedding::Level lower(VideoShedding::Level level) {
    return level == VideoShedding::Level::Keyframes
               ? level
               : static_cast<VideoShedding::Level>(static_cast<int>(level) + 1);
}

VideoShedding::Level higher(VideoShedding::Level level) {
    return level == VideoShedding::Level::Full
               ? level
               : static_cast<VideoShedding::Level>(static_cast<int>(level) - 1);
}

} // namespace

VideoShedding::Step VideoShedding::observe(double lag, double interval, double hostSeconds) {
    // While the decoder is behind it works without a pause: the time between pictures is their cost.
    if (m_lastDecoded && lag > 0)
        m_pictureCost = 0.8 * m_pictureCost + 0.2 * (hostSeconds - *m_lastDecoded);
    m_lastDecoded = hostSeconds;

    Step step;
    const bool behind = lag > std::max(interval, 0.01);
    const bool ahead = lag < -2 * interval;
    if (std::exchange(m_landing, false) && lag > jumpLag)
        m_level = lower(m_level);
    if (lag > jumpLag) {
        if (!m_lateSince)
            m_lateSince = hostSeconds;
    } else {
        m_lateSince.reset();
    }

    if (behind) {
        m_aheadSince.reset();
        if (m_steppedUpAt && hostSeconds - *m_steppedUpAt < kShortRecovery)
            m_recoveryWait = std::min(m_recoveryWait * 2, kLongestRecoveryWait);
        m_steppedUpAt.reset();
        if (m_level == Level::Full) {
            m_level = Level::NonReference;
        } else if (m_lateSince && (hostSeconds - *m_lateSince >= kLateFor || lag > kFarBehind)) {
            // The keyframe must be decoded before the clock reaches it, with the frames the
            // decoder's threads hold back behind it.
            step.jumpAhead = std::clamp(0.05 + 4 * m_pictureCost, 0.1, 1.0);
            // Jumping again soon: leave out every B-picture too. Only keyframes, though, when
            // even a jump lands late: between keyframes far apart, a jump still shows more.
            if (m_level == Level::NonReference && m_lastJump && hostSeconds - *m_lastJump < kRepeatedJump)
                m_level = Level::Bidirectional;
            m_lastJump = hostSeconds;
            m_landing = true;
            m_lateSince.reset();
        }
    } else if (ahead) {
        if (!m_aheadSince)
            m_aheadSince = hostSeconds;
        if (m_level != Level::Full && hostSeconds - *m_aheadSince >= m_recoveryWait) {
            m_level = higher(m_level);
            m_steppedUpAt = hostSeconds;
            m_aheadSince.reset();
        } else if (m_steppedUpAt && hostSeconds - *m_steppedUpAt > kSettledRecovery) {
            m_recoveryWait = kFirstRecoveryWait;
        }
    }
    step.level = m_level;
    return step;
}
