#pragma once

#include "platform/VideoClock.h"
#include "platform/VideoFrame.h"

#include <QSize>
#include <QString>

#include <optional>

// A range of item time played over and over; each pass is a lap.
struct VideoLapRange {
    double start = 0;
    double end = 0;
    bool operator==(const VideoLapRange&) const = default;
};

// What the decode thread is asked to have ready.
struct VideoDecodePlan {
    // Changes whenever the pictures must start afresh at `position`.
    quint64 generation = 0;
    // Empty: nothing to decode.
    QString path;
    double position = 0;
    // Pictures at or after the end of the range belong to the next lap.
    std::optional<VideoLapRange> laps;
    // The lap on screen; the first pictures of the next lap are decoded ahead.
    quint64 lap = 0;
    // Where the item is now, so that pictures which are already late are not converted.
    VideoClock clock;
    // The view's size in pixels; empty for the picture's own size.
    QSize frameSize;
};

// The picture to show at an item time and the time of the one after it.
struct VideoFramePick {
    // Null while no picture of the asked generation and lap is ready, or while the first one
    // ready waits for its time (it came after a jump ahead); nextTime is then that time.
    VideoFrame frame;
    std::optional<double> nextTime;
};
