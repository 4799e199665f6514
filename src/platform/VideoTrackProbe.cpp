#include "platform/VideoTrackProbe.h"

#include "platform/VideoDecoder.h"
#include "platform/VideoFrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

namespace {

// A stream that gives no picture in this many packets is taken as undecodable.
constexpr int kProbePacketBudget = 300;

// Width ÷ height of a displayed size; 16/9 when the height is 0.
double displayAspect(double width, double height) {
    if (height == 0 || !std::isfinite(width / height))
        return 16.0 / 9;
    return std::abs(width / height);
}

} // namespace

std::optional<VideoTrack> probeVideoTrack(const QString& path) {
    auto decoder = VideoDecoder::open(path);
    if (!decoder)
        return std::nullopt;
    const auto first = decoder->next(kProbePacketBudget);
    if (!first)
        return std::nullopt;
    const AVFrame& picture = *first->frame;
    const double sampleAspect = decoder->sampleAspect(picture);
    const int rotation = decoder->rotation();
    // A picture the converter cannot turn into RGB would never be shown: as good as no video.
    VideoFrameConverter converter;
    if (converter.convert(picture, first->time, sampleAspect, rotation, QSize(16, 16)).isNull())
        return std::nullopt;

    VideoTrack track;
    track.path = path;
    track.start = decoder->startTime().value_or(first->time);
    track.end = std::max(track.start, decoder->endTime().value_or(track.end));
    track.rotation = rotation;
    const QSizeF shown =
        VideoFrameConverter::displaySize(QSize(picture.width, picture.height), sampleAspect, rotation);
    track.aspect = displayAspect(shown.width(), shown.height());
    return track;
}
