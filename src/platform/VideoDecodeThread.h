#pragma once

#include "platform/VideoClock.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoFrame.h"
#include "platform/VideoFrameConverter.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A range of item time played over and over; each pass is a lap.
struct VideoLapRange {
    double start = 0;
    double end = 0;
    bool operator==(const VideoLapRange&) const = default;
};

// What the decode thread is asked to have ready.
struct VideoDecodePlan {
    // Changes whenever the pictures must start afresh at `position`.
    quint64 generation = 0;
    // Empty: nothing to decode.
    QString path;
    double position = 0;
    // Pictures at or after the end of the range belong to the next lap.
    std::optional<VideoLapRange> laps;
    // The lap on screen; the first pictures of the next lap are decoded ahead.
    quint64 lap = 0;
    // Where the item is now, so that pictures which are already late are not converted.
    VideoClock clock;
    // The view's size in pixels; empty for the picture's own size.
    QSize frameSize;
};

// The picture to show at an item time and the time of the one after it.
struct VideoFramePick {
    // Null while no picture of the asked generation and lap is ready.
    VideoFrame frame;
    std::optional<double> nextTime;
};

// Decodes a video on its own thread into a small bounded queue of frames, following the plan its
// owner sets. Every function here is called from the owner's thread.
class VideoDecodeThread {
public:
    // `announce` runs on the decode thread, under its lock, when there is news (pictures queued, a
    // position found). It must only post to the owner's thread, which then calls acknowledgeNews().
    explicit VideoDecodeThread(std::function<void()> announce);
    ~VideoDecodeThread();

    VideoDecodeThread(const VideoDecodeThread&) = delete;
    VideoDecodeThread& operator=(const VideoDecodeThread&) = delete;

    void setPlan(const VideoDecodePlan& plan);

    // The picture of that generation and lap on screen at item `time`: the latest one at or
    // before it, or the earliest while none is (a position before the first picture shows it).
    // Pictures before it, of older laps and of other generations are let go.
    VideoFramePick pick(quint64 generation, quint64 lap, double time);

    // The newest generation whose position has been found: its first picture queued, or none to
    // be had. Announcements resume after this call.
    quint64 acknowledgeNews();

private:
    struct Reader;
    struct QueuedFrame {
        quint64 serial = 0;
        quint64 generation = 0;
        quint64 lap = 0;
        VideoFrame frame;
        // Kept so the frame can be made again when the view's size changes.
        AVFramePointer source;
        double sampleAspect = 1;
        int rotation = 0;
        QSize box;
    };
    enum class Work { None, Convert, DecodeCurrent, DecodeNext };

    void run();
    void adopt(const VideoDecodePlan& plan);
    void position(std::unique_ptr<Reader>& reader, double time, quint64 lap);
    void retag(quint64 fromGeneration, quint64 fromLap, quint64 toGeneration, quint64 toLap);
    void dropStaleFrames();
    Work nextWork() const;
    int queuedCount(quint64 lap) const;
    void decode(Reader& reader, bool current, std::unique_lock<std::mutex>& lock);
    void convertAgain(std::unique_lock<std::mutex>& lock);
    // Under the lock: a position is found once its first picture is decoded, or once the reader
    // turns out to have none.
    void reportPosition(Reader& reader, bool pictureDecoded);
    void announceNews();

    std::function<void()> m_announce;

    // Shared with the owner's thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    VideoDecodePlan m_plan;
    std::deque<QueuedFrame> m_queue;
    quint64 m_positioned = 0;
    bool m_newsPending = false;
    std::atomic<quint64> m_planVersion{0};
    std::atomic<bool> m_stopping{false};

    // The decode thread's own.
    VideoDecodePlan m_active;
    quint64 m_activeVersion = 0;
    std::unique_ptr<Reader> m_current;
    std::unique_ptr<Reader> m_next;
    VideoFrameConverter m_converter;
    quint64 m_nextSerial = 1;

    std::thread m_thread;
};
