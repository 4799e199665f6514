#pragma once

#include <vector>

// Finds the beats of a song in its onset-strength curve (SoundFeatures::onset): the beat period
// from the curve's autocorrelation, preferring periods near the tempo the song was estimated at,
// then the beat times by dynamic programming: the chain of onsets that best fits that period,
// where each beat may lie a little early or late, so that the beats follow a tempo that drifts.
// Beats in silence before the music starts or after it ends are left out.
namespace BeatTracker {

// Beat times in seconds, in increasing order; empty when the curve holds no beat.
// `tempoHint` is the song's estimated tempo in BPM (0 when unknown).
std::vector<double> track(const std::vector<float>& onset, double frameRate, double tempoHint);

// The beat period in frames (fractional) that the curve, weighed against the hint, points to.
double beatPeriod(const std::vector<float>& normalisedOnset, double frameRate, double tempoHint);

} // namespace BeatTracker
