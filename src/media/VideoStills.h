#pragma once

#include "platform/Error.h"
#include "platform/VideoFrame.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class VideoPlayer;

// Takes the pictures a video shows at song times, each after an exact seek, at the video's display
// size: pixel aspect and rotation applied, at most 4096 pixels on a side. Everything runs on the
// main thread; the decoding on the player's own.
class VideoStills : public QObject {
    Q_OBJECT
public:
    // The pictures in the order of the times, or the error that stopped them.
    using Handler = std::function<void(Result<std::vector<VideoFrame>>)>;

    // Calls `done` once, later, on the main thread: with "This file has no picture." when the file
    // has none that decodes. Dropped when `parent` is deleted first. The object deletes itself
    // once done.
    static VideoStills* take(const QString& path, std::vector<double> times, Handler done,
                             QObject* parent = nullptr);

private:
    VideoStills(std::vector<double> times, Handler done, QObject* parent);
    void nextPicture();
    void finish(Result<std::vector<VideoFrame>> result);

    std::vector<double> m_times;
    std::vector<VideoFrame> m_frames;
    Handler m_done;
    VideoPlayer* m_player = nullptr;
};
