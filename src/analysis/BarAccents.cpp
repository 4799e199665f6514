/*
 * Turns beat times and sound features into one accent per beat, then picks the beats that start
 * bars. accents() measures onset, bass onset and harmony change at each beat, puts the three on a
 * common scale and adds them by weight. downbeats() takes only those accents and a bar length,
 * matches them against the shape from pattern() and returns beat indices, so it can run again for
 * another meter without the features.
 */
#include "analysis/BarAccents.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace BarAccents {

namespace {

// Onset curve frames searched on each side of a beat.
constexpr int searchFrames = 2;
// These apply after each measure is scaled to its own spread, so they compare directly: a harmony
// change one spread above its mean adds 1.0, an equally unusual onset 0.3.
constexpr double onsetWeight = 0.3;
constexpr double bassWeight = 0.6;
constexpr double changeWeight = 1.0;
// The cost of a bar that is not as long as the meter says, in accent units.
constexpr double irregularBarCost = 4.0;

// The values in units of their spread around their mean; all 0 when they do not vary.
std::vector<double> standardised(std::vector<double> values) {
    if (values.empty())
        return values;
    const double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double sumOfSquares = 0;
    for (double v : values)
        sumOfSquares += (v - mean) * (v - mean);
    const double spread = std::sqrt(sumOfSquares / static_cast<double>(values.size()));
    for (double& v : values)
        v = spread > 0 ? (v - mean) / spread : 0.0;
    return values;
}

// Frames outside the curve are skipped, so a beat beyond its end yields 0. A frame of 99.6 rounds
// to 100 and searches 98 to 102.
double strongestNear(const std::vector<float>& curve, double frame) {
    const long centre = std::lround(frame);
    double strongest = 0;
    for (long t = centre - searchFrames; t <= centre + searchFrames; ++t) {
        if (t >= 0 && t < static_cast<long>(curve.size()))
            strongest = std::max(strongest, static_cast<double>(curve[t]));
    }
    return strongest;
}

// An all-zero chroma has no direction to compare; 1.0 makes it count as no change of harmony and
// avoids dividing by zero.
double cosine(const Chroma& a, const Chroma& b) {
    const double ab = std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
    const double aa = std::inner_product(a.begin(), a.end(), a.begin(), 0.0);
    const double bb = std::inner_product(b.begin(), b.end(), b.begin(), 0.0);
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

} // namespace

std::vector<float> accents(const std::vector<double>& beats, const SoundFeatures& features,
                           const std::vector<BeatSpan>& spans) {
    std::vector<double> onset, bass, change;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double frame = beats[i] * features.onsetFrameRate;
        onset.push_back(strongestNear(features.onset, frame));
        bass.push_back(strongestNear(features.bassOnset, frame));
        // The first beat has no span before it, and a beat without a span of its own has nothing
        // to compare, so both get a change of 0.
        change.push_back(i > 0 && i < spans.size() ? 1 - cosine(spans[i - 1].chroma, spans[i].chroma) : 0.0);
    }
    onset = standardised(onset);
    bass = standardised(bass);
    change = standardised(change);
    std::vector<float> result;
    result.reserve(beats.size());
    for (std::size_t i = 0; i < beats.size(); ++i)
        result.push_back(
            static_cast<float>(onsetWeight * onset[i] + bassWeight * bass[i] + changeWeight * change[i]));
    return result;
}

std::vector<double> pattern(int beatsPerBar) {
    std::vector<double> weights(std::max(beatsPerBar, 1), 0.0);
    weights[0] = 1.0;
    if (beatsPerBar >= 6 && beatsPerBar % 3 == 0) {
        for (int position = 3; position < beatsPerBar; position += 3)
            weights[position] = 0.2;
    }
    // Runs after the groups of three, so in a bar of 6 the middle beat ends at 0.35 instead of
    // 0.2.
    if (beatsPerBar >= 4 && beatsPerBar % 2 == 0)
        weights[beatsPerBar / 2] = 0.35;
    // Centring makes a bar of equal accents add nothing to the score. Four beats start as 1, 0,
    // 0.35, 0 with mean 0.3375 and become 0.6625, -0.3375, 0.0125, -0.3375.
    const double mean =
        std::accumulate(weights.begin(), weights.end(), 0.0) / static_cast<double>(weights.size());
    for (double& w : weights)
        w -= mean;
    return weights;
}

std::vector<int> downbeats(const std::vector<float>& accents, int beatsPerBar) {
    const int beats = static_cast<int>(accents.size());
    std::vector<int> result;
    if (beatsPerBar < 2) {
        result.resize(beats);
        std::iota(result.begin(), result.end(), 0);
        return result;
    }
    const std::vector<double> expected = pattern(beatsPerBar);
    const int positions = beatsPerBar;
    // Viterbi over the position of each beat in its bar.
    std::vector<double> score(positions, 0.0);
    std::vector<double> next(positions);
    std::vector<std::vector<int>> from(beats, std::vector<int>(positions, 0));
    for (int i = 0; i < beats; ++i) {
        const int best = static_cast<int>(std::max_element(score.begin(), score.end()) - score.begin());
        for (int p = 0; p < positions; ++p) {
            // The position before p, wrapping round: in a bar of 4, position 0 follows position 3.
            const int regular = (p + positions - 1) % positions;
            double previous = score[regular];
            from[i][p] = regular;
            // A jump from the best position must beat the regular step even after paying the cost;
            // a tie keeps the bar regular.
            if (i > 0 && score[best] - irregularBarCost > previous) {
                previous = score[best] - irregularBarCost;
                from[i][p] = best;
            }
            // The first beat may take any position free of charge, so a song can open with a
            // pickup.
            next[p] = (i == 0 ? 0.0 : previous) + accents[i] * expected[p];
        }
        score.swap(next);
    }
    if (beats == 0)
        return result;
    int position = static_cast<int>(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<int> positionsOfBeats(beats);
    // Walks back from the best final position; each entry of from names the position of the beat
    // before.
    for (int i = beats - 1; i >= 0; --i) {
        positionsOfBeats[i] = position;
        position = from[i][position];
    }
    for (int i = 0; i < beats; ++i) {
        if (positionsOfBeats[i] == 0)
            result.push_back(i);
    }
    return result;
}

} // namespace BarAccents
