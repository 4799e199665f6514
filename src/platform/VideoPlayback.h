#pragma once

#include "platform/HostClock.h"
#include "platform/VideoTrack.h"

#include <QtGlobal>

#include <functional>
#include <optional>

// What steering a picture needs of a video player: items (one, or a looper whose every lap is a
// new item), a clock that can start at an exact host-clock instant, and exact seeks.
class VideoPlayback {
public:
    enum class ActionAtItemEnd { Pause, Advance };
    using SeekCompletion = std::function<void(bool finished)>;

    virtual ~VideoPlayback() = default;

    virtual void setItem(const VideoTrack& track) = 0;
    virtual void setLoop(const VideoTrack& track, double start, double end) = 0;
    virtual void removeAllItems() = 0;
    virtual quint64 currentItemId() = 0;
    virtual bool isCurrentItemReady() = 0;
    virtual void setActionAtItemEnd(ActionAtItemEnd action) = 0;

    virtual double currentTime() = 0;
    virtual double rate() = 0;
    virtual void setRate(double rate) = 0;
    virtual void setRate(double rate, std::optional<double> time, HostClock::Ticks atHostTime) = 0;
    // From host instant `atHostTime` the clock reads `time` and runs at `rate`, with no seek: the
    // pictures on their way carry on. For corrections of a few milliseconds.
    virtual void adjustClock(double rate, double time, HostClock::Ticks atHostTime) = 0;
    virtual void pause() = 0;
    virtual void seek(double time, SeekCompletion completion) = 0;
};
