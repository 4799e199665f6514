#pragma once

#include "platform/AudioOutput.h"
#include "platform/AudioRingBuffer.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// An output without a device: a clock thread takes one period of frames at a time at the real
// pace and "plays" it; frames taken at host time H are heard at H + latency. When the source has
// no frames while playing, the clock waits for them and shifts, so nothing but rendered audio
// reaches the timeline; the stall is counted as an underrun. It can record what it plays with
// the heard host times (for tests), and write it to the WAV file named by LORVANE_NULL_OUTPUT_WAV.
class NullAudioOutput : public AudioOutput {
public:
    static constexpr double defaultLatency = 0.020;
    static constexpr double periodSeconds = 0.005;
    static constexpr quint32 nullDeviceId = 1;

    // What the output played since startRecording(): interleaved samples and the heard host time
    // of the first frame of every period (a period's frames follow at the output rate).
    struct Recording {
        struct Period {
            qint64 firstFrame = 0;
            HostClock::Ticks heardAt = 0;
        };
        AudioFormat format;
        std::vector<float> samples;
        std::vector<Period> periods;

        qint64 frameCount() const;
        // The heard host time of any recorded frame.
        HostClock::Ticks heardAt(qint64 frame) const;
    };

    explicit NullAudioOutput(double latencySeconds = defaultLatency);
    ~NullAudioOutput() override;

    Result<void> start(AudioFormat format, const ChannelLayout& layout, AudioOutputSource& source) override;
    void stop() override;

    double latencySeconds() const override { return m_latency; }
    // One software device, known like any other, so its latency counts in the output delay.
    quint32 deviceId() const override { return nullDeviceId; }
    std::optional<AudioFormat> deviceFormat() const override { return std::nullopt; }
    quint64 underrunCount() const override { return m_underruns.load(std::memory_order_relaxed); }

    // Records up to `maxSeconds` of output from the next start() on.
    void startRecording(double maxSeconds);
    // A copy of everything recorded so far.
    Recording recording() const;

private:
    struct RecordingStore;
    class WavWriter;

    void runClock();
    void playPeriod(const float* interleaved, qint64 frames, HostClock::Ticks takenAt);

    const double m_latency;
    AudioFormat m_format;
    AudioOutputSource* m_source = nullptr;
    std::atomic<bool> m_running{false};
    std::thread m_clock;
    std::atomic<quint64> m_underruns{0};
    std::shared_ptr<RecordingStore> m_recording;
    std::atomic<RecordingStore*> m_activeRecording{nullptr};
    double m_recordingSeconds = 0;
    std::unique_ptr<WavWriter> m_wav;
};
