#pragma once

#include "analysis/SongKeyAnalyzer.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>
#include <stop_token>

// Where key analysis looks in a sound file: up to 72 blocks spread evenly from the start of the
// file to its last full block. Each block is reduced to one window of 8,192 samples per channel by
// averaging groups of `decimation` frames, which brings higher rates down to about 11 kHz.
struct KeyWindowPlan {
    static constexpr int maximumCount = 72;

    int decimation = 1;      // source frames averaged into one analysis sample
    double analysisRate = 0; // sample rate of the reduced windows
    qint64 blockFrames = 0;  // source frames behind one window
    qint64 span = 0;         // the first frame of the last full block (0 when the file is shorter)
    int count = 0;           // blocks to read

    // The plan for a file of this rate and length; none for rates outside 0 … 768,000 Hz or an
    // empty file.
    static std::optional<KeyWindowPlan> forFile(double sampleRate, qint64 length);

    // The whole factor that brings a positive rate down to about 11 kHz (at least 1).
    static int decimationFor(double sampleRate);

    // First frame of block `index`, 0 ≤ index < count.
    qint64 start(int index) const;
};

namespace KeyAnalysisWindows {

// Only the first two channels are analysed, each as a window of its own.
constexpr int channelLimit = 2;

using WindowHandler = std::function<void(std::span<const double> window, double analysisRate)>;

// Seeks to and reads only the planned blocks of the file and hands every window to the handler.
// Returns whether any audio was read: files that cannot be opened, have an unsupported rate or no
// frames, and blocks that fail to read are skipped. Once `cancel` asks to stop, no further block
// is read.
bool read(const QString& path, const WindowHandler& handler, const std::stop_token& cancel = {});

} // namespace KeyAnalysisWindows
