#pragma once

#include "analysis/ChordRecognizer.h"
#include "analysis/SoundFeatures.h"

#include <vector>

// Where bars start. Every beat gets an accent: how much it sounds like the first beat of a bar
// (a strong onset, a bass note, and above all a change of harmony). The downbeats of a meter then
// follow from the accents alone, so the bar length can be changed at any time without analysing
// the sound again.
namespace BarAccents {

// One accent per beat, in units of the song's own spread (0 is an average beat). `spans` are the
// beat spans of ChordRecognizer::beatSpans for the same beats.
std::vector<float> accents(const std::vector<double>& beats, const SoundFeatures& features,
                           const std::vector<BeatSpan>& spans);

// The accent expected at each position of a bar of `beatsPerBar` beats (the first is the
// downbeat; an even bar also stresses its middle, a compound one each group of three), centred on
// 0.
std::vector<double> pattern(int beatsPerBar);

// The indices of the beats that start a bar of `beatsPerBar` beats: the bar positions that best
// fit the accents to the pattern, in which a bar may rarely be cut short or lengthened (a pickup,
// an added beat) at a cost. Fewer than two beats per bar make every beat a downbeat.
std::vector<int> downbeats(const std::vector<float>& accents, int beatsPerBar);

} // namespace BarAccents
