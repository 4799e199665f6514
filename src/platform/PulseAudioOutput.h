#pragma once

#include "platform/AudioOutput.h"

#include <pulse/channelmap.h>

#include <QString>

#include <atomic>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_sample_spec;

// Plays through the PulseAudio client library, which also serves PipeWire desktops. The stream
// runs at the graph's rate and channel count, with every channel at its speaker's position (the
// server converts and mixes for the device). Its write
// callback copies rendered frames and stamps them with the host time at which they are taken,
// from the server's timing information: taken + latencySeconds() is when they are heard.
class PulseAudioOutput : public AudioOutput {
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;

    Result<void> start(AudioFormat format, const ChannelLayout& layout, AudioOutputSource& source) override;
    void stop() override;

    double latencySeconds() const override { return m_latency.load(std::memory_order_relaxed); }
    quint32 deviceId() const override { return m_deviceId.load(std::memory_order_relaxed); }
    std::optional<AudioFormat> deviceFormat() const override;
    quint64 underrunCount() const override { return m_underruns.load(std::memory_order_relaxed); }

    // The server's channel map for a layout: every channel at its speaker's position, channels
    // without a known place on auxiliary positions.
    static pa_channel_map channelMap(const ChannelLayout& layout);

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);

    Result<void> connectContext();
    void readDefaultSink();
    Result<void> openStream(AudioFormat format, const ChannelLayout& layout);
    void readNominalLatency(const pa_sample_spec& sampleFormat);
    void write(size_t bytes);
    double secondsUntilHeard() const;

    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    AudioFormat m_format;
    AudioOutputSource* m_source = nullptr;
    std::optional<AudioFormat> m_deviceFormat;
    std::atomic<double> m_latency{0};
    std::atomic<quint32> m_deviceId{0};
    std::atomic<quint64> m_underruns{0};
};
