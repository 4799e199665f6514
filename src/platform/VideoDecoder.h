#pragma once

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

// One decoded picture and the item time from which it is shown (pts × time base: the file's
// own timeline, with no start-time subtraction).
struct DecodedPicture {
    AVFramePointer frame;
    double time = 0;
};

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

    // Goes back to the keyframe at or before `time`; the pictures that follow are decoded from
    // there (the caller skips those before `time` for an exact position).
    void seek(double time);

    // The next picture in presentation order. Absent at the end of the stream, when the stream
    // cannot be read any further, or once `packetBudget` packets gave no picture.
    std::optional<DecodedPicture> next(int packetBudget = -1);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
