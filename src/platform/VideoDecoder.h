#pragma once

#include "platform/VideoShedding.h"

#include <QString>

#include <memory>
#include <optional>

struct AVFrame;

struct AVFrameDeleter {
    void operator()(AVFrame* frame) const;
};
using AVFramePointer = std::unique_ptr<AVFrame, AVFrameDeleter>;

// A new reference to the same decoded picture (the pixel buffers are shared, not copied).
AVFramePointer referenceTo(const AVFrame& frame);

// One decoded picture and the item time from which it is shown: its timestamp (pts × time base)
// less the file's timeline start, the earliest start of any of its streams. The extracted sound
// drops the same start, so item time and song time are one timeline.
struct DecodedPicture {
    AVFramePointer frame;
    double time = 0;
};

// The start the song's timeline drops from a media file's timestamps, in seconds: the earliest
// start of any of its streams (0 when the file names none). Absent when the file cannot be read.
std::optional<double> timelineStartOf(const QString& path);

// Reads and decodes the first video stream of a file that is not an attached picture (cover art
// is not video). Only local files are read, whatever the file refers to. One thread at a time.
class VideoDecoder {
public:
    // Absent when the file cannot be opened, has no such stream or no decoder for it.
    static std::unique_ptr<VideoDecoder> open(const QString& path);
    ~VideoDecoder();

    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The stream's first and end time in item seconds, when the file says.
    std::optional<double> startTime() const;
    std::optional<double> endTime() const;

    // Clockwise quarter turns of the display matrix, in degrees: 0, 90, 180 or 270.
    int rotation() const;

    // Width ÷ height of one pixel of the picture as displayed; 1 when unknown.
    double sampleAspect(const AVFrame& picture) const;

    // Seconds from one picture to the next as the stream declares its rate; absent when it does
    // not say.
    std::optional<double> frameInterval() const;

    // Positions the stream for an exact seek: the first picture next() returns lies at or before
    // `time` (the caller skips those before the last one at or before it), or is the stream's
    // first picture when `time` lies before it. Containers may land after the time asked for
    // (MPEG-TS) or at a keyframe shown after it (B-frames): next() checks its first picture and
    // goes further back until that holds.
    void seek(double time);

    // The next picture in presentation order. Absent at the end of the stream, when the stream
    // cannot be read any further, or once `packetBudget` packets gave no picture.
    std::optional<DecodedPicture> next(int packetBudget = -1);

    // Shedding work when pictures run late: leave out what `level` says, and leave out
    // everything up to the first keyframe shown at or after `time`. A seek decodes every picture
    // again until the level is set anew.
    void setShedding(VideoShedding::Level level);
    void skipToKeyframeAfter(double time);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
