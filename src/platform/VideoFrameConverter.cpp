#include "platform/VideoFrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>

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

// The scaler's vector code turns 8-bit YUV into RGB32 only at an even height, and scales into RGB32
// at full speed only at an even width. Scaling first within the picture's own planes, then turning
// the result into RGB32 at an evened height, keeps every view size on the fast path.
bool isPlanarYuv8(int format) {
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
        return true;
    default:
        return false;
    }
}

int evenedUp(int length) {
    return (length + 1) / 2 * 2;
}

int halvedLength(int length) {
    return (length + 1) / 2;
}

// The size of plane `plane` of a picture of `size` (luma first, then the two chroma planes).
QSize planeSize(int format, QSize size, int plane) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (plane == 0 || !descriptor)
        return size;
    return {AV_CEIL_RSHIFT(size.width(), descriptor->log2_chroma_w),
            AV_CEIL_RSHIFT(size.height(), descriptor->log2_chroma_h)};
}

// Built for vector instructions, which GCC's -O2 leaves out of loops like this one; clang uses them
// there anyway and knows no such attribute.
#if defined(__GNUC__) && !defined(__clang__)
#define VECTORISED __attribute__((optimize("tree-vectorize")))
#else
#define VECTORISED
#endif

// Averages each 2 × 2 block of a plane into one sample; a last odd column or row is averaged with
// itself: a small part of what the scaler's own filter costs for the same step, and as sharp.
VECTORISED void halve(const std::uint8_t* source, int sourceStride, QSize sourceSize, std::uint8_t* target,
                      int targetStride) {
    const int pairs = sourceSize.width() / 2;
    const bool oddColumn = sourceSize.width() % 2 != 0;
    for (int y = 0; y < halvedLength(sourceSize.height()); ++y) {
        const std::uint8_t* upper = source + static_cast<std::ptrdiff_t>(2 * y) * sourceStride;
        const std::uint8_t* lower = 2 * y + 1 < sourceSize.height() ? upper + sourceStride : upper;
        std::uint8_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < pairs; ++x) {
            row[x] = static_cast<std::uint8_t>(
                (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) >> 2);
        }
        if (oddColumn) {
            const int last = sourceSize.width() - 1;
            row[pairs] = static_cast<std::uint8_t>((upper[last] + lower[last] + 1) >> 1);
        }
    }
}

bool turnsSideways(int rotation) {
    return rotation == 90 || rotation == 270;
}

// Decoders copy the stream's 8-bit matrix code as it stands, so the field may hold a number outside
// the enumeration; it is read as a number, not as an enumerator.
int matrixCodeOf(const AVFrame& picture) {
    std::underlying_type_t<AVColorSpace> code;
    std::memcpy(&code, &picture.colorspace, sizeof code);
    return static_cast<int>(code);
}

int colourSpaceOf(const AVFrame& picture) {
    switch (matrixCodeOf(picture)) {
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

VideoFrameConverter::~VideoFrameConverter() = default;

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

VideoFrameConverter::Scaler::~Scaler() {
    sws_freeContext(context);
}

bool VideoFrameConverter::Scaler::prepare(const ScalerSetup& wanted) {
    if (context && setup == wanted)
        return true;
    sws_freeContext(context);
    setup = {};
    context = sws_getContext(wanted.source.width(), wanted.source.height(),
                             static_cast<AVPixelFormat>(wanted.format), wanted.target.width(),
                             wanted.target.height(), static_cast<AVPixelFormat>(wanted.targetFormat),
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context)
        return false;
    // Into RGB the colour matrix and range apply; pictures that are not YUV refuse one and need
    // none. Scaling within YUV keeps the picture's own encoding.
    if (wanted.targetFormat == AV_PIX_FMT_BGRA) {
        sws_setColorspaceDetails(context, sws_getCoefficients(wanted.colourSpace), wanted.fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    setup = wanted;
    return true;
}

bool VideoFrameConverter::YuvPlanes::prepare(int wantedFormat, QSize wantedSize) {
    if (memory && wantedFormat == format && wantedSize == size)
        return true;
    const auto pixelFormat = static_cast<AVPixelFormat>(wantedFormat);
    const QSize padded(wantedSize.width(), evenedUp(wantedSize.height()));
    const int bytes = av_image_get_buffer_size(pixelFormat, padded.width(), padded.height(), kRowAlignment);
    memory = {bytes > 0 ? static_cast<std::uint8_t*>(av_mallocz(bytes)) : nullptr, av_free};
    size = {};
    if (!memory || av_image_fill_arrays(data, strides, memory.get(), pixelFormat, padded.width(),
                                        padded.height(), kRowAlignment) < 0)
        return false;
    format = wantedFormat;
    size = wantedSize;
    return true;
}

const VideoFrameConverter::YuvPlanes* VideoFrameConverter::scaleInYuv(const AVFrame& picture, QSize scaled) {
    if (!isPlanarYuv8(picture.format))
        return nullptr;
    const std::uint8_t* planes[4] = {picture.data[0], picture.data[1], picture.data[2], nullptr};
    int strides[4] = {picture.linesize[0], picture.linesize[1], picture.linesize[2], 0};
    QSize size(picture.width, picture.height);
    std::size_t levels = 0;
    for (; size.width() >= 2 * scaled.width() && size.height() >= 2 * scaled.height(); ++levels) {
        if (m_halved.size() <= levels)
            m_halved.emplace_back();
        YuvPlanes& halved = m_halved[levels];
        const QSize halvedSize(halvedLength(size.width()), halvedLength(size.height()));
        if (!halved.prepare(picture.format, halvedSize))
            return nullptr;
        for (int plane = 0; plane < 3; ++plane) {
            halve(planes[plane], strides[plane], planeSize(picture.format, size, plane), halved.data[plane],
                  halved.strides[plane]);
            planes[plane] = halved.data[plane];
            strides[plane] = halved.strides[plane];
        }
        size = halvedSize;
    }
    // Levels that a smaller view needed are let go.
    m_halved.resize(levels);
    if (size == scaled)
        return levels > 0 ? &m_halved.back() : nullptr;
    if (!m_yuvScaler.prepare(ScalerSetup{size, picture.format, scaled, picture.format, 0, false}) ||
        !m_scaledYuv.prepare(picture.format, scaled))
        return nullptr;
    if (sws_scale(m_yuvScaler.context, planes, strides, 0, size.height(), m_scaledYuv.data,
                  m_scaledYuv.strides) <= 0)
        return nullptr;
    return &m_scaledYuv;
}

VideoFrame VideoFrameConverter::convert(const AVFrame& picture, double time, double sampleAspect,
                                        int rotation, QSize box) {
    const QSize coded(picture.width, picture.height);
    if (coded.isEmpty() || !sws_isSupportedInput(static_cast<AVPixelFormat>(picture.format)))
        return {};
    const QSize size = frameSize(coded, sampleAspect, rotation, box);
    const QSize scaled = turnsSideways(rotation) ? size.transposed() : size;
    if (size.isEmpty())
        return {};
    // From planes scaled in YUV, one more row may be turned into RGB32 than the frame shows.
    const YuvPlanes* inYuv = scaled != coded ? scaleInYuv(picture, scaled) : nullptr;
    const QSize source = inYuv ? QSize(scaled.width(), evenedUp(scaled.height())) : coded;
    const QSize converted = inYuv ? source : scaled;
    if (!m_toRgb.prepare(ScalerSetup{source, picture.format, converted, AV_PIX_FMT_BGRA,
                                     colourSpaceOf(picture), isFullRange(picture)}))
        return {};

    const int bytesPerLine = alignedBytesPerLine(size.width());
    const int rows = rotation == 0 ? converted.height() : size.height();
    auto pixels = allocatePixels(static_cast<std::size_t>(bytesPerLine) * rows);
    if (!pixels)
        return {};
    std::uint8_t* convertedPixels = pixels.get();
    int convertedBytesPerLine = bytesPerLine;
    if (rotation != 0) {
        convertedBytesPerLine = alignedBytesPerLine(converted.width());
        m_unturned.resize(static_cast<std::size_t>(convertedBytesPerLine / 4) * converted.height());
        convertedPixels = reinterpret_cast<std::uint8_t*>(m_unturned.data());
    }
    std::uint8_t* planes[4] = {convertedPixels, nullptr, nullptr, nullptr};
    const int strides[4] = {convertedBytesPerLine, 0, 0, 0};
    const bool done = inYuv ? sws_scale(m_toRgb.context, inYuv->data, inYuv->strides, 0, converted.height(),
                                        planes, strides) > 0
                            : sws_scale(m_toRgb.context, picture.data, picture.linesize, 0, picture.height,
                                        planes, strides) > 0;
    if (!done)
        return {};
    if (rotation != 0) {
        turn(m_unturned.data(), scaled, convertedBytesPerLine / 4,
             reinterpret_cast<std::uint32_t*>(pixels.get()), bytesPerLine / 4, rotation);
    }
    if (carriesAlpha(picture.format))
        makeOpaque(pixels.get(), size, bytesPerLine);
    return VideoFrame{std::move(pixels), size.width(), size.height(), bytesPerLine, time};
}
