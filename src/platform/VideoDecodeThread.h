#pragma once

#include "platform/VideoCodecs.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoFrameConverter.h"
#include "platform/VideoShedding.h"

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

// Decodes a video on its own thread into a small bounded queue of frames, following the plan its
// owner sets, and sheds work while the pictures on screen run late.
class VideoDecodeThread final : public VideoDecoding {
public:
    explicit VideoDecodeThread(std::function<void()> announce);
    ~VideoDecodeThread() override;

    VideoDecodeThread(const VideoDecodeThread&) = delete;
    VideoDecodeThread& operator=(const VideoDecodeThread&) = delete;

    void setPlan(const VideoDecodePlan& plan) override;
    VideoFramePick pick(quint64 generation, quint64 lap, double time) override;
    quint64 acknowledgeNews() override;

private:
    struct Reader;
    struct QueuedFrame {
        quint64 serial = 0;
        quint64 generation = 0;
        quint64 lap = 0;
        VideoFrame frame;
        // The first picture of its position: it shows before its time while nothing else of its
        // generation and lap is queued. A picture after a jump waits for its time.
        bool standsIn = false;
        // When the next picture is due, from the stream's declared rate.
        double nextDue = 0;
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
    // Leaves out decoding work while the pictures of the lap on screen run late; false when
    // decoding jumps ahead, past the picture just decoded.
    bool shedWork(Reader& reader, const VideoClock& clock, double pictureTime);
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
    VideoShedding m_shedding;
    quint64 m_nextSerial = 1;

    std::thread m_thread;
};
