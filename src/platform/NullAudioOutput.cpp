/*
 * Plays audio against the host clock instead of a device. runClock() waits until the source has a
 * full period, sleeps until it is due, pulls it and hands it to playPeriod(), which copies it into
 * the recording store and the WAV writer's ring. start() prepares both before launching the clock
 * thread, and stop() joins that thread before letting go of the writer and the source. The writer
 * empties its ring on a thread of its own, and recording() copies what the store's atomic counters
 * say is complete.
 */
#include "platform/NullAudioOutput.h"

#include "platform/AudioFile.h"
#include "platform/RealtimeThread.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// The deadline is absolute, so a sleep interrupted by a signal can be repeated with the same value
// without growing longer. clock_nanosleep returns the error number itself and does not set errno.
void sleepUntil(HostClock::Ticks deadline) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / 1'000'000'000ULL);
    ts.tv_nsec = static_cast<long>(deadline % 1'000'000'000ULL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void sleepFor(double seconds) {
    sleepUntil(HostClock::now() + HostClock::ticks(seconds));
}

} // namespace

// Preallocated, so the clock thread only copies; counters publish what is complete.
struct NullAudioOutput::RecordingStore {
    // Room for periods of half the usual length, plus two, since a pull may return fewer frames
    // than asked. Ten seconds at 48000 Hz with 240-frame periods are 480000 / 120 + 2 = 4002
    // entries, where 2000 full periods would fill the recording.
    RecordingStore(AudioFormat format, qint64 maxFrames, qint64 periodFrames)
        : format(format), maxFrames(maxFrames),
          samples(static_cast<std::size_t>(maxFrames * format.channelCount)),
          periods(static_cast<std::size_t>(maxFrames / std::max<qint64>(periodFrames / 2, 1) + 2)) {}

    const AudioFormat format;
    const qint64 maxFrames;
    std::vector<float> samples;
    std::vector<Recording::Period> periods;
    // The clock thread raises both counters after writing the data they cover, so a reader that
    // loads them with acquire may read everything below them.
    std::atomic<qint64> frames{0};
    std::atomic<qint64> periodCount{0};
};

// Hands everything played to a writer thread through a ring, so the clock never touches the disk.
class NullAudioOutput::WavWriter {
public:
    // The ring holds four seconds of audio, which is how long the disk may stall before frames are
    // lost.
    WavWriter(AudioFile file, AudioFormat format)
        : m_file(std::move(file)), m_ring(format.channelCount, static_cast<qint64>(format.sampleRate * 4)),
          m_block(format, 4096), m_interleaved(static_cast<std::size_t>(4096 * format.channelCount)),
          m_thread([this] { run(); }) {}

    // The last drain comes after the join, so the ring never has two readers. The clock thread
    // must have ended by now, or frames pushed later would miss the file.
    ~WavWriter() {
        m_running.store(false);
        m_thread.join();
        drain();
        m_file.close();
    }

    // Clock thread. Frames that do not fit (the disk stalled for seconds) are dropped.
    void push(const float* interleaved, qint64 frames) { m_ring.write(interleaved, frames); }

private:
    void run() {
        while (m_running.load()) {
            drain();
            sleepFor(0.02);
        }
    }

    void drain() {
        const int channels = m_ring.channelCount();
        // Reads at most 4096 frames, the size of both buffers, and sorts the interleaved samples
        // into the separate channels that the file takes.
        for (qint64 got; (got = m_ring.read(m_interleaved.data(), 4096)) > 0;) {
            for (int c = 0; c < channels; ++c)
                for (qint64 i = 0; i < got; ++i)
                    m_block.channel(c)[i] = m_interleaved[static_cast<std::size_t>(i * channels + c)];
            m_block.setFrameLength(got);
            if (!m_file.write(m_block))
                return;
        }
    }

    AudioFile m_file;
    AudioRingBuffer m_ring;
    AudioBuffer m_block;
    std::vector<float> m_interleaved;
    std::atomic<bool> m_running{true};
    // Declared last, so that the ring, the buffers and m_running are constructed before run() uses
    // them.
    std::thread m_thread;
};

qint64 NullAudioOutput::Recording::frameCount() const {
    return format.channelCount > 0 ? static_cast<qint64>(samples.size()) / format.channelCount : 0;
}

// Finds the last period starting at or before the frame and adds the distance at the sample rate.
// With periods at frames 0 and 240 and 48000 Hz, frame 300 is heard 60 frames, or 1.25 ms, after
// the second period's time. A frame before the first period, or an empty recording, gives 0.
HostClock::Ticks NullAudioOutput::Recording::heardAt(qint64 frame) const {
    auto period = std::upper_bound(periods.begin(), periods.end(), frame,
                                   [](qint64 f, const Period& p) { return f < p.firstFrame; });
    if (period == periods.begin())
        return 0;
    --period;
    return period->heardAt + HostClock::ticks((frame - period->firstFrame) / format.sampleRate);
}

NullAudioOutput::NullAudioOutput(double latencySeconds) : m_latency(std::max(latencySeconds, 0.0)) {}

NullAudioOutput::~NullAudioOutput() {
    stop();
}

// Sets the length that the next start() allocates; 0 turns recording off. Call it while the output
// is stopped, because the clock thread reaches the store through a raw pointer.
void NullAudioOutput::startRecording(double maxSeconds) {
    m_recording.reset();
    m_activeRecording.store(nullptr);
    m_recordingSeconds = std::max(maxSeconds, 0.0);
}

Result<void> NullAudioOutput::start(AudioFormat format, const ChannelLayout&, AudioOutputSource& source) {
    stop();
    if (format.sampleRate <= 0 || format.channelCount < 1)
        return Error::lorvane(1, QStringLiteral("The audio output needs a sample rate and channels."));
    m_format = format;
    m_source = &source;
    if (m_recordingSeconds > 0) {
        // A fresh store for each start, so a restart replaces the earlier recording.
        m_recording = std::make_shared<RecordingStore>(
            format, static_cast<qint64>(std::ceil(m_recordingSeconds * format.sampleRate)),
            static_cast<qint64>(std::lround(format.sampleRate * periodSeconds)));
        m_activeRecording.store(m_recording.get());
    }
    const QString wavPath = qEnvironmentVariable("LORVANE_NULL_OUTPUT_WAV");
    if (!wavPath.isEmpty()) {
        auto file = AudioFile::createWav(wavPath, format, AudioFile::SampleFormat::Float32);
        if (!file)
            return file.error();
        m_wav = std::make_unique<WavWriter>(std::move(*file), format);
    }
    // Set before the thread exists, since runClock() ends as soon as it reads false.
    m_running.store(true);
    m_clock = std::thread([this] { runClock(); });
    return {};
}

// The clock thread uses both the source and the writer, so it is joined before either goes. The
// recording stays, to be read after the stop. A repeated call finds no thread to join and does no
// harm.
void NullAudioOutput::stop() {
    m_running.store(false);
    if (m_clock.joinable())
        m_clock.join();
    m_wav.reset();
    m_source = nullptr;
}

NullAudioOutput::Recording NullAudioOutput::recording() const {
    Recording copy;
    const RecordingStore* store = m_recording.get();
    if (!store)
        return copy;
    copy.format = store->format;
    // These loads pair with the release stores in playPeriod(), so the copied entries are
    // completely written.
    const qint64 periods = store->periodCount.load(std::memory_order_acquire);
    const qint64 frames = store->frames.load(std::memory_order_acquire);
    copy.periods.assign(store->periods.begin(), store->periods.begin() + periods);
    copy.samples.assign(store->samples.begin(), store->samples.begin() + frames * store->format.channelCount);
    return copy;
}

void NullAudioOutput::runClock() {
    raiseToRealtimePriority();
    const auto periodFrames = std::max<qint64>(std::lround(m_format.sampleRate * periodSeconds), 1);
    std::vector<float> period(static_cast<std::size_t>(periodFrames * m_format.channelCount));
    HostClock::Ticks next = HostClock::now();
    bool waiting = false;
    while (m_running.load(std::memory_order_relaxed)) {
        // `waiting` stays set through one stall, so it counts as at most one underrun however many
        // half-millisecond checks it takes.
        if (m_source->framesReady() < periodFrames) {
            // Idle or starved: wait for frames instead of playing silence, so the timeline
            // holds exactly what was rendered; the clock resumes from the moment they arrive.
            if (!waiting && m_source->expectsFrames())
                m_underruns.fetch_add(1, std::memory_order_relaxed);
            waiting = true;
            sleepFor(0.0005);
            continue;
        }
        if (waiting) {
            // Frames that arrive before the period was due keep the old schedule; later ones move
            // it to now, so the clock does not rush to catch up.
            next = std::max(next, HostClock::now());
            waiting = false;
        }
        sleepUntil(next);
        const qint64 got = m_source->pull(period.data(), periodFrames, next);
        playPeriod(period.data(), got, next);
        // Advances from the planned time and not from the wake-up time, so late wake-ups do not
        // add up. 240 frames at 48000 Hz move it by 5 ms.
        next += HostClock::ticks(got / m_format.sampleRate);
    }
}

void NullAudioOutput::playPeriod(const float* interleaved, qint64 frames, HostClock::Ticks takenAt) {
    if (m_wav)
        m_wav->push(interleaved, frames);
    if (RecordingStore* store = m_activeRecording.load(std::memory_order_relaxed)) {
        const qint64 recorded = store->frames.load(std::memory_order_relaxed);
        const qint64 periodIndex = store->periodCount.load(std::memory_order_relaxed);
        // The last period is cut to the room left: with 100 frames free, a period of 240 records
        // 100. After that the count is 0 and nothing more is stored.
        const qint64 count = std::min(frames, store->maxFrames - recorded);
        if (count > 0 && periodIndex < static_cast<qint64>(store->periods.size())) {
            const int channels = store->format.channelCount;
            std::copy(interleaved, interleaved + count * channels,
                      store->samples.begin() + recorded * channels);
            store->periods[static_cast<std::size_t>(periodIndex)] = {recorded,
                                                                     takenAt + HostClock::ticks(m_latency)};
            store->periodCount.store(periodIndex + 1, std::memory_order_release);
            store->frames.store(recorded + count, std::memory_order_release);
        }
    }
}
