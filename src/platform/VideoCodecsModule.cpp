// The entry point of liblorvane_video.so, the module that decodes video with FFmpeg.

#include "platform/VideoCodecs.h"
#include "platform/VideoDecodeThread.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoTrackProbe.h"

extern "C" Q_DECL_EXPORT const VideoCodecs* lorvane_video_codecs() {
    static const VideoCodecs codecs{
        [](std::function<void()> announce) -> std::unique_ptr<VideoDecoding> {
            return std::make_unique<VideoDecodeThread>(std::move(announce));
        },
        &probeVideoTrack,
        &timelineStartOf,
    };
    return &codecs;
}
