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
    // What a scaler is made for; another picture shape or colour encoding needs a new one.
    struct ScalerSetup {
        QSize source;
        int format = -1;
        QSize target;
        int targetFormat = -1;
        int colourSpace = 0;
        bool fullRange = false;
        bool operator==(const ScalerSetup&) const = default;
    };
    struct Scaler {
        SwsContext* context = nullptr;
        ScalerSetup setup;
        Scaler() = default;
        Scaler(const Scaler&) = delete;
        Scaler& operator=(const Scaler&) = delete;
        ~Scaler();
        bool prepare(const ScalerSetup& wanted);
    };

    // Planes of a YUV picture in memory of our own, with an even number of rows: a row added to
    // even out the height is zeroed when made, so it holds no stray values.
    struct YuvPlanes {
        std::unique_ptr<std::uint8_t, void (*)(void*)> memory{nullptr, nullptr};
        QSize size;
        int format = -1;
        std::uint8_t* data[4] = {};
        int strides[4] = {};
        bool prepare(int wantedFormat, QSize wantedSize);
    };

    // Brings a YUV picture to `scaled` within its own encoding: halved by averaging while it is
    // at least twice as large, then scaled the rest of the way. Null when the picture is in
    // another encoding or memory runs out.
    const YuvPlanes* scaleInYuv(const AVFrame& picture, QSize scaled);
    // Memory for one frame's pixels, from a frame no longer shown when there is one.
    std::shared_ptr<std::uint8_t> allocatePixels(std::size_t bytes);

    // Straight from the picture to RGB32, or from planes scaled in YUV.
    Scaler m_toRgb;
    Scaler m_yuvScaler;
    std::vector<YuvPlanes> m_halved;
    YuvPlanes m_scaledYuv;
    // Shared with the frames it lent memory to, which give it back when the last copy goes.
    std::shared_ptr<PixelPool> m_pool;
    // Scaled but not yet turned pixels, kept between frames.
    std::vector<std::uint32_t> m_unturned;
};
