#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

using Chroma = std::array<float, 12>;

// What beat and chord analysis read from a song's sound, frame by frame: an onset-strength curve
// (spectral flux: the positive log-magnitude differences of a short-time spectrum, summed over
// frequency), the same for the bass alone, and a chroma (energy per pitch class, 0 = C) with the
// loudness behind it. Frame n of a curve stands at n / its frame rate seconds (the centre of its
// window).
struct SoundFeatures {
    double onsetFrameRate = 0;
    std::vector<float> onset;
    std::vector<float> bassOnset;
    double chromaFrameRate = 0;
    std::vector<Chroma> chroma;
    std::vector<float> chromaEnergy;
};

// Builds SoundFeatures from mono samples at about 11 kHz handed over in order. Pitch classes are
// taken on the grid of the recording's own A4, `tuningCents` away from 440 Hz.
class SoundFeatureExtractor {
public:
    SoundFeatureExtractor(double sampleRate, double tuningCents);
    ~SoundFeatureExtractor();

    void add(const float* samples, std::size_t count);
    // The features of everything added, the last frames completed with silence.
    SoundFeatures finish();

private:
    struct Spectra;

    void computeReadyFrames();
    void addOnsetFrame(const double* window);
    void addChromaFrame(const double* window);

    double m_sampleRate;
    double m_tuningCents;
    std::unique_ptr<Spectra> m_spectra;
    SoundFeatures m_features;
    // Samples from index m_signalStart on (negative at first: the silence before the start).
    std::vector<double> m_signal;
    long long m_signalStart = 0;
    long long m_signalEnd = 0;
    std::vector<float> m_previousLogMagnitudes;
};
