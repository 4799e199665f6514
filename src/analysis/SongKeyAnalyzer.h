#pragma once

#include "analysis/SongKey.h"

#include <QStringList>

#include <array>
#include <span>
#include <stop_token>

// Estimates a song's key and the reference tuning of its recording from short spectral windows.
// Each window adds to a pitch-energy profile of 120 bins (12 pitch classes in tenths of a
// semitone on the 440 Hz equal-tempered grid) and to a histogram of 100 one-cent bins holding how
// far spectral peaks lie from that grid.
class SongKeyAnalyzer {
public:
    static constexpr int windowSize = 8192;

    // Adds one mono window of exactly `windowSize` samples at the given rate; a window of any
    // other length, or a rate not above 0, is ignored.
    void add(std::span<const double> samples, double sampleRate);

    // The key and tuning the windows added so far point to. `unreadable` is always absent and
    // `tuning` always present, though its offset may be absent.
    SongKeyEstimate estimate() const;

    // Reads up to 72 windows spread over each file (the first two channels of each) and estimates
    // from all of them. Unreadable files are skipped; only when nothing at all could be read is
    // the estimate `unreadable`, without a tuning. Once `cancel` asks to stop, the estimate has
    // every field absent.
    static SongKeyEstimate estimate(const QStringList& files, const std::stop_token& cancel = {});

private:
    std::array<double, 120> m_pitchEnergy{};
    int m_tonalWindows = 0;
    std::array<double, 100> m_tuningHistogram{};
    int m_tuningWindows = 0;
};
