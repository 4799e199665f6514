#pragma once

#include <cstdint>
#include <memory>

// One picture ready to paint: 32-bit pixels laid out as 0xffRRGGBB words (QImage::Format_RGB32),
// already turned upright and scaled for the view. The pixel memory is shared and never changes,
// so a view can wrap it without copying, e.g.
//   QImage(frame.pixels.get(), frame.width, frame.height, frame.bytesPerLine, QImage::Format_RGB32)
// for as long as it keeps a copy of the frame.
struct VideoFrame {
    std::shared_ptr<const std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    // Item time in seconds (the song's timeline) from which this picture is shown, as its decoded
    // frame says.
    double time = 0;

    bool isNull() const { return !pixels; }
    bool sharesPixelsWith(const VideoFrame& other) const { return pixels == other.pixels; }
};
