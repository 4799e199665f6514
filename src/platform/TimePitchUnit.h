#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioControls.h"
#include "platform/AudioTap.h"
#include "platform/RateSteps.h"
#include "platform/SeqLock.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

// Changes tempo and key independently with Rubber Band's real-time stretcher: the R3 ("finer")
// engine, or R2 ("faster") when the setting "audio/stretcher" is "faster". Rate and pitch are
// set from any thread and reach the render thread through atomics; changes while playing are
// applied to the live stretcher, without a restart. The stretcher's start delay is padded and
// dropped so that song frame 0 is the first output frame, so no delay remains (latency() is 0).
class TimePitchUnit : public TimePitchControl {
public:
    enum class Engine { Finer, Faster };
    // The engine the settings choose.
    static Engine configuredEngine();

    explicit TimePitchUnit(Engine engine = configuredEngine());
    ~TimePitchUnit() override;

    // Limited to 0.25…4.
    void setRate(float rate) override;
    float rate() const override { return m_rate.load(std::memory_order_relaxed); }
    void setPitch(float cents) override;
    float pitch() const override { return m_pitch.load(std::memory_order_relaxed); }
    // Plans changes of rate at exact song frames of the playback, replacing any plan before, also
    // while playing: each takes effect with its song frame, and its rate becomes the unit's rate.
    // Changes whose frame has already gone through the stretcher take effect at once.
    void setRateSteps(const RateSteps& steps) override;

    // Kept for callers that set it; Rubber Band chooses its own windows.
    void setOverlap(float overlap) { m_overlap.store(overlap, std::memory_order_relaxed); }
    float overlap() const { return m_overlap.load(std::memory_order_relaxed); }
    // Seconds of delay the unit's output keeps relative to the song timeline.
    double latency() const { return 0; }
    Engine engine() const { return m_engine; }

    // Buffers of exactly `frames` frames of the unit's output (the input format); after connect().
    void installTap(quint32 frames, AudioTap::Block block);
    void removeTap();

private:
    friend class AudioEngine;
    using Input = std::function<void(float* const* channels, qint64 frames)>;
    // Tells the song frame from which audio at a new rate is heard.
    using RateApplied = std::function<void(double songFrame, double rate)>;

    // Engine side: builds the stretcher for `input` audio rendered at `outputRate`.
    void prepare(AudioFormat input, double outputRate);
    AudioFormat format() const { return m_format; }
    // Render thread: starts a new playback; returns the rate it starts with.
    double begin();
    // Render thread: song frames per output frame at `rate`.
    double slope(double rate) const { return rate * m_format.sampleRate / m_outputRate; }
    // Render thread: exactly `frames` output frames into `out`, pulling song from `input`.
    void render(float* const* out, qint64 frames, const Input& input, const RateApplied& rateApplied);
    AudioTap& tap() { return m_tap; }

    void applyRatios(double rate, double cents);
    void feed(const Input& input, const RateApplied& rateApplied);
    // Render thread: applies the planned changes that are due and gives how many song frames may
    // be fed before the next one must be set.
    qint64 framesBeforeNextStep(const RateApplied& rateApplied);

    const Engine m_engine;
    std::atomic<float> m_rate{1};
    std::atomic<float> m_pitch{0};
    std::atomic<float> m_overlap{8};

    AudioFormat m_format;
    double m_outputRate = 0;
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    // Render thread only.
    double m_appliedRate = 0;
    double m_appliedCents = 0;
    double m_songFramesFed = 0;
    qint64 m_framesToDrop = 0;
    qint64 m_silenceToInsert = 0;
    std::vector<std::vector<float>> m_inputBlock;
    std::vector<float*> m_inputPointers;
    std::vector<std::vector<float>> m_dropBlock;
    std::vector<float*> m_dropPointers;
    std::vector<float*> m_outputPointers;
    AudioTap m_tap;

    struct PlannedSteps {
        quint64 generation = 0;
        RateSteps steps;
    };
    SeqLock<PlannedSteps> m_plannedSteps;
    std::atomic<quint64> m_stepsGeneration{0};
    // Render thread only: the plan in use and its next change.
    quint64 m_stepsInUse = 0;
    int m_nextStep = 0;
};
