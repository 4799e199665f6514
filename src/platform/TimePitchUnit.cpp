/*
 * Pulls song audio through the stretcher only as output is asked for. prepare() builds the
 * stretcher and its buffers, begin() then resets it and works out how much output to drop or how
 * much silence to add, and render() loops until its block is full, calling feed() whenever the
 * stretcher has nothing ready. The setters only store atomics or a plan; the stretcher itself is
 * touched in prepare() and on the render side. The count of song frames fed ties it together:
 * planned steps are timed by it, and rate changes are reported as song positions derived from it.
 */
#include "platform/TimePitchUnit.h"

#include "platform/StretcherTiming.h"

#include <rubberband/RubberBandStretcher.h>

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstring>

using RubberBand::RubberBandStretcher;

namespace {

// The most frames handed to the stretcher in one call.
constexpr qint64 maxProcessFrames = 4096;

// 1200 cents double the frequency, so 1200 gives 2, -1200 gives 0.5 and 0 gives 1.
double pitchScale(double cents) {
    return std::pow(2.0, cents / 1200.0);
}

} // namespace

// A missing setting, or any value other than "faster", selects Finer.
TimePitchUnit::Engine TimePitchUnit::configuredEngine() {
    const QSettings settings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
    return settings.value(QStringLiteral("audio/stretcher")).toString() == QLatin1String("faster")
               ? Engine::Faster
               : Engine::Finer;
}

TimePitchUnit::TimePitchUnit(Engine engine) : m_engine(engine) {}

TimePitchUnit::~TimePitchUnit() = default;

void TimePitchUnit::setRate(float rate) {
    // A NaN would pass through the clamp unchanged, so a value that is not finite is ignored and
    // the earlier rate stays.
    if (std::isfinite(rate))
        m_rate.store(std::clamp(rate, 0.25f, 4.0f), std::memory_order_relaxed);
}

void TimePitchUnit::setPitch(float cents) {
    if (std::isfinite(cents))
        m_pitch.store(cents, std::memory_order_relaxed);
}

void TimePitchUnit::setRateSteps(const RateSteps& steps) {
    // The new generation lets the render side notice a replaced plan even if its steps are the
    // same. Numbering starts at 1, leaving 0 for the state before any plan.
    m_plannedSteps.store({m_stepsGeneration.fetch_add(1, std::memory_order_relaxed) + 1, steps});
}

void TimePitchUnit::installTap(quint32 frames, AudioTap::Block block) {
    // The tap takes its format from m_format, which prepare() sets, so prepare() has to come
    // first.
    m_tap.install(m_format, frames, std::move(block));
}

void TimePitchUnit::removeTap() {
    m_tap.remove();
}

void TimePitchUnit::prepare(AudioFormat input, double outputRate) {
    m_format = input;
    m_outputRate = outputRate;
    // R3 keeps pitch changes while playing seamless with high consistency; R2 would then miss the
    // pitch by about 2.6 cents at +200 cents (measured), so it keeps its default pitch method.
    const RubberBandStretcher::Options options =
        RubberBandStretcher::OptionProcessRealTime |
        (m_engine == Engine::Finer
             ? RubberBandStretcher::OptionEngineFiner | RubberBandStretcher::OptionPitchHighConsistency
             : RubberBandStretcher::OptionEngineFaster);
    m_stretcher = std::make_unique<RubberBandStretcher>(static_cast<size_t>(input.sampleRate),
                                                        static_cast<size_t>(input.channelCount), options);
    // No later process() call may exceed this size, which is why both begin() and feed() cap their
    // blocks at it.
    m_stretcher->setMaxProcessSize(maxProcessFrames);
    const auto channels = static_cast<std::size_t>(input.channelCount);
    m_inputBlock.assign(channels, std::vector<float>(maxProcessFrames));
    m_dropBlock.assign(channels, std::vector<float>(maxProcessFrames));
    m_inputPointers.clear();
    m_dropPointers.clear();
    m_outputPointers.assign(channels, nullptr);
    for (std::size_t c = 0; c < channels; ++c) {
        // These pointers stay valid because the blocks are not resized until the next prepare().
        m_inputPointers.push_back(m_inputBlock[c].data());
        m_dropPointers.push_back(m_dropBlock[c].data());
    }
}

void TimePitchUnit::applyRatios(double rate, double cents) {
    // Rendering at another rate than the song's folds the conversion into both ratios: the
    // stretcher makes outputRate/songRate times as many frames, and lowers the pitch to match.
    const double conversion = m_outputRate / m_format.sampleRate;
    // A 44100 Hz song rendered at 48000 Hz has a conversion of about 1.088: at rate 2 the time
    // ratio is about 0.544, and at 0 cents the pitch scale is about 0.919.
    m_stretcher->setTimeRatio(conversion / rate);
    m_stretcher->setPitchScale(pitchScale(cents) / conversion);
    m_appliedRate = rate;
    m_appliedCents = cents;
}

double TimePitchUnit::begin() {
    m_stretcher->reset();
    // The ratios go in before the pad, the start delay and the offset are read below, since those
    // depend on them.
    applyRatios(rate(), pitch());
    // Silence ahead of the song lets the stretcher's first windows fill; what it then outputs
    // before song frame 0 is dropped, or silence is added where it would come out early.
    for (auto& channel : m_inputBlock)
        std::fill(channel.begin(), channel.end(), 0.0f);
    for (qint64 pad = static_cast<qint64>(m_stretcher->getPreferredStartPad()); pad > 0;) {
        const qint64 n = std::min(pad, maxProcessFrames);
        // The pad goes straight to the stretcher and not through feed(), so it never counts as
        // song frames.
        m_stretcher->process(m_inputPointers.data(), static_cast<size_t>(n), false);
        pad -= n;
    }
    const double delay = double(m_stretcher->getStartDelay()) +
                         StretcherTiming::startOffset(m_engine == Engine::Finer, m_stretcher->getTimeRatio(),
                                                      m_stretcher->getPitchScale(), m_format.sampleRate);
    // Only one of the two counts can be above zero: a delay of 1500.3 drops 1500 frames, while
    // -120.4 drops none and inserts 120 frames of silence.
    const auto frames = static_cast<qint64>(std::lround(delay));
    m_framesToDrop = std::max<qint64>(frames, 0);
    m_silenceToInsert = std::max<qint64>(-frames, 0);
    m_songFramesFed = 0;
    // A plan's frames count from the start of the playback it was made for.
    m_stepsInUse = m_plannedSteps.load().generation;
    m_nextStep = 0;
    return m_appliedRate;
}

qint64 TimePitchUnit::framesBeforeNextStep(const RateApplied& rateApplied) {
    const PlannedSteps planned = m_plannedSteps.load();
    // A plan replaced during playback starts again from its first step; steps already behind then
    // fall due one after another in the loop below.
    if (planned.generation != m_stepsInUse) {
        m_stepsInUse = planned.generation;
        m_nextStep = 0;
    }
    const RateSteps& steps = planned.steps;
    const bool finer = m_engine == Engine::Finer;
    const double conversion = m_outputRate / m_format.sampleRate;
    while (m_nextStep < steps.count) {
        const double rate = steps.rates[std::size_t(m_nextStep)];
        const double frame = steps.frameOf(m_nextStep);
        // The stretcher applies a new ratio from input it has already taken in: it is set that
        // many frames after the frame that is to play at it.
        const double delay = StretcherTiming::changeDelay(finer, conversion / rate, m_format.sampleRate);
        // With a step at frame 48000, a delay of 1000 and 45000 frames fed, 4000 more may go in
        // before the ratio is set. Zero or less means the step is due now.
        const qint64 until = std::llround(frame + delay) - std::llround(m_songFramesFed);
        if (until > 0)
            return until;
        ++m_nextStep;
        // A step to the rate already in force is used up without a report.
        if (rate == m_appliedRate)
            continue;
        applyRatios(rate, m_appliedCents);
        // render() compares rate() with the applied rate on its next call, so leaving the old
        // value here would undo the step.
        m_rate.store(float(rate), std::memory_order_relaxed);
        // A step that comes too late is heard only from the input now going in: for frame 1000
        // with 9000 fed and a delay of 500, the reported frame is 8500.
        rateApplied(std::max(frame, m_songFramesFed - delay), rate);
    }
    return maxProcessFrames;
}

void TimePitchUnit::feed(const Input& input, const RateApplied& rateApplied) {
    const auto required = static_cast<qint64>(m_stretcher->getSamplesRequired());
    // At least 64 frames are asked for, even if the stretcher requires none, so that the loop in
    // render() moves on. A nearer step shortens the block, but never to zero, because due steps
    // are applied before the count is returned.
    const qint64 n =
        std::min(std::clamp<qint64>(required, 64, maxProcessFrames), framesBeforeNextStep(rateApplied));
    input(m_inputPointers.data(), n);
    m_stretcher->process(m_inputPointers.data(), static_cast<size_t>(n), false);
    m_songFramesFed += double(n);
}

void TimePitchUnit::render(float* const* out, qint64 frames, const Input& input,
                           const RateApplied& rateApplied) {
    const double rate = this->rate();
    const double cents = pitch();
    // Rate and pitch set by hand are picked up once per call, before any output is made. A change
    // of pitch alone is not reported, as it does not move the song's timeline.
    if (rate != m_appliedRate || cents != m_appliedCents) {
        const bool rateChanged = rate != m_appliedRate;
        applyRatios(rate, cents);
        if (rateChanged)
            rateApplied(m_songFramesFed - StretcherTiming::changeDelay(m_engine == Engine::Finer,
                                                                       m_stretcher->getTimeRatio(),
                                                                       m_format.sampleRate),
                        rate);
    }
    const auto channels = static_cast<std::size_t>(m_format.channelCount);
    qint64 produced = 0;
    while (produced < frames) {
        // Inserted silence comes before any stretcher output and may span several calls; what is
        // left over carries on in the next one.
        if (m_silenceToInsert > 0) {
            const qint64 n = std::min(m_silenceToInsert, frames - produced);
            for (std::size_t c = 0; c < channels; ++c)
                std::memset(out[c] + produced, 0, static_cast<std::size_t>(n) * sizeof(float));
            m_silenceToInsert -= n;
            produced += n;
            continue;
        }
        const int available = m_stretcher->available();
        if (available <= 0) {
            feed(input, rateApplied);
            continue;
        }
        if (m_framesToDrop > 0) {
            // The scratch channels hold maxProcessFrames, so a longer drop takes several turns.
            // Dropped frames do not count as produced.
            const qint64 n = std::min<qint64>({available, m_framesToDrop, maxProcessFrames});
            m_framesToDrop -=
                static_cast<qint64>(m_stretcher->retrieve(m_dropPointers.data(), static_cast<size_t>(n)));
            continue;
        }
        for (std::size_t c = 0; c < channels; ++c)
            m_outputPointers[c] = out[c] + produced;
        // Frames beyond this block stay in the stretcher for the next call.
        const qint64 n = std::min<qint64>(available, frames - produced);
        produced +=
            static_cast<qint64>(m_stretcher->retrieve(m_outputPointers.data(), static_cast<size_t>(n)));
    }
}
