#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioFile.h"
#include "platform/AudioTimeStamp.h"
#include "platform/Error.h"
#include "platform/RenderTimeline.h"
#include "platform/SeqLock.h"

#include <QtGlobal>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CompletionQueue;

// Plays scheduled stretches of sound files back to back, and keeps the render clock: which
// output frame the device took at which host time, and which song frame each output frame
// carries. Scheduling and the clock may be used from any thread; the files are read only on
// the engine's render thread.
class PlayerNode {
public:
    enum class CompletionType { DataConsumed, DataPlayedBack };

    PlayerNode() = default;
    PlayerNode(const PlayerNode&) = delete;
    PlayerNode& operator=(const PlayerNode&) = delete;

    // Queues `frameCount` frames of `file` from `startFrame` right after whatever is queued.
    // The handler runs once on an engine thread: with DataConsumed when the segment's last frame
    // has been read, with DataPlayedBack when the output that carries it has been heard.
    void scheduleSegment(std::shared_ptr<AudioFile> file, qint64 startFrame, quint32 frameCount,
                         CompletionType type, std::function<void()> handler);
    // Queues `frameCount` frames of the passage of `loopFrames` frames from `loopStart`, played
    // round and round from `skipping` frames into it: one segment however many laps it holds, so
    // that even a loop of a few frames needs neither a handler nor a file seek per lap.
    void scheduleLoopSegment(std::shared_ptr<AudioFile> file, qint64 loopStart, quint32 loopFrames,
                             quint32 skipping, qint64 frameCount, CompletionType type,
                             std::function<void()> handler);
    void scheduleFile(std::shared_ptr<AudioFile> file);

    void play();
    // Drops the queue; handlers of dropped segments are never called.
    void stop();
    bool isPlaying() const { return m_playing.load(std::memory_order_acquire); }

    // The host time at which the device took the latest output and the output frames, counted
    // from play(), that it had taken before; absent until the device has taken any.
    std::optional<AudioTimeStamp> lastRenderTime() const;
    // Song frames (counted from the first frame scheduled) that the output up to `nodeTime`
    // carries, at the files' rate; absent while not playing. Exact through every change of rate.
    std::optional<AudioTimeStamp> playerTime(const AudioTimeStamp& nodeTime) const;
    // The rate at which the output at `nodeTime` was rendered; absent while not playing.
    std::optional<double> renderedRate(const AudioTimeStamp& nodeTime) const;

    // The latest failure to read a scheduled file (the segment then ended early).
    std::optional<Error> readError() const;

private:
    friend class AudioEngine;

    // `frameCount` frames of the passage [loopStart, loopStart + loopFrames) of the file, from
    // `skipping` frames into it, round and round; a plain segment is one lap.
    struct Segment {
        std::shared_ptr<AudioFile> file;
        qint64 loopStart = 0;
        qint64 loopFrames = 0;
        qint64 skipping = 0;
        qint64 frameCount = 0;
        CompletionType type = CompletionType::DataConsumed;
        std::function<void()> handler;
    };
    struct Reading {
        Segment segment;
        qint64 framesRead = 0;
    };
    // A short passage held in memory while it plays round and round.
    struct HeldLoop {
        const AudioFile* file = nullptr;
        qint64 loopStart = 0;
        qint64 loopFrames = 0;
    };
    struct PendingPlayback {
        double songEndFrame = 0;
        std::function<void()> handler;
    };
    struct DeviceStamp {
        HostClock::Ticks hostTime = 0;
        qint64 framesBefore = -1; // output frames the device had taken, since the output started
    };

    // Engine side. Set once before rendering starts.
    void attach(CompletionQueue* completions, AudioFormat format, double outputRate,
                std::function<void()> wakeRenderer);
    // Before the render thread starts: a playing player begins anew on the new output.
    void rebeginOnStart();
    // Render thread: forgets what stop() dropped.
    void syncWithQueue();
    bool hasBegun() const { return m_begun.load(std::memory_order_acquire); }
    // Render thread: whether a new playback has to begin (after play(), or play() after stop()),
    // and then its start.
    bool needsBegin() const;
    void begin(qint64 outputFramesWrittenSoFar, double rate, double slope);
    // Render thread: fills `frames` frames of song (silence once the queue is empty).
    void readInput(float* const* channels, qint64 frames);
    // Render thread: song frames fed since begin(), and whether the queue has run dry.
    bool ranDry() const { return m_ranDry; }
    // The song frame at which the queue ran dry.
    double dryAt() const { return m_dryAt; }
    void rateApplied(double songFrame, double rate, double slope);
    // Render thread: runs the played-back handlers whose last frame has been heard, given the
    // output frames (counted from play()) heard so far.
    void completePlayback(double heardOutputFrames);
    RenderTimeline& timeline() { return m_timeline; }
    qint64 epochStart() const { return m_epochStart.load(std::memory_order_acquire); }
    // Device callback: the device takes output frames [framesBefore, …) at `hostTime`.
    void deviceTook(HostClock::Ticks hostTime, qint64 framesBefore) {
        m_deviceStamp.store({hostTime, framesBefore});
    }
    // Output frames, counted from play(), that the device has taken so far (may be negative while
    // the previous playback's tail plays).
    std::optional<AudioTimeStamp> deviceStampSincePlay() const;

    void enqueue(Segment segment);
    bool startNextSegment();
    // Reads up to `frames` frames of the segment being read into the channels from `offset` on,
    // at most up to the end of the current lap; gives how many came, 0 when the file failed.
    qint64 readSegment(float* const* channels, qint64 offset, qint64 frames);
    // Whether the segment's passage is held in memory, loading it when it is short and comes round again.
    bool holdLoop(const Segment& segment);
    void endSegment();
    void noteReadError(const Error& error);

    CompletionQueue* m_completions = nullptr;
    AudioFormat m_format;
    double m_outputRate = 0;
    std::function<void()> m_wakeRenderer;

    mutable std::mutex m_mutex; // guards the queue, the generation and the read error
    std::deque<Segment> m_queue;
    quint64 m_generation = 0;
    std::optional<Error> m_readError;

    std::atomic<bool> m_playing{false};
    std::atomic<quint64> m_playRequest{0};

    // Render thread only.
    quint64 m_begunRequest = 0;
    quint64 m_readingGeneration = 0;
    std::optional<Reading> m_reading;
    std::vector<PendingPlayback> m_pendingPlayback;
    AudioBuffer m_fileBlock;
    AudioBuffer m_heldLoopFrames;
    HeldLoop m_heldLoop;
    double m_songFramesRead = 0;
    bool m_ranDry = false;
    double m_dryAt = 0;

    std::atomic<qint64> m_epochStart{0};
    std::atomic<bool> m_begun{false};
    SeqLock<DeviceStamp> m_deviceStamp;
    RenderTimeline m_timeline;
};
