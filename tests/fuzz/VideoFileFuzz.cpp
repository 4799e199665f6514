// Arbitrary bytes as a video the user opens: the probe that learns its picture track, the
// timeline start, and the decoder's first pictures, one exact seek and the conversion to what is
// painted, as the player does them.

#include "FuzzFiles.h"

#include "platform/VideoDecoder.h"
#include "platform/VideoFrameConverter.h"
#include "platform/VideoTrackProbe.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cmath>

namespace {

void convert(VideoFrameConverter& converter, const VideoDecoder& decoder, const DecodedPicture& picture) {
    const VideoFrame frame =
        converter.convert(*picture.frame, picture.time, decoder.sampleAspect(*picture.frame),
                          decoder.rotation(), QSize(96, 64));
    if (!frame.isNull())
        FuzzFiles::require(frame.width <= 96 && frame.height <= 64, "a picture fits its box");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // FFmpeg's complaints about damaged input would drown libFuzzer's own report.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = FuzzFiles::write("video", data, size);
    if (const auto track = probeVideoTrack(path)) {
        FuzzFiles::require(std::isfinite(track->aspect) && track->aspect > 0, "a probed track has a shape");
        FuzzFiles::require(std::isfinite(track->start) && !(track->end < track->start),
                           "a track starts before it ends");
        FuzzFiles::require(track->rotation % 90 == 0 && track->rotation >= 0 && track->rotation < 360,
                           "a track turns by quarter turns");
    }
    if (const auto start = timelineStartOf(path))
        FuzzFiles::require(std::isfinite(*start), "the timeline starts at a number");

    const auto decoder = VideoDecoder::open(path);
    if (!decoder)
        return 0;
    VideoFrameConverter converter;
    double last = 0;
    for (int i = 0; i < 3; ++i) {
        const auto picture = decoder->next(64);
        if (!picture)
            break;
        FuzzFiles::require(std::isfinite(picture->time), "a picture has a time");
        convert(converter, *decoder, *picture);
        last = picture->time;
    }
    decoder->seek(last / 2);
    if (const auto picture = decoder->next(64))
        convert(converter, *decoder, *picture);
    return 0;
}
