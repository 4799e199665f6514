/*
 * Turns a stream of mono samples into onset, bass-onset and chroma curves. Added samples go into
 * one buffer, from which two overlapping window series are cut: short ones for onsets, long ones
 * for chroma. How many frames each curve already holds decides where its next window lies, so the
 * curves themselves are the progress counters. Samples that neither series still needs are
 * dropped. Finishing pads the end with silence, trims surplus frames and moves the result out, so
 * it must be the last call.
 */
#include "analysis/SoundFeatures.h"

#include "analysis/HannPowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The onset spectrum: 46 ms at 11 kHz, every 11.6 ms; the chroma spectrum: 0.37 s, every 93 ms,
// fine enough (2.7 Hz) to tell neighbouring semitones apart from about 50 Hz up.
constexpr int onsetSize = 512;
constexpr int onsetHop = 128;
constexpr int chromaSize = 4096;
constexpr int chromaHop = 1024;
constexpr int history = chromaSize / 2; // the longest half window, before any frame's centre
// Both series read from the same padded buffer, so the padding must also cover half an onset
// window.
static_assert(chromaSize / 2 >= onsetSize / 2);

// Magnitudes are compressed as ln(1 + compression × |X| / (size / 2)), |X| / (size / 2) being the
// amplitude of a sine at the bin, so that soft notes start as clearly as loud ones.
constexpr double compression = 1000;
constexpr double bassLimitHz = 150;
constexpr double lowestPitchHz = 55;
constexpr double highestPitchHz = 2000;
// Peaks more than 60 dB below the frame's strongest count for nothing.
constexpr double peakFloor = 1e-6;

// The % operator keeps the dividend's sign: -1 % 12 is -1, which becomes 11 here.
int wrapped(long long value, int modulus) {
    const long long remainder = value % modulus;
    return static_cast<int>(remainder < 0 ? remainder + modulus : remainder);
}

} // namespace

struct SoundFeatureExtractor::Spectra {
    HannPowerSpectrumOf<onsetSize> onset;
    HannPowerSpectrumOf<chromaSize> chroma;
    std::array<double, onsetSize> onsetWindow;
    std::array<double, chromaSize> chromaWindow;
};

SoundFeatureExtractor::SoundFeatureExtractor(double sampleRate, double tuningCents)
    : m_sampleRate(sampleRate), m_tuningCents(tuningCents), m_spectra(std::make_unique<Spectra>()) {
    m_features.onsetFrameRate = sampleRate / onsetHop;
    m_features.chromaFrameRate = sampleRate / chromaHop;
    m_signal.assign(history, 0.0);
    // The buffer's size always equals m_signalEnd - m_signalStart, here 0 - (-2048); window
    // pointers rely on it.
    m_signalStart = -history;
    // Starting from zero makes the first frame's whole level count as a rise from silence.
    m_previousLogMagnitudes.assign(onsetSize / 2, 0.0f);
}

// Defined here because unique_ptr can only delete Spectra where the type is complete.
SoundFeatureExtractor::~SoundFeatureExtractor() = default;

void SoundFeatureExtractor::add(const float* samples, std::size_t count) {
    m_signal.insert(m_signal.end(), samples, samples + count);
    m_signalEnd += static_cast<long long>(count);
    computeReadyFrames();
}

SoundFeatures SoundFeatureExtractor::finish() {
    // Frames whose centre lies inside the sound are completed with silence.
    const long long end = m_signalEnd;
    m_signal.insert(m_signal.end(), history, 0.0);
    m_signalEnd += history;
    computeReadyFrames();
    // Counts the centres before the end, rounding up: 129 samples give (129 + 127) / 128 = 2 onset
    // frames, centred on 0 and 128. No samples give none.
    const auto within = [end](std::size_t frames, int hop) {
        return std::min<std::size_t>(frames, static_cast<std::size_t>((end + hop - 1) / hop));
    };
    const std::size_t onsetFrames = within(m_features.onset.size(), onsetHop);
    m_features.onset.resize(onsetFrames);
    m_features.bassOnset.resize(onsetFrames);
    const std::size_t chromaFrames = within(m_features.chroma.size(), chromaHop);
    m_features.chroma.resize(chromaFrames);
    m_features.chromaEnergy.resize(chromaFrames);
    return std::move(m_features);
}

// A frame is ready once its right half has arrived: the first onset frame needs 256 samples, the
// first chroma frame 2048. Each pass adds one entry to the curve, which moves the next centre on
// by a hop.
void SoundFeatureExtractor::computeReadyFrames() {
    for (;;) {
        const long long onsetCentre = static_cast<long long>(m_features.onset.size()) * onsetHop;
        if (onsetCentre + onsetSize / 2 > m_signalEnd)
            break;
        addOnsetFrame(m_signal.data() + (onsetCentre - onsetSize / 2 - m_signalStart));
    }
    for (;;) {
        const long long chromaCentre = static_cast<long long>(m_features.chroma.size()) * chromaHop;
        if (chromaCentre + chromaSize / 2 > m_signalEnd)
            break;
        addChromaFrame(m_signal.data() + (chromaCentre - chromaSize / 2 - m_signalStart));
    }
    const long long nextOnset = static_cast<long long>(m_features.onset.size()) * onsetHop - onsetSize / 2;
    const long long nextChroma =
        static_cast<long long>(m_features.chroma.size()) * chromaHop - chromaSize / 2;
    // The buffer may only be cut at the earlier of the two next windows, or the other series would
    // lose samples it has yet to read.
    const long long needed = std::min(nextOnset, nextChroma);
    if (needed > m_signalStart) {
        m_signal.erase(m_signal.begin(), m_signal.begin() + (needed - m_signalStart));
        m_signalStart = needed;
    }
}

void SoundFeatureExtractor::addOnsetFrame(const double* window) {
    auto& spectrum = m_spectra->onset;
    std::copy(window, window + onsetSize, m_spectra->onsetWindow.begin());
    spectrum.compute(m_spectra->onsetWindow);
    // At 11025 Hz a bin is 21.5 Hz wide, so this is 6 + 1 = 7 and bins 1 to 6 count as bass.
    const int bassBins = static_cast<int>(bassLimitHz / (m_sampleRate / onsetSize)) + 1;
    double flux = 0;
    double bassFlux = 0;
    for (int k = 1; k < onsetSize / 2; ++k) {
        const float level =
            static_cast<float>(std::log1p(compression * std::sqrt(spectrum[k]) / (onsetSize / 2)));
        const float rise = level - m_previousLogMagnitudes[k];
        // Stored for falls too, so that the next frame is compared with this one and not with an
        // older peak.
        m_previousLogMagnitudes[k] = level;
        if (rise > 0) {
            flux += rise;
            if (k < bassBins)
                bassFlux += rise;
        }
    }
    m_features.onset.push_back(static_cast<float>(flux));
    m_features.bassOnset.push_back(static_cast<float>(bassFlux));
}

void SoundFeatureExtractor::addChromaFrame(const double* window) {
    auto& p = m_spectra->chroma;
    std::copy(window, window + chromaSize, m_spectra->chromaWindow.begin());
    p.compute(m_spectra->chromaWindow);
    const double binWidth = m_sampleRate / chromaSize;
    const int lo = std::max(2, static_cast<int>(lowestPitchHz / binWidth));
    // The limits keep k - 1 and k + 1 inside the spectrum at any rate; at 11025 Hz the range is
    // bins 20 to 743.
    const int hi = std::min(chromaSize / 2 - 2, static_cast<int>(highestPitchHz / binWidth));
    double strongest = 0;
    double energy = 0;
    for (int k = lo; k <= hi; ++k) {
        strongest = std::max(strongest, p[k]);
        energy += p[k];
    }
    Chroma chroma{};
    if (strongest > 0) {
        for (int k = lo; k <= hi; ++k) {
            // Strict on the left only, so two equal neighbouring bins give one peak, the left one.
            if (!(p[k] > p[k - 1] && p[k] >= p[k + 1] && p[k] > peakFloor * strongest))
                continue;
            // The peak's frequency from a parabola through the log powers around it.
            const double alpha = std::log(std::max(p[k - 1], 1e-30));
            const double beta = std::log(p[k]);
            const double gamma = std::log(std::max(p[k + 1], 1e-30));
            const double curvature = alpha - 2 * beta + gamma;
            // Log powers -2, 0, -1 give a curvature of -3 and an offset of -1 / -6 = 0.17 bins,
            // towards the stronger neighbour. A nearly flat top stays on its bin.
            const double offset =
                curvature < -1e-9 ? std::clamp((alpha - gamma) / (2 * curvature), -0.5, 0.5) : 0.0;
            const double frequency = (k + offset) * binWidth;
            // Semitones with A4 at 69, relative to the recording's tuning: at 20 cents, 445.1 Hz
            // gives 69.2 - 0.2 = 69, class 9.
            const double pitch = 12 * std::log2(frequency / 440) + 69 - m_tuningCents / 100;
            const double nearest = std::round(pitch);
            // Partials between two semitones say little about either.
            const double closeness = std::cos(std::numbers::pi * (pitch - nearest));
            const double amplitude = std::sqrt(p[k]) / (chromaSize / 2);
            // The squared cosine weighs 1 on the semitone, 0.5 a quarter tone's half away and 0
            // midway. The root keeps loud partials from drowning the rest: 100 times the amplitude
            // counts 10 times.
            chroma[wrapped(static_cast<long long>(nearest), 12)] +=
                static_cast<float>(std::sqrt(amplitude) * closeness * closeness);
        }
    }
    // Silent frames are stored as well, as zeros, since an entry's index is its time.
    m_features.chroma.push_back(chroma);
    m_features.chromaEnergy.push_back(static_cast<float>(energy / (chromaSize / 2.0) / (chromaSize / 2.0)));
}
