/*
 * Drives the playback graph in one of two ways: a render thread fills a ring that the device
 * callback drains, or a caller pulls blocks offline. Both sync the player with its queue, begin
 * playback when it is due, render blocks and report completions from what has been heard or
 * consumed. Two counters, frames written and frames taken, restart at start(); less the player's
 * epoch start they become frames since play. connect() comes first, then enableManualRendering()
 * if wanted, then start().
 */
#include "platform/AudioEngine.h"

#include "platform/VectorState.h"

#include "platform/AudioRingBuffer.h"
#include "platform/CompletionQueue.h"
#include "platform/RealtimeThread.h"
#include "platform/RenderLead.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace {

// Frames rendered per pass of the graph.
constexpr qint64 renderBlockFrames = 256;
// The ring holds the longest lead and a little more.
constexpr double ringSeconds = RenderLead::longest + 0.1;
// The longest the render thread sleeps without being woken.
constexpr double idleWaitSeconds = 0.005;

Error graphError(const QString& text) {
    return Error::lorvane(40, text);
}

// The lead the last playback ended with: a machine busy then is likely busy still.
std::atomic<double>& learntLead() {
    // One value for the whole process, so it outlives the engine that learnt it and seeds the next
    // one's render thread.
    static std::atomic<double> seconds{RenderLead::shortest};
    return seconds;
}

} // namespace

AudioEngine::AudioEngine() : AudioEngine(AudioOutput::create()) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output)
    : AudioEngine(std::move(output), TimePitchUnit::configuredEngine()) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output, TimePitchUnit::Engine stretcher)
    : m_timePitch(stretcher), m_output(std::move(output)), m_completions(std::make_unique<CompletionQueue>()) {
    sem_init(&m_wake, 0, 0);
}

AudioEngine::~AudioEngine() {
    // The render thread has to be joined first, because it uses the completion queue and the
    // semaphore released below.
    stop();
    // Waits for a handler that is running; the nodes it may use outlive it.
    m_completions.reset();
    sem_destroy(&m_wake);
}

Result<void> AudioEngine::connect(AudioFormat processingFormat, std::optional<ChannelLayout> layout) {
    if (isRunning())
        return graphError(QStringLiteral("The audio graph cannot change while it runs."));
    // Written as a negated range so that a NaN rate is refused too.
    if (!(processingFormat.sampleRate >= 8000 && processingFormat.sampleRate <= 192000) ||
        processingFormat.channelCount < 1 || processingFormat.channelCount > 32)
        return graphError(QStringLiteral("The sound has an unsupported format (%1 channels at %2 Hz).")
                              .arg(processingFormat.channelCount)
                              .arg(processingFormat.sampleRate));
    m_processingFormat = processingFormat;
    // A layout for another number of channels is dropped, such as a six-speaker layout given with
    // a stereo file.
    m_processingLayout = layout && layout->channelCount() == processingFormat.channelCount
                             ? *layout
                             : ChannelLayout::waveOrder(processingFormat.channelCount);
    // Connecting again leaves offline mode, which is why enableManualRendering() has to follow
    // connect().
    m_manualFormat.reset();
    prepareGraph(processingFormat, m_processingLayout);
    return {};
}

// The filters run at the file's rate. The stretcher also converts the rate, so the mixer and
// everything after it count frames at the output rate.
void AudioEngine::prepareGraph(AudioFormat outputFormat, const ChannelLayout& outputLayout) {
    const AudioFormat format = *m_processingFormat;
    const double outputRate = outputFormat.sampleRate;
    m_filters.prepare(format);
    m_timePitch.prepare(format, outputRate);
    m_mixer.configure(format, m_processingLayout, outputFormat, outputLayout);
    m_player.attach(m_completions.get(), format, outputRate, [this] { wakeRenderer(); });
    m_unitBlock = AudioBuffer(format, renderBlockFrames);
    m_mixerBlock = AudioBuffer(outputFormat, renderBlockFrames);
    // The pointers lead into the two blocks allocated just above, so they must be gathered again
    // whenever the blocks are replaced.
    m_unitPointers.clear();
    m_mixerPointers.clear();
    for (int c = 0; c < format.channelCount; ++c)
        m_unitPointers.push_back(m_unitBlock.channel(c));
    for (int c = 0; c < outputFormat.channelCount; ++c)
        m_mixerPointers.push_back(m_mixerBlock.channel(c));
    m_interleaved.assign(static_cast<std::size_t>(renderBlockFrames * outputFormat.channelCount), 0.0f);
}

Result<void> AudioEngine::enableManualRendering(AudioFormat renderFormat, quint32 maximumFrames) {
    if (!m_processingFormat)
        return graphError(QStringLiteral("The audio graph is not connected."));
    if (isRunning())
        return graphError(QStringLiteral("Offline rendering cannot be switched on while the engine runs."));
    if (!(renderFormat.sampleRate >= 8000 && renderFormat.sampleRate <= 192000) ||
        renderFormat.channelCount < 1 || renderFormat.channelCount > 32 || maximumFrames == 0)
        return graphError(QStringLiteral("Offline rendering needs a rate, channels and a block size."));
    m_manualFormat = renderFormat;
    m_manualMaximumFrames = maximumFrames;
    // Prepares the graph a second time: connect() had set it up to output the file's own format.
    prepareGraph(renderFormat, ChannelLayout::waveOrder(renderFormat.channelCount));
    return {};
}

std::optional<AudioFormat> AudioEngine::manualRenderingFormat() const {
    return m_manualFormat;
}

Result<void> AudioEngine::start() {
    if (!m_processingFormat)
        return graphError(QStringLiteral("The audio graph is not connected."));
    if (isRunning())
        return {};
    m_framesWritten.store(0);
    m_framesTaken.store(0);
    m_player.rebeginOnStart();
    // Offline there is no thread, ring or device; each renderOffline() call drives the graph on
    // the caller's thread.
    if (m_manualFormat) {
        m_running.store(true, std::memory_order_release);
        return {};
    }
    if (!m_output)
        return graphError(QStringLiteral("There is no audio output."));
    const AudioFormat format = m_mixer.outputFormat();
    m_ring = std::make_unique<AudioRingBuffer>(
        format.channelCount, static_cast<qint64>(std::ceil(format.sampleRate * ringSeconds)));
    // Set before the thread exists, since runRenderer() leaves its loop as soon as it reads false.
    m_rendering.store(true);
    m_renderer = std::thread([this] { runRenderer(); });
    m_realtimePriority = raiseToRealtimePriority(m_renderer);
    // The ring and its producer are in place before the device can ask for frames. Should the
    // output fail to start, m_running is still false and stop() would do nothing, so the thread is
    // joined here: destroying a joinable std::thread ends the program.
    if (Result<void> started = m_output->start(format, m_mixer.outputLayout(), *this); !started) {
        m_rendering.store(false);
        wakeRenderer();
        m_renderer.join();
        m_ring.reset();
        return started;
    }
    m_running.store(true, std::memory_order_release);
    return {};
}

void AudioEngine::stop() {
    if (!isRunning())
        return;
    if (!m_manualFormat) {
        // The order matters: first the output, whose callback reads the ring, then the thread that
        // writes it, and only then the ring itself.
        m_output->stop();
        m_rendering.store(false);
        wakeRenderer();
        m_renderer.join();
        m_ring.reset();
    }
    m_producing.store(false);
    m_running.store(false, std::memory_order_release);
}

qint64 AudioEngine::framesReady() const noexcept {
    return m_ring->readableFrames();
}

qint64 AudioEngine::pull(float* interleaved, qint64 frames, HostClock::Ticks takenAt) noexcept {
    const qint64 got = m_ring->read(interleaved, frames);
    if (got > 0) {
        // The host time belongs to the first frame of this period, so the player gets the count
        // from before it. With 1024 frames taken and 512 more read, frame 1024 is paired with
        // takenAt and the counter moves on to 1536.
        const qint64 before = m_framesTaken.load(std::memory_order_relaxed);
        m_player.deviceTook(takenAt, before);
        m_framesTaken.store(before + got, std::memory_order_release);
        wakeRenderer();
    }
    return got;
}

bool AudioEngine::expectsFrames() const noexcept {
    // True only while the render thread has enough sound under way for an empty ring to count as
    // an underrun.
    return m_producing.load(std::memory_order_acquire);
}

void AudioEngine::wakeRenderer() {
    // Posting does not block, so the device callback may do it, and a post made before the
    // renderer waits is not lost.
    sem_post(&m_wake);
}

void AudioEngine::waitForWork() {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += static_cast<long>(idleWaitSeconds * 1e9);
    // The nanoseconds must stay below one second or the wait fails at once. From 998,000,000 the
    // added 5 ms gives 1,003,000,000, which becomes one second more and 3,000,000.
    if (deadline.tv_nsec >= 1'000'000'000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000L;
    }
    // The deadline is absolute, so resuming after a signal does not lengthen the sleep; a timeout
    // ends the loop like a wake does.
    while (sem_clockwait(&m_wake, CLOCK_MONOTONIC, &deadline) < 0 && errno == EINTR) {
    }
    // One wake serves every post made so far.
    while (sem_trywait(&m_wake) == 0) {
    }
}

// Say the device took frame 4800 at 10.00 s, the latency is 0.05 s, the rate 48000 and it is now
// 10.15 s: 0.10 s have been heard since, which gives frame 9600. The result is capped at the
// frames taken, as the clock runs on even when the device has run dry. -1 means nothing has been
// taken since play.
double AudioEngine::heardSincePlay() const {
    if (m_manualFormat)
        return consumedSincePlay();
    const std::optional<AudioTimeStamp> device = m_player.deviceStampSincePlay();
    if (!device)
        return -1;
    // The device took output frame device->sampleTime at its host time; frames are heard one
    // output latency after they are taken, at the output rate, and none before it took them.
    const double sinceHeard = HostClock::seconds(HostClock::now()) - HostClock::seconds(device->hostTime) -
                              m_output->latencySeconds();
    return std::min(device->sampleTime + sinceHeard * device->sampleRate, consumedSincePlay());
}

double AudioEngine::consumedSincePlay() const {
    // Offline, a frame counts as consumed as soon as it is written.
    const qint64 consumed = m_manualFormat ? m_framesWritten.load(std::memory_order_relaxed)
                                           : m_framesTaken.load(std::memory_order_acquire);
    return double(framesSincePlay(consumed));
}

void AudioEngine::beginPlayback() {
    // The stretcher's begin() returns the rate playback starts with, so it has to run before the
    // player is told that rate and its slope.
    m_filters.begin();
    const double rate = m_timePitch.begin();
    m_player.begin(m_framesWritten.load(std::memory_order_relaxed), rate, m_timePitch.slope(rate));
}

AudioTimeStamp AudioEngine::stampOf(qint64 outputFrameSincePlay) const {
    const double rate = m_mixer.outputFormat().sampleRate;
    const std::optional<AudioTimeStamp> device = m_player.deviceStampSincePlay();
    if (m_manualFormat || !device)
        return {0, false, double(outputFrameSincePlay), rate};
    // Frames leave at the output rate after the latest period the device took.
    const double ahead = (double(outputFrameSincePlay) - device->sampleTime) / rate;
    const HostClock::Ticks host =
        ahead >= 0 ? device->hostTime + HostClock::ticks(ahead)
                   : device->hostTime - std::min(device->hostTime, HostClock::ticks(-ahead));
    return {host, true, double(outputFrameSincePlay), rate};
}

// Works by pulling: the stretcher asks for as many song frames as it needs, which the player
// supplies and the filters change in place. Rate changes it applies go back to the player.
// `frames` may not exceed renderBlockFrames, the size of the blocks, and the caller advances
// m_framesWritten afterwards, since its value here numbers the block's first frame.
void AudioEngine::renderBlock(qint64 frames) {
    const qint64 firstFrame = framesSincePlay(m_framesWritten.load(std::memory_order_relaxed));
    m_timePitch.render(
        m_unitPointers.data(), frames,
        [this](float* const* channels, qint64 n) {
            m_player.readInput(channels, n);
            m_filters.process(channels, n);
        },
        [this](double songFrame, double rate) {
            m_player.rateApplied(songFrame, rate, m_timePitch.slope(rate));
        });
    const auto stamp = [this](qint64 frame) { return stampOf(frame); };
    m_timePitch.tap().feed(m_unitPointers.data(), frames, firstFrame, stamp);
    m_mixer.process(m_unitPointers.data(), frames, m_mixerPointers.data());
    m_mixer.tap().feed(m_mixerPointers.data(), frames, firstFrame, stamp);
}

qint64 AudioEngine::leadFrames(RenderLead& lead, quint64& underrunsSeen, double outputRate) {
    const HostClock::Ticks now = HostClock::now();
    // However many underruns fell between two passes, the lead is told once: a count going from 2
    // to 5 is one call of underrun().
    if (const quint64 underruns = m_output->underrunCount(); underruns != underrunsSeen) {
        underrunsSeen = underruns;
        lead.underrun(now);
    } else {
        lead.calm(now);
    }
    learntLead().store(lead.seconds(), std::memory_order_relaxed);
    m_renderLead.store(lead.seconds(), std::memory_order_relaxed);
    return static_cast<qint64>(outputRate * lead.seconds());
}

void AudioEngine::runRenderer() {
    const AudioFormat format = m_mixer.outputFormat();
    RenderLead lead(learntLead().load(std::memory_order_relaxed), HostClock::now());
    // Underruns the output has already counted are not charged to this run.
    quint64 underrunsSeen = m_output->underrunCount();
    const auto shortestLead = static_cast<qint64>(format.sampleRate * RenderLead::shortest);
    while (m_rendering.load(std::memory_order_acquire)) {
        const qint64 ahead = leadFrames(lead, underrunsSeen, format.sampleRate);
        m_player.syncWithQueue();
        if (m_player.needsBegin())
            beginPlayback();
        // Done ahead of the waits below, so completions are still reported while the ring is full;
        // the idle wait limits how late they can be.
        if (m_player.hasBegun())
            m_player.completePlayback(heardSincePlay());
        if (!m_player.isPlaying() || !m_player.hasBegun()) {
            // A paused or finished player lets the ring empty, which must not pass for an
            // underrun.
            m_producing.store(false, std::memory_order_release);
            waitForWork();
            continue;
        }
        // Whole blocks only, so the ring may end up to 255 frames past the lead: with a lead of
        // 1920 and 1900 readable, one more block makes 2156.
        if (m_ring->readableFrames() >= ahead || m_ring->writableFrames() < renderBlockFrames) {
            waitForWork();
            continue;
        }
        // Stretching pays heavily for vector state some library code leaves behind.
        clearUpperVectorState();
        renderBlock(renderBlockFrames);
        const int channels = format.channelCount;
        // Frame i of channel c goes to i * channels + c: in stereo, frame 3 of the second channel
        // lands at 7.
        for (int c = 0; c < channels; ++c) {
            const float* source = m_mixerPointers[static_cast<std::size_t>(c)];
            for (qint64 i = 0; i < renderBlockFrames; ++i)
                m_interleaved[static_cast<std::size_t>(i * channels + c)] = source[i];
        }
        m_ring->write(m_interleaved.data(), renderBlockFrames);
        m_framesWritten.fetch_add(renderBlockFrames, std::memory_order_release);
        // Running dry counts as an underrun once the ring has been filled ahead, or once the
        // device has played the shortest lead's worth: a machine too busy to fill the ring at all
        // must not hide its underruns.
        if (m_ring->readableFrames() >= std::min(ahead, shortestLead) ||
            consumedSincePlay() >= double(shortestLead))
            m_producing.store(true, std::memory_order_release);
    }
}

ManualRenderStatus AudioEngine::renderOffline(quint32 frames, AudioBuffer& out) {
    // A refused call leaves `out` untouched; past this check its length is reset, so it never
    // shows frames of an earlier call.
    if (!m_manualFormat || !isRunning() || frames > m_manualMaximumFrames ||
        out.format() != *m_manualFormat || out.frameCapacity() < frames)
        return ManualRenderStatus::cannotDoInCurrentContext;
    out.setFrameLength(0);
    m_player.syncWithQueue();
    if (m_player.needsBegin())
        beginPlayback();
    if (!m_player.isPlaying() || !m_player.hasBegun())
        return ManualRenderStatus::insufficientDataFromInputNode;
    qint64 done = 0;
    while (done < frames) {
        // Once the player has run dry, the timeline tells at which output frame the song ends;
        // nothing is rendered beyond it.
        const qint64 produced = framesSincePlay(m_framesWritten.load(std::memory_order_relaxed));
        if (m_player.ranDry() && double(produced) >= m_player.timeline().outputFrameAt(m_player.dryAt()))
            break;
        const qint64 n = std::min<qint64>(frames - done, renderBlockFrames);
        renderBlock(n);
        // The end is rounded up so that a fraction of a frame is kept. If the song ends at output
        // frame 1000.4 and 768 are out, 233 of the next 256 frames are kept.
        qint64 keep = n;
        // The song's last frame has come out: the rest of the block is only the stretcher's tail.
        if (m_player.ranDry())
            keep = std::clamp<qint64>(
                qint64(std::ceil(m_player.timeline().outputFrameAt(m_player.dryAt()) - double(produced))), 0,
                n);
        for (int c = 0; c < out.channelCount(); ++c)
            std::copy(m_mixerPointers[static_cast<std::size_t>(c)],
                      m_mixerPointers[static_cast<std::size_t>(c)] + keep, out.channel(c) + done);
        done += keep;
        // Only kept frames count, and they count before completePlayback(), which offline derives
        // its position from this counter.
        m_framesWritten.fetch_add(keep, std::memory_order_relaxed);
        m_player.completePlayback(consumedSincePlay());
        if (keep < n)
            break;
    }
    out.setFrameLength(done);
    // A shortened last block still returns success. In the example above the next call finds 1001
    // frames out, past 1000.4, renders nothing and reports the end here.
    if (done == 0)
        return ManualRenderStatus::insufficientDataFromInputNode;
    return ManualRenderStatus::success;
}
