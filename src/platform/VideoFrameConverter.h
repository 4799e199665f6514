#pragma once

#include "platform/VideoFrame.h"

#include <QSize>
#include <QSizeF>

#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

// Turns decoded pictures into frames ready to paint: RGB32, the pixel aspect applied, turned
// upright, and scaled to fit the size a view asks for, never larger than the picture itself.
// One thread at a time.
class VideoFrameConverter {
public:
    VideoFrameConverter();
    ~VideoFrameConverter();

    VideoFrameConverter(const VideoFrameConverter&) = delete;
    VideoFrameConverter& operator=(const VideoFrameConverter&) = delete;

    // Null when the picture cannot be converted (a pixel format the scaler does not read).
    // `box` is the view's size in pixels; an empty box asks for the picture's own size.
    VideoFrame convert(const AVFrame& picture, double time, double sampleAspect, int rotation, QSize box);

    // The size of a coded picture as displayed: pixel aspect applied (by widening or heightening,
    // so no detail is lost), then turned by the clockwise rotation.
    static QSizeF displaySize(QSize coded, double sampleAspect, int rotation);

    // The size of the frame made for a view of size `box`.
    static QSize frameSize(QSize coded, double sampleAspect, int rotation, QSize box);

private:
    struct PixelPool;
    bool prepareScaler(const AVFrame& picture, QSize scaled);
    // Memory for one frame's pixels, from a frame no longer shown when there is one.
    std::shared_ptr<std::uint8_t> allocatePixels(std::size_t bytes);

    // What the scaler was made for; another picture shape or colour encoding needs a new one.
    struct ScalerSetup {
        int width = 0;
        int height = 0;
        int format = -1;
        QSize scaled;
        int colourSpace = 0;
        bool fullRange = false;
        bool operator==(const ScalerSetup&) const = default;
    };

    SwsContext* m_scaler = nullptr;
    ScalerSetup m_setup;
    // Shared with the frames it lent memory to, which give it back when the last copy goes.
    std::shared_ptr<PixelPool> m_pool;
    // Scaled but not yet turned pixels, kept between frames.
    std::vector<std::uint32_t> m_unturned;
};
