#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioOutput.h"
#include "platform/ChannelLayout.h"
#include "platform/Error.h"
#include "platform/MixerNode.h"
#include "platform/PlayerNode.h"
#include "platform/SoundFilterUnit.h"
#include "platform/TimePitchUnit.h"

#include <QtGlobal>

#include <semaphore.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class AudioRingBuffer;
class CompletionQueue;
class RenderLead;

enum class ManualRenderStatus { success, insufficientDataFromInputNode, cannotDoInCurrentContext, error };

// One fixed playback graph, player → sound filters → time-and-pitch unit → main mixer → output,
// built per playback. A render thread runs the graph a few tens of milliseconds ahead of the
// device (longer after the device ran dry: RenderLead) into a lock-free ring, from which the
// output's device callback only copies; completion handlers run on a separate engine thread. The
// same graph renders offline, faster than real time, for export.
class AudioEngine : private AudioOutputSource {
public:
    // Plays through the output LORVANE_AUDIO_OUTPUT names.
    AudioEngine();
    explicit AudioEngine(std::unique_ptr<AudioOutput> output);
    // With the stretcher engine chosen by the caller rather than by the settings.
    AudioEngine(std::unique_ptr<AudioOutput> output, TimePitchUnit::Engine stretcher);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    PlayerNode& player() { return m_player; }
    SoundFilterUnit& soundFilters() { return m_filters; }
    TimePitchUnit& timePitch() { return m_timePitch; }
    MixerNode& mainMixer() { return m_mixer; }
    AudioOutput* output() { return m_output.get(); }

    // Sets the graph's format: the sound file's rate and channel count, and where its channels
    // are meant to be heard (by default the usual layout of that many channels, in WAVE order).
    // Playback outputs it as it is; the sound server places the channels.
    Result<void> connect(AudioFormat processingFormat, std::optional<ChannelLayout> layout = std::nullopt);

    Result<void> start();
    void stop();
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    quint64 underrunCount() const { return m_output ? m_output->underrunCount() : 0; }
    // Whether the render thread runs with real-time priority; absent until start() has played.
    std::optional<bool> realtimePriority() const { return m_realtimePriority; }
    // Seconds the render thread keeps rendered ahead of the device.
    double renderLead() const { return m_renderLead.load(std::memory_order_relaxed); }
    // Output frames, counted from play(), that the device (or the offline caller) has taken.
    double consumedSincePlay() const;

    // Renders offline instead of to the output, into `renderFormat` (whose rate may differ from
    // the file's: the stretcher converts it; whose channels, in WAVE order, the mixer fills by
    // ChannelMatrix), at most `maximumFrames` per call. Call after connect() and before start().
    Result<void> enableManualRendering(AudioFormat renderFormat, quint32 maximumFrames);
    std::optional<AudioFormat> manualRenderingFormat() const;
    // Renders up to `frames` frames into `out` (a buffer of the rendering format); fewer at the
    // end, then insufficientDataFromInputNode once the player has run out and the unit is drained.
    ManualRenderStatus renderOffline(quint32 frames, AudioBuffer& out);

private:
    // AudioOutputSource, called on the device callback.
    qint64 framesReady() const noexcept override;
    qint64 pull(float* interleaved, qint64 frames, HostClock::Ticks takenAt) noexcept override;
    bool expectsFrames() const noexcept override;

    void prepareGraph(AudioFormat outputFormat, const ChannelLayout& outputLayout);
    void runRenderer();
    void wakeRenderer();
    void waitForWork();
    void beginPlayback();
    // Render thread (or the offline caller): `frames` frames of the graph into the mixer block.
    void renderBlock(qint64 frames);
    qint64 framesSincePlay(qint64 frames) const { return frames - m_player.epochStart(); }
    AudioTimeStamp stampOf(qint64 outputFrameSincePlay) const;
    // Output frames, counted from play(), whose sound has reached the ear by now.
    double heardSincePlay() const;
    // Render thread: the lead grown after the output ran dry, or shrunk after a calm.
    qint64 leadFrames(RenderLead& lead, quint64& underrunsSeen, double outputRate);

    PlayerNode m_player;
    SoundFilterUnit m_filters;
    TimePitchUnit m_timePitch;
    MixerNode m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<CompletionQueue> m_completions;

    std::optional<AudioFormat> m_processingFormat;
    ChannelLayout m_processingLayout;
    std::optional<AudioFormat> m_manualFormat;
    quint32 m_manualMaximumFrames = 0;
    std::atomic<bool> m_running{false};
    std::optional<bool> m_realtimePriority;
    std::atomic<double> m_renderLead{0};

    std::unique_ptr<AudioRingBuffer> m_ring;
    std::thread m_renderer;
    std::atomic<bool> m_rendering{false};
    sem_t m_wake;
    // Output frames the render thread has produced since start() and the device has taken.
    std::atomic<qint64> m_framesWritten{0};
    std::atomic<qint64> m_framesTaken{0};
    std::atomic<bool> m_producing{false};

    AudioBuffer m_unitBlock;
    AudioBuffer m_mixerBlock;
    std::vector<float*> m_unitPointers;
    std::vector<float*> m_mixerPointers;
    std::vector<float> m_interleaved;
};
