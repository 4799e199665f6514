#pragma once

#include <QString>

#include <functional>
#include <limits>
#include <optional>

class QObject;

// The picture of a media file as a video player plays it. Times are item times: the file's own
// timestamps (pts × time base) less the earliest start of any of its streams, the start the
// sound extraction drops too, so they equal song times of the sound extracted from the same file.
struct VideoTrack {
    QString path;
    // Item time of the first picture and the end of the track (infinite when the file never says).
    double start = 0;
    double end = std::numeric_limits<double>::infinity();
    // Width ÷ height as displayed: pixel aspect and rotation applied.
    double aspect = 16.0 / 9;
    // Clockwise quarter turns that put the picture upright, in degrees: 0, 90, 180 or 270.
    int rotation = 0;

    using LoadCallback = std::function<void(std::optional<VideoTrack>)>;

    // Opens and probes the file on a worker thread, and hands the result to `callback` on the
    // main thread (dropped when `context` is gone by then). Nothing comes back when the
    // file has no video stream besides cover art, cannot be read, or its first picture cannot
    // be decoded.
    static void load(const QString& path, QObject* context, LoadCallback callback);
};
