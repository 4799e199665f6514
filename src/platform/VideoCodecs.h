#pragma once

#include "platform/VideoDecodePlan.h"
#include "platform/VideoTrack.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Decoding with FFmpeg lives in a module of its own, liblorvane_video.so, loaded when the first
// video is probed: FFmpeg's libraries would otherwise be a good part of the program's start-up.

// Pictures of one video made on a thread of their own, following the plan its owner sets. Every
// function here is called from the owner's thread.
class VideoDecoding {
public:
    virtual ~VideoDecoding() = default;

    virtual void setPlan(const VideoDecodePlan& plan) = 0;

    // The picture of that generation and lap on screen at item `time`: the latest one at or
    // before it, or the earliest while none is (a position before the first picture shows it;
    // a picture after a jump ahead waits for its time).
    // Pictures before it, of older laps and of other generations are let go.
    virtual VideoFramePick pick(quint64 generation, quint64 lap, double time) = 0;

    // The newest generation whose position has been found: its first picture queued, or none to
    // be had. Announcements resume after this call.
    virtual quint64 acknowledgeNews() = 0;
};

// What the module offers.
struct VideoCodecs {
    // `announce` runs on the decoding thread, under its lock, when there is news (pictures queued,
    // a position found). It must only post to the owner's thread, which then calls
    // acknowledgeNews().
    std::unique_ptr<VideoDecoding> (*startDecoding)(std::function<void()> announce);
    // Opens and probes a file; see VideoTrack::load.
    std::optional<VideoTrack> (*probe)(const QString& path);
    // The start the song's timeline drops from any media file's timestamps, in seconds (the
    // earliest start of its streams); absent when the file cannot be read.
    std::optional<double> (*timelineStart)(const QString& path);
};

// The module's entry point, by this name.
using VideoCodecsEntry = const VideoCodecs* (*)();
inline constexpr char videoCodecsEntryName[] = "lorvane_video_codecs";

// Loads the module on first use, from any thread; null (with a line on stderr) when it cannot be
// loaded, and the program then shows no pictures.
const VideoCodecs* videoCodecs();
