#include "platform/PlayerNode.h"

#include "platform/CompletionQueue.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Frames read from a file in one go on the render thread.
constexpr qint64 fileBlockFrames = 4096;

} // namespace

void PlayerNode::scheduleSegment(std::shared_ptr<AudioFile> file, qint64 startFrame, quint32 frameCount,
                                 CompletionType type, std::function<void()> handler) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(
            {std::move(file), std::max<qint64>(startFrame, 0), frameCount, type, std::move(handler)});
    }
    if (m_wakeRenderer)
        m_wakeRenderer();
}

void PlayerNode::scheduleFile(std::shared_ptr<AudioFile> file) {
    const qint64 length = file ? file->length() : 0;
    for (qint64 start = 0; start < length;) {
        const auto count = static_cast<quint32>(std::min<qint64>(length - start, 0xFFFFFFFFLL));
        scheduleSegment(file, start, count, CompletionType::DataConsumed, {});
        start += count;
    }
}

void PlayerNode::play() {
    if (!m_playing.exchange(true, std::memory_order_acq_rel))
        m_playRequest.fetch_add(1, std::memory_order_release);
    if (m_wakeRenderer)
        m_wakeRenderer();
}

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
    return AudioTimeStamp{stamp.hostTime, true, double(stamp.framesBefore - epochStart()), m_outputRate};
}

std::optional<AudioTimeStamp> PlayerNode::lastRenderTime() const {
    std::optional<AudioTimeStamp> stamp = deviceStampSincePlay();
    if (!stamp || stamp->sampleTime < 0)
        return std::nullopt;
    return stamp;
}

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
}

bool PlayerNode::needsBegin() const {
    return isPlaying() && m_playRequest.load(std::memory_order_acquire) != m_begunRequest;
}

void PlayerNode::rebeginOnStart() {
    m_begun.store(false, std::memory_order_release);
    m_begunRequest = m_playRequest.load(std::memory_order_acquire) - 1;
}

void PlayerNode::begin(qint64 outputFramesWrittenSoFar, double rate, double slope) {
    m_begunRequest = m_playRequest.load(std::memory_order_acquire);
    m_timeline.reset(rate, slope);
    m_songFramesRead = 0;
    m_ranDry = false;
    m_dryAt = 0;
    m_epochStart.store(outputFramesWrittenSoFar, std::memory_order_release);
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

void PlayerNode::readInput(float* const* channels, qint64 frames) {
    syncWithQueue();
    qint64 done = 0;
    while (done < frames) {
        if (!m_reading && !startNextSegment()) {
            for (int c = 0; c < m_format.channelCount; ++c)
                std::memset(channels[c] + done, 0, static_cast<std::size_t>(frames - done) * sizeof(float));
            if (!m_ranDry)
                m_dryAt = m_songFramesRead;
            m_ranDry = true;
            m_songFramesRead += double(frames - done);
            return;
        }
        Reading& reading = *m_reading;
        const qint64 want =
            std::min<qint64>({frames - done, qint64(reading.segment.frameCount - reading.framesRead),
                              m_fileBlock.frameCapacity()});
        if (want == 0) {
            endSegment();
            continue;
        }
        if (auto read = reading.segment.file->read(m_fileBlock, want); !read) {
            noteReadError(read.error());
            endSegment();
            continue;
        }
        const qint64 got = m_fileBlock.frameLength();
        if (got == 0) {
            noteReadError(Error::lorvane(30, QStringLiteral("The sound file ended early: %1")
                                                 .arg(QFileInfo(reading.segment.file->path()).fileName())));
            endSegment();
            continue;
        }
        const int fileChannels = m_fileBlock.channelCount();
        for (int c = 0; c < m_format.channelCount; ++c)
            std::memcpy(channels[c] + done, m_fileBlock.channel(c % fileChannels),
                        static_cast<std::size_t>(got) * sizeof(float));
        done += got;
        m_songFramesRead += double(got);
        reading.framesRead += static_cast<quint32>(got);
        if (reading.framesRead == reading.segment.frameCount)
            endSegment();
    }
    m_ranDry = false;
}

bool PlayerNode::startNextSegment() {
    {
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
        m_reading->segment.frameCount = 0;
    } else if (auto seek = file->seek(m_reading->segment.startFrame); !seek) {
        noteReadError(seek.error());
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
    if (segment.type == CompletionType::DataConsumed)
        m_completions->post(std::move(segment.handler));
    else
        m_pendingPlayback.push_back({m_songFramesRead, std::move(segment.handler)});
}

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
    std::lock_guard lock(m_mutex);
    m_readError = error;
}
