#pragma once

#include "analysis/ChordLabel.h"
#include "analysis/SoundFeatures.h"

#include <vector>

// What sounds between two beats: the mean chroma of the frames in between and their loudness.
struct BeatSpan {
    Chroma chroma{};
    float energy = 0;
};

// Chord labels from chroma: every beat span is compared with templates of the major, minor,
// dominant 7th, minor 7th, major 7th, diminished and suspended-4th chords on all twelve roots (each
// note with its first overtones, as instruments sound them) and with "no chord"; a hidden Markov
// model then finds the likeliest sequence (Viterbi), in which changing chord costs more than
// keeping it, so that labels do not flicker.
namespace ChordRecognizer {

// The spans between consecutive beats (seconds), the last one reaching one beat further.
std::vector<BeatSpan> beatSpans(const std::vector<double>& beats, const SoundFeatures& features);

// One label per span.
std::vector<ChordLabel> label(const std::vector<BeatSpan>& spans);

} // namespace ChordRecognizer
