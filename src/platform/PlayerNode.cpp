/*
 * Queues segments of sound files and reads them as one continuous stream for the render thread.
 * The schedule calls go through enqueue() under m_mutex; readInput() takes segments from the
 * queue, copies their frames with readSegment() and closes them with endSegment(). A handler is
 * posted to the completion queue either then or once completePlayback() finds that the segment's
 * end has been heard. play() and stop() do not touch the reading state: they change counters that
 * needsBegin() and syncWithQueue() compare on the rendering side. m_timeline converts between
 * output frames and song frames.
 */
#include "platform/PlayerNode.h"

#include "platform/CompletionQueue.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Frames read from a file in one go on the render thread.
constexpr qint64 fileBlockFrames = 4096;

} // namespace

// A plain segment is a loop with a single lap as long as itself, so readSegment() needs no second
// path. The lap is at least 1 to keep the modulo there valid; a frameCount of 0 stays 0, and the
// segment ends without sound.
void PlayerNode::scheduleSegment(std::shared_ptr<AudioFile> file, qint64 startFrame, quint32 frameCount,
                                 CompletionType type, std::function<void()> handler) {
    enqueue({std::move(file), std::max<qint64>(startFrame, 0), std::max<qint64>(frameCount, 1), 0, frameCount,
             type, std::move(handler)});
}

void PlayerNode::scheduleLoopSegment(std::shared_ptr<AudioFile> file, qint64 loopStart, quint32 loopFrames,
                                     quint32 skipping, qint64 frameCount, CompletionType type,
                                     std::function<void()> handler) {
    // `skipping` is where in the first lap reading starts, kept inside the lap. A lap of 1000 with
    // 900 skipped plays 100 frames and then starts again at loopStart.
    const qint64 lap = std::max<qint64>(loopFrames, 1);
    enqueue({std::move(file), std::max<qint64>(loopStart, 0), lap, std::min<qint64>(skipping, lap - 1),
             std::max<qint64>(frameCount, 0), type, std::move(handler)});
}

void PlayerNode::enqueue(Segment segment) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(segment));
    }
    // Called after the lock is released, so the woken renderer does not run into a held mutex.
    if (m_wakeRenderer)
        m_wakeRenderer();
}

void PlayerNode::scheduleFile(std::shared_ptr<AudioFile> file) {
    const qint64 length = file ? file->length() : 0;
    for (qint64 start = 0; start < length;) {
        // scheduleSegment() takes a 32-bit count, so a longer file is split into several segments
        // that follow one another. A null file schedules nothing.
        const auto count = static_cast<quint32>(std::min<qint64>(length - start, 0xFFFFFFFFLL));
        scheduleSegment(file, start, count, CompletionType::DataConsumed, {});
        start += count;
    }
}

void PlayerNode::play() {
    // Calling play() while already playing makes no new request, so the timeline is not started
    // over.
    if (!m_playing.exchange(true, std::memory_order_acq_rel))
        m_playRequest.fetch_add(1, std::memory_order_release);
    if (m_wakeRenderer)
        m_wakeRenderer();
}

// Queued segments go without their handlers being called. The new generation tells syncWithQueue()
// to drop the segment being read and the handlers still awaiting playback.
void PlayerNode::stop() {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    ++m_generation;
    m_playing.store(false, std::memory_order_release);
}

std::optional<AudioTimeStamp> PlayerNode::deviceStampSincePlay() const {
    if (!m_begun.load(std::memory_order_acquire))
        return std::nullopt;
    const DeviceStamp stamp = m_deviceStamp.load();
    if (stamp.framesBefore < 0)
        return std::nullopt;
    // Counts from the output frame at which playback began. With the start at 48000 and 47000
    // frames before the stamp, the result is -1000: the device is still playing earlier sound.
    // lastRenderTime() turns such a negative time into nullopt.
    return AudioTimeStamp{stamp.hostTime, true, double(stamp.framesBefore - epochStart()), m_outputRate};
}

std::optional<AudioTimeStamp> PlayerNode::lastRenderTime() const {
    std::optional<AudioTimeStamp> stamp = deviceStampSincePlay();
    if (!stamp || stamp->sampleTime < 0)
        return std::nullopt;
    return stamp;
}

// Maps a node time, in output frames since the start, to a position in song frames. It gives
// nullopt until begin() has run, since the timeline is not set for this playback before that.
std::optional<AudioTimeStamp> PlayerNode::playerTime(const AudioTimeStamp& nodeTime) const {
    if (!isPlaying() || !m_begun.load(std::memory_order_acquire))
        return std::nullopt;
    return AudioTimeStamp{nodeTime.hostTime, nodeTime.hostTimeValid,
                          m_timeline.songFrameAt(nodeTime.sampleTime), m_format.sampleRate};
}

std::optional<double> PlayerNode::renderedRate(const AudioTimeStamp& nodeTime) const {
    if (!isPlaying() || !m_begun.load(std::memory_order_acquire))
        return std::nullopt;
    return m_timeline.lineAt(nodeTime.sampleTime).rate;
}

std::optional<Error> PlayerNode::readError() const {
    std::lock_guard lock(m_mutex);
    return m_readError;
}

void PlayerNode::attach(CompletionQueue* completions, AudioFormat format, double outputRate,
                        std::function<void()> wakeRenderer) {
    m_completions = completions;
    m_wakeRenderer = std::move(wakeRenderer);
    m_format = format;
    m_outputRate = outputRate;
    m_fileBlock = AudioBuffer(format, fileBlockFrames);
    m_heldLoopFrames = AudioBuffer(format, fileBlockFrames);
    // The buffer was just replaced, so no loop is held in it any more.
    m_heldLoop = {};
}

bool PlayerNode::needsBegin() const {
    return isPlaying() && m_playRequest.load(std::memory_order_acquire) != m_begunRequest;
}

void PlayerNode::rebeginOnStart() {
    m_begun.store(false, std::memory_order_release);
    // One less than the current request can't match it, so needsBegin() asks for a new begin() if
    // the player is playing.
    m_begunRequest = m_playRequest.load(std::memory_order_acquire) - 1;
}

void PlayerNode::begin(qint64 outputFramesWrittenSoFar, double rate, double slope) {
    m_begunRequest = m_playRequest.load(std::memory_order_acquire);
    m_timeline.reset(rate, slope);
    m_songFramesRead = 0;
    m_ranDry = false;
    m_dryAt = 0;
    m_epochStart.store(outputFramesWrittenSoFar, std::memory_order_release);
    // Stored last with release: whoever reads true with acquire also sees the new epoch start.
    m_begun.store(true, std::memory_order_release);
}

void PlayerNode::rateApplied(double songFrame, double rate, double slope) {
    m_timeline.change(songFrame, rate, slope);
}

void PlayerNode::syncWithQueue() {
    std::lock_guard lock(m_mutex);
    if (m_readingGeneration != m_generation) {
        // stop() dropped the queue: what was being read and awaited goes with it.
        m_readingGeneration = m_generation;
        m_reading.reset();
        m_pendingPlayback.clear();
    }
}

// Always fills all `frames` frames, crossing from one segment to the next within a call where
// needed and adding silence once the queue is empty.
void PlayerNode::readInput(float* const* channels, qint64 frames) {
    syncWithQueue();
    qint64 done = 0;
    while (done < frames) {
        if (!m_reading && !startNextSegment()) {
            for (int c = 0; c < m_format.channelCount; ++c)
                std::memset(channels[c] + done, 0, static_cast<std::size_t>(frames - done) * sizeof(float));
            // Keeps the song frame where the silence began; further dry calls leave it alone.
            if (!m_ranDry)
                m_dryAt = m_songFramesRead;
            m_ranDry = true;
            // Silence counts as song frames too, so the position keeps moving while the queue is
            // empty.
            m_songFramesRead += double(frames - done);
            return;
        }
        const qint64 got = readSegment(channels, done, frames - done);
        // 0 means the segment is finished or could not be read. It is closed in both cases, so its
        // handler is still handled and the loop moves on instead of trying the same read again.
        if (got == 0) {
            endSegment();
            continue;
        }
        done += got;
        m_songFramesRead += double(got);
        m_reading->framesRead += got;
        if (m_reading->framesRead == m_reading->segment.frameCount)
            endSegment();
    }
    m_ranDry = false;
}

qint64 PlayerNode::readSegment(float* const* channels, qint64 offset, qint64 frames) {
    const Segment& segment = m_reading->segment;
    const qint64 left = segment.frameCount - m_reading->framesRead;
    if (left <= 0 || segment.loopFrames <= 0)
        return 0;
    // With a lap of 1000, 900 skipped and 250 frames read, the position is 1150 % 1000 = 150, and
    // this read can take at most 850 frames before the lap ends. Reads stop at the lap's end;
    // readInput() calls again for the next lap.
    const qint64 lapPosition = (segment.skipping + m_reading->framesRead) % segment.loopFrames;
    const qint64 want = std::min({frames, left, segment.loopFrames - lapPosition});
    if (holdLoop(segment)) {
        for (int c = 0; c < m_format.channelCount; ++c)
            std::memcpy(channels[c] + offset, m_heldLoopFrames.channel(c) + lapPosition,
                        static_cast<std::size_t>(want) * sizeof(float));
        return want;
    }
    AudioFile& file = *segment.file;
    // Consecutive reads find the file already in place; a seek is needed at a new lap or when
    // something else moved the file.
    if (file.framePosition() != segment.loopStart + lapPosition) {
        if (auto seek = file.seek(segment.loopStart + lapPosition); !seek) {
            noteReadError(seek.error());
            return 0;
        }
    }
    if (auto read = file.read(m_fileBlock, std::min(want, m_fileBlock.frameCapacity())); !read) {
        noteReadError(read.error());
        return 0;
    }
    const qint64 got = m_fileBlock.frameLength();
    if (got == 0) {
        noteReadError(Error::lorvane(
            30, QStringLiteral("The sound file ended early: %1").arg(QFileInfo(file.path()).fileName())));
        return 0;
    }
    for (int c = 0; c < m_format.channelCount; ++c)
        std::memcpy(channels[c] + offset, m_fileBlock.channel(c),
                    static_cast<std::size_t>(got) * sizeof(float));
    return got;
}

// Keeps one short loop in memory, so its laps need no seeking or reading. It must fit the
// 4096-frame buffer and wrap at least once: with a lap of 1000 and 900 skipped, 100 frames don't
// qualify and 101 do.
bool PlayerNode::holdLoop(const Segment& segment) {
    const HeldLoop wanted{segment.file.get(), segment.loopStart, segment.loopFrames};
    if (m_heldLoop.file == wanted.file && m_heldLoop.loopStart == wanted.loopStart &&
        m_heldLoop.loopFrames == wanted.loopFrames)
        return true;
    // Worth it only for a short passage that comes round again.
    if (segment.loopFrames > m_heldLoopFrames.frameCapacity() ||
        segment.skipping + segment.frameCount <= segment.loopFrames)
        return false;
    // Cleared before the buffer is overwritten, so a failed read can't leave the old loop's key on
    // other samples.
    m_heldLoop = {};
    if (!segment.file->seek(segment.loopStart) || !segment.file->read(m_heldLoopFrames, segment.loopFrames) ||
        m_heldLoopFrames.frameLength() != segment.loopFrames)
        return false; // read from the file instead, which reports what went wrong
    m_heldLoop = wanted;
    return true;
}

bool PlayerNode::startNextSegment() {
    {
        // The lock covers just the move out of the queue, so no file is read while it is held.
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return false;
        m_reading = Reading{std::move(m_queue.front()), 0};
        m_queue.pop_front();
    }
    const std::shared_ptr<AudioFile>& file = m_reading->segment.file;
    if (!file || file->processingFormat().channelCount != m_format.channelCount) {
        noteReadError(
            Error::lorvane(31, QStringLiteral("A scheduled sound file does not match the playback format.")));
        // With no frames left, readSegment() returns 0 before it touches the file, and the segment
        // ends the usual way, handler included.
        m_reading->segment.frameCount = 0;
    }
    m_ranDry = false;
    return true;
}

void PlayerNode::endSegment() {
    Segment segment = std::move(m_reading->segment);
    m_reading.reset();
    if (!segment.handler)
        return;
    // DataConsumed is done once the frames are read. Other types wait with the song frame where
    // the segment ended, which is right because readInput() adds the frames read before it calls
    // this.
    if (segment.type == CompletionType::DataConsumed)
        m_completions->post(std::move(segment.handler));
    else
        m_pendingPlayback.push_back({m_songFramesRead, std::move(segment.handler)});
}

// Handlers wait in the order their segments ended, so the first one not yet heard ends the walk.
// The small tolerance keeps rounding in the frame conversion from delaying a handler that is due.
void PlayerNode::completePlayback(double heardOutputFrames) {
    auto due = m_pendingPlayback.begin();
    while (due != m_pendingPlayback.end() &&
           m_timeline.outputFrameAt(due->songEndFrame) <= heardOutputFrames + 1e-6) {
        m_completions->post(std::move(due->handler));
        ++due;
    }
    m_pendingPlayback.erase(m_pendingPlayback.begin(), due);
}

void PlayerNode::noteReadError(const Error& error) {
    // readError() copies the error under the same lock from other threads; a later error replaces
    // an earlier one.
    std::lock_guard lock(m_mutex);
    m_readError = error;
}
