#include "platform/VideoFrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Frames are never made larger than this on either side, whatever the file or the view asks.
constexpr double kMaxSide = 4096;
// Rows start on 64-byte boundaries, as the scaler's vector code prefers.
constexpr int kRowAlignment = 64;
// Frames lent out at once that the pool takes back: the decode queue and the picture on screen.
constexpr std::size_t kPooledFrames = 12;
// Turning works on square tiles so that reads and writes both stay within a few cache lines.
constexpr int kTurnTile = 32;

int alignedBytesPerLine(int width) {
    const int bytes = width * 4;
    return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

bool turnsSideways(int rotation) {
    return rotation == 90 || rotation == 270;
}

int colourSpaceOf(const AVFrame& picture) {
    switch (picture.colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    default:
        // Unlabelled video: HD pictures are almost always BT.709, smaller ones BT.601.
        return picture.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame& picture) {
    switch (picture.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return picture.color_range == AVCOL_RANGE_JPEG;
    }
}

bool carriesAlpha(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor && (descriptor->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL));
}

// RGB32 promises an opaque alpha byte; a picture with its own alpha is shown as if on black.
void makeOpaque(std::uint8_t* pixels, QSize size, int bytesPerLine) {
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * bytesPerLine);
        for (int x = 0; x < size.width(); ++x)
            row[x] |= 0xff000000u;
    }
}

// Turns `source` (`size` pixels, rows `sourceStride` pixels apart) clockwise by `rotation`.
void turn(const std::uint32_t* source, QSize size, int sourceStride, std::uint32_t* target, int targetStride,
          int rotation) {
    const int width = size.width();
    const int height = size.height();
    for (int tileY = 0; tileY < height; tileY += kTurnTile) {
        for (int tileX = 0; tileX < width; tileX += kTurnTile) {
            const int endY = std::min(tileY + kTurnTile, height);
            const int endX = std::min(tileX + kTurnTile, width);
            for (int y = tileY; y < endY; ++y) {
                const std::uint32_t* row = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
                for (int x = tileX; x < endX; ++x) {
                    int targetX = 0;
                    int targetY = 0;
                    if (rotation == 90) {
                        targetX = height - 1 - y;
                        targetY = x;
                    } else if (rotation == 180) {
                        targetX = width - 1 - x;
                        targetY = height - 1 - y;
                    } else {
                        targetX = y;
                        targetY = width - 1 - x;
                    }
                    target[static_cast<std::ptrdiff_t>(targetY) * targetStride + targetX] = row[x];
                }
            }
        }
    }
}

} // namespace

// A fresh allocation for every picture would be a fresh mapping of megabytes, each page of it
// faulted in again by the scaler.
struct VideoFrameConverter::PixelPool {
    std::mutex mutex;
    std::size_t bytes = 0;
    std::vector<std::uint8_t*> free;

    ~PixelPool() { dropAll(); }
    void dropAll() {
        for (std::uint8_t* pixels : free)
            av_free(pixels);
        free.clear();
    }
};

VideoFrameConverter::VideoFrameConverter() : m_pool(std::make_shared<PixelPool>()) {}

VideoFrameConverter::~VideoFrameConverter() {
    sws_freeContext(m_scaler);
}

std::shared_ptr<std::uint8_t> VideoFrameConverter::allocatePixels(std::size_t bytes) {
    std::uint8_t* memory = nullptr;
    {
        const std::lock_guard lock(m_pool->mutex);
        if (m_pool->bytes != bytes) {
            m_pool->dropAll();
            m_pool->bytes = bytes;
        }
        if (!m_pool->free.empty()) {
            memory = m_pool->free.back();
            m_pool->free.pop_back();
        }
    }
    if (!memory)
        memory = static_cast<std::uint8_t*>(av_malloc(bytes));
    if (!memory)
        return nullptr;
    // The last copy of a frame may go on any thread.
    return std::shared_ptr<std::uint8_t>(memory, [pool = m_pool, bytes](std::uint8_t* pixels) {
        const std::lock_guard lock(pool->mutex);
        if (pool->bytes == bytes && pool->free.size() < kPooledFrames)
            pool->free.push_back(pixels);
        else
            av_free(pixels);
    });
}

QSizeF VideoFrameConverter::displaySize(QSize coded, double sampleAspect, int rotation) {
    double width = coded.width();
    double height = coded.height();
    if (std::isfinite(sampleAspect) && sampleAspect > 1)
        width *= sampleAspect;
    else if (std::isfinite(sampleAspect) && sampleAspect > 0 && sampleAspect < 1)
        height /= sampleAspect;
    return turnsSideways(rotation) ? QSizeF(height, width) : QSizeF(width, height);
}

QSize VideoFrameConverter::frameSize(QSize coded, double sampleAspect, int rotation, QSize box) {
    const QSizeF natural = displaySize(coded, sampleAspect, rotation);
    if (natural.isEmpty())
        return {};
    double scale = std::min(1.0, kMaxSide / std::max(natural.width(), natural.height()));
    if (!box.isEmpty())
        scale = std::min({scale, box.width() / natural.width(), box.height() / natural.height()});
    return {std::max(1, static_cast<int>(std::lround(natural.width() * scale))),
            std::max(1, static_cast<int>(std::lround(natural.height() * scale)))};
}

bool VideoFrameConverter::prepareScaler(const AVFrame& picture, QSize scaled) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (!sws_isSupportedInput(format))
        return false;
    const ScalerSetup setup{picture.width, picture.height,         picture.format,
                            scaled,        colourSpaceOf(picture), isFullRange(picture)};
    if (m_scaler && setup == m_setup)
        return true;
    sws_freeContext(m_scaler);
    m_scaler = sws_getContext(picture.width, picture.height, format, scaled.width(), scaled.height(),
                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    // Pictures that are not YUV refuse a colour matrix; they need none.
    sws_setColorspaceDetails(m_scaler, sws_getCoefficients(setup.colourSpace), setup.fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    m_setup = setup;
    return true;
}

VideoFrame VideoFrameConverter::convert(const AVFrame& picture, double time, double sampleAspect,
                                        int rotation, QSize box) {
    const QSize coded(picture.width, picture.height);
    if (coded.isEmpty())
        return {};
    const QSize size = frameSize(coded, sampleAspect, rotation, box);
    const QSize scaled = turnsSideways(rotation) ? size.transposed() : size;
    if (size.isEmpty() || !prepareScaler(picture, scaled))
        return {};

    const int bytesPerLine = alignedBytesPerLine(size.width());
    auto pixels = allocatePixels(static_cast<std::size_t>(bytesPerLine) * size.height());
    if (!pixels)
        return {};
    std::uint8_t* scaledPixels = pixels.get();
    int scaledBytesPerLine = bytesPerLine;
    if (rotation != 0) {
        scaledBytesPerLine = alignedBytesPerLine(scaled.width());
        m_unturned.resize(static_cast<std::size_t>(scaledBytesPerLine / 4) * scaled.height());
        scaledPixels = reinterpret_cast<std::uint8_t*>(m_unturned.data());
    }
    std::uint8_t* planes[4] = {scaledPixels, nullptr, nullptr, nullptr};
    const int strides[4] = {scaledBytesPerLine, 0, 0, 0};
    if (sws_scale(m_scaler, picture.data, picture.linesize, 0, picture.height, planes, strides) <= 0)
        return {};
    if (rotation != 0) {
        turn(m_unturned.data(), scaled, scaledBytesPerLine / 4,
             reinterpret_cast<std::uint32_t*>(pixels.get()), bytesPerLine / 4, rotation);
    }
    if (carriesAlpha(picture.format))
        makeOpaque(pixels.get(), size, bytesPerLine);
    return VideoFrame{std::move(pixels), size.width(), size.height(), bytesPerLine, time};
}
