/*
 * Averages the chroma between beats and finds the chord sequence that fits best as a whole.
 * beatSpans makes one span per beat; label scores each span against every candidate and a no-chord
 * state, carries the best score per state forward, then follows the stored predecessors back from
 * the best final state. A candidate's index is its state number throughout, with no chord placed
 * after the last one.
 */
#include "analysis/ChordRecognizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace ChordRecognizer {

namespace {

struct Shape {
    ChordQuality quality;
    std::vector<int> intervals;
    // Added to the match: richer chords must match clearly better than the triad inside them.
    double bias;
};

const std::array<Shape, 7>& shapes() {
    static const std::array<Shape, 7> all = {{
        {ChordQuality::Major, {0, 4, 7}, 0.0},
        {ChordQuality::Minor, {0, 3, 7}, 0.0},
        {ChordQuality::Dominant7, {0, 4, 7, 10}, -0.01},
        {ChordQuality::Minor7, {0, 3, 7, 10}, -0.01},
        {ChordQuality::Major7, {0, 4, 7, 11}, -0.01},
        {ChordQuality::Diminished, {0, 3, 6}, -0.02},
        {ChordQuality::Suspended4, {0, 5, 7}, -0.02},
    }};
    return all;
}

// Overtones counted in a template: their strength relative to the fundamental, and the pitch
// class they fall on (octave, fifth above the octave, double octave).
constexpr std::array<double, 4> overtoneWeights = {1.0, 0.7, 0.5, 0.35};
constexpr std::array<int, 4> overtoneIntervals = {0, 12, 19, 24};

// How sharply the match decides between chords, the cost of changing chord, and the match a
// span must beat to count as a chord at all.
constexpr double sharpness = 30;
// Matches are multiplied by `sharpness` before this is subtracted, so a new chord must gain 2.5 /
// 30, about 0.083 of match, summed over the spans it lasts. A detour to another chord and back
// pays twice, about 0.167.
constexpr double changeCost = 2.5;
constexpr double noChordMatch = 0.6;
// Spans this far below the song's typical loudness are silence.
constexpr double silentFraction = 0.001;

using Template = std::array<double, 12>;

struct Candidate {
    ChordLabel label;
    Template unit; // of length 1
    double bias = 0;
};

std::vector<Candidate> candidates() {
    std::vector<Candidate> result;
    for (const Shape& shape : shapes()) {
        for (int root = 0; root < 12; ++root) {
            Template weights{};
            for (int interval : shape.intervals) {
                // Notes that share pitch classes add up. For C major, C gets 1.0 + 0.7 + 0.35 =
                // 2.05, and G gets its own 2.05 plus 0.5 from C's overtone, 2.55; B and D get 0.5
                // each although neither is in the chord.
                for (std::size_t h = 0; h < overtoneWeights.size(); ++h)
                    weights[(root + interval + overtoneIntervals[h]) % 12] += overtoneWeights[h];
            }
            // Unit length makes the match a cosine, so four-note chords gain nothing from their
            // larger total weight.
            const double length =
                std::sqrt(std::inner_product(weights.begin(), weights.end(), weights.begin(), 0.0));
            for (double& w : weights)
                w /= length;
            result.push_back({{root, shape.quality}, weights, shape.bias});
        }
    }
    return result;
}

// Takes a copy because nth_element reorders its input. For an even count this is the upper of the
// two middle values.
double median(std::vector<float> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

std::vector<BeatSpan> beatSpans(const std::vector<double>& beats, const SoundFeatures& features) {
    std::vector<BeatSpan> spans;
    const std::size_t frames = features.chroma.size();
    if (beats.empty() || frames == 0)
        return spans;
    const double rate = features.chromaFrameRate;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double start = beats[i];
        // The last span repeats the interval before it; a lone beat gets half a second.
        const double end = i + 1 < beats.size() ? beats[i + 1] : start + (i > 0 ? start - beats[i - 1] : 0.5);
        // A frame belongs to the span when its time lies from `start` up to but not including
        // `end`, so neighbouring spans share no frame unless the limits below step in. At 10
        // frames per second, beats at 1.02 and 1.55 take frames 11 to 15.
        auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(start * rate)));
        auto last = static_cast<std::size_t>(std::max(0.0, std::ceil(end * rate)));
        first = std::min(first, frames - 1);
        // At least one frame is taken, so the division by `count` is never by zero; a beat past
        // the end uses the last frame. Limiting `first` beforehand keeps the clamp's lower bound
        // from exceeding its upper one.
        last = std::clamp(last, first + 1, frames);
        BeatSpan span;
        for (std::size_t f = first; f < last; ++f) {
            for (int c = 0; c < 12; ++c)
                span.chroma[c] += features.chroma[f][c];
            span.energy += features.chromaEnergy[f];
        }
        const float count = static_cast<float>(last - first);
        for (float& value : span.chroma)
            value /= count;
        span.energy /= count;
        spans.push_back(span);
    }
    return spans;
}

std::vector<ChordLabel> label(const std::vector<BeatSpan>& spans) {
    const std::vector<Candidate> chords = candidates();
    const std::size_t states = chords.size() + 1; // the last state is "no chord"
    const std::size_t noChord = chords.size();
    std::vector<float> energies;
    for (const BeatSpan& span : spans)
        energies.push_back(span.energy);
    // A median is hardly moved by a few very loud spans. When it is 0 the limit is 0 too, and the
    // `<=` below still counts spans of zero energy as silent.
    const double silence = silentFraction * median(energies);

    // score[s]: the best log likelihood of a sequence ending in state s; from[i][s]: its state
    // one span earlier.
    std::vector<double> score(states, 0.0);
    std::vector<double> next(states);
    std::vector<std::vector<unsigned char>> from(spans.size(), std::vector<unsigned char>(states));
    // Predecessors are stored as bytes: 85 states fit. The 7 is written out by hand and has to
    // follow the number of shapes.
    static_assert(7 * 12 + 1 <= 256);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const BeatSpan& span = spans[i];
        const double length =
            std::sqrt(std::inner_product(span.chroma.begin(), span.chroma.end(), span.chroma.begin(), 0.0));
        // A zero chroma vector must count as silent, since the match below divides by its length.
        const bool silent = !(length > 0) || span.energy <= silence;
        // Changing costs the same between any two states, so the best earlier state is the only
        // one worth changing from, and each span needs no comparison of all pairs.
        std::size_t bestPrevious = 0;
        for (std::size_t s = 1; s < states; ++s) {
            if (score[s] > score[bestPrevious])
                bestPrevious = s;
        }
        for (std::size_t s = 0; s < states; ++s) {
            double match;
            if (s == noChord) {
                // In silence, no chord leads by 30 points per span, far more than two changes
                // cost, so even one silent span interrupts a held chord.
                match = silent ? 1.0 : noChordMatch;
            } else if (silent) {
                match = 0;
            } else {
                match = chords[s].bias;
                for (int c = 0; c < 12; ++c)
                    match += chords[s].unit[c] * span.chroma[c] / length;
            }
            // A tie keeps the chord. The best earlier state itself always stays, and the first
            // span is charged no change.
            const bool stay = i == 0 || score[s] >= score[bestPrevious] - changeCost;
            const std::size_t previous = stay ? s : bestPrevious;
            next[s] = (i == 0 ? 0.0 : stay ? score[s] : score[bestPrevious] - changeCost) + sharpness * match;
            from[i][s] = static_cast<unsigned char>(previous);
        }
        score.swap(next);
    }
    std::vector<ChordLabel> labels(spans.size());
    if (spans.empty())
        return labels;
    std::size_t state =
        static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    // Runs backwards because from[i] names the state at span i − 1: the label must be set before
    // the state moves on. What is read at span 0 is not used.
    for (std::size_t i = spans.size(); i-- > 0;) {
        labels[i] = state == noChord ? ChordLabel{} : chords[state].label;
        state = from[i][state];
    }
    return labels;
}

} // namespace ChordRecognizer
