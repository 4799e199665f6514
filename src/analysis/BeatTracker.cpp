#include "analysis/BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace BeatTracker {

namespace {

constexpr double slowestBPM = 40;
constexpr double fastestBPM = 240;
constexpr double neutralBPM = 120;
// How far from the hint (in octaves, as a standard deviation) a period is still "near" it.
constexpr double hintWidthOctaves = 0.5;
// How strongly the chain keeps to the period: the cost of a beat interval of r periods is
// tightness × ln(r)².
constexpr double tightness = 100;
// The rise of a Hann-windowed spectrum's log magnitude peaks a little before the sound it
// announces reaches the window's centre (measured on clicks).
constexpr double onsetLeadSeconds = 0.008;

// The curve minus its mean over the last and next half second, in units of its spread: peaks
// stand out whatever the loudness, and steady noise counts as nothing.
std::vector<float> normalised(const std::vector<float>& onset, double frameRate) {
    const std::size_t n = onset.size();
    const std::size_t half = std::max<std::size_t>(1, static_cast<std::size_t>(frameRate / 2));
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + onset[i];
    std::vector<float> result(n);
    double sumOfSquares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i > half ? i - half : 0;
        const std::size_t to = std::min(n, i + half + 1);
        const double mean = (prefix[to] - prefix[from]) / static_cast<double>(to - from);
        result[i] = static_cast<float>(onset[i] - mean);
        sumOfSquares += static_cast<double>(result[i]) * result[i];
    }
    const double spread = std::sqrt(sumOfSquares / std::max<std::size_t>(n, 1));
    if (spread > 0) {
        for (float& value : result)
            value = static_cast<float>(value / spread);
    }
    return result;
}

double autocorrelation(const std::vector<float>& curve, int lag) {
    double sum = 0;
    for (std::size_t i = static_cast<std::size_t>(lag); i < curve.size(); ++i)
        sum += static_cast<double>(curve[i]) * curve[i - lag];
    return sum / static_cast<double>(curve.size() - lag);
}

// Dynamic programming over the frames: the best score of a chain of beats ending at each frame,
// and the beat before it in that chain (−1 for the first).
struct Chain {
    std::vector<double> score;
    std::vector<int> previous;
};

Chain bestChains(const std::vector<float>& local, double period) {
    const int n = static_cast<int>(local.size());
    const int shortest = std::max(1, static_cast<int>(std::round(period / 2)));
    const int longest = std::max(shortest, static_cast<int>(std::round(period * 2)));
    std::vector<double> cost(longest + 1, 0.0);
    for (int gap = shortest; gap <= longest; ++gap) {
        const double ratio = std::log(gap / period);
        cost[gap] = tightness * ratio * ratio;
    }
    Chain chain{std::vector<double>(n, 0.0), std::vector<int>(n, -1)};
    for (int t = 0; t < n; ++t) {
        double best = 0;
        int from = -1;
        for (int gap = shortest; gap <= longest && gap <= t; ++gap) {
            const double candidate = chain.score[t - gap] - cost[gap];
            if (from < 0 || candidate > best) {
                best = candidate;
                from = t - gap;
            }
        }
        if (from >= 0) {
            chain.score[t] = local[t] + best;
            chain.previous[t] = from;
        } else {
            chain.score[t] = local[t];
        }
    }
    return chain;
}

// The chain's last beat: the latest local maximum of the score that is not far below the typical
// one, so that the chain is not cut short by a quiet ending.
int lastBeat(const Chain& chain) {
    const int n = static_cast<int>(chain.score.size());
    std::vector<double> peaks;
    for (int t = 1; t + 1 < n; ++t) {
        if (chain.score[t] > chain.score[t - 1] && chain.score[t] >= chain.score[t + 1])
            peaks.push_back(chain.score[t]);
    }
    if (peaks.empty())
        return -1;
    std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
    const double threshold = 0.5 * peaks[peaks.size() / 2];
    for (int t = n - 2; t >= 1; --t) {
        if (chain.score[t] > chain.score[t - 1] && chain.score[t] >= chain.score[t + 1] &&
            chain.score[t] >= threshold)
            return t;
    }
    return -1;
}

// Leaves out the beats at either end that no onset stands out at, the curve being steady noise or
// silence there: the beats the chain places before the music starts and after it ends.
std::vector<int> withoutSilentEnds(const std::vector<int>& beats, const std::vector<float>& local) {
    if (beats.empty())
        return beats;
    const int n = static_cast<int>(local.size());
    std::vector<double> strength;
    for (int beat : beats) {
        double peak = 0;
        for (int t = std::max(0, beat - 2); t <= std::min(n - 1, beat + 2); ++t)
            peak = std::max(peak, static_cast<double>(local[t]));
        strength.push_back(peak);
    }
    std::vector<double> sorted = strength;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double threshold = 0.3 * sorted[sorted.size() / 2];
    std::size_t first = 0;
    while (first < beats.size() && strength[first] < threshold)
        ++first;
    std::size_t last = beats.size();
    while (last > first && strength[last - 1] < threshold)
        --last;
    return {beats.begin() + static_cast<long>(first), beats.begin() + static_cast<long>(last)};
}

// The peak of the onset curve near a beat frame, between frames.
double refined(const std::vector<float>& onset, int frame) {
    const int n = static_cast<int>(onset.size());
    int best = frame;
    for (int t = std::max(0, frame - 1); t <= std::min(n - 1, frame + 1); ++t) {
        if (onset[t] > onset[best])
            best = t;
    }
    if (best <= 0 || best >= n - 1)
        return best;
    const double a = onset[best - 1];
    const double b = onset[best];
    const double c = onset[best + 1];
    const double curvature = a - 2 * b + c;
    return curvature < 0 ? best + std::clamp((a - c) / (2 * curvature), -0.5, 0.5) : best;
}

} // namespace

double beatPeriod(const std::vector<float>& normalisedOnset, double frameRate, double tempoHint) {
    const double centre = tempoHint > 0 ? tempoHint : neutralBPM;
    const int shortest = std::max(1, static_cast<int>(std::floor(frameRate * 60 / fastestBPM)));
    const int longest = static_cast<int>(std::ceil(frameRate * 60 / slowestBPM));
    const int n = static_cast<int>(normalisedOnset.size());
    if (longest + 1 >= n)
        return frameRate * 60 / centre;
    // The autocorrelation at each lag and its multiples: a beat period repeats at two and three
    // periods too, which a passing regularity does not.
    const int reach = std::min(n - 1, 3 * longest + 1);
    std::vector<double> correlation(reach + 1, 0.0);
    for (int lag = shortest; lag <= reach; ++lag)
        correlation[lag] = autocorrelation(normalisedOnset, lag);
    std::vector<double> salience(longest + 2, 0.0);
    for (int lag = shortest; lag <= longest + 1; ++lag) {
        double sum = correlation[lag];
        if (2 * lag <= reach)
            sum += 0.5 * correlation[2 * lag];
        if (3 * lag <= reach)
            sum += 0.33 * correlation[3 * lag];
        salience[lag] = sum;
    }
    int best = -1;
    double bestWeighted = 0;
    for (int lag = shortest; lag <= longest; ++lag) {
        const double octaves = std::log2(frameRate * 60 / lag / centre) / hintWidthOctaves;
        const double weighted = salience[lag] * std::exp(-0.5 * octaves * octaves);
        if (best < 0 || weighted > bestWeighted) {
            best = lag;
            bestWeighted = weighted;
        }
    }
    // Between whole lags: the top of a parabola through the salience around the best one.
    double period = best;
    if (best > shortest && best < longest) {
        const double a = salience[best - 1];
        const double b = salience[best];
        const double c = salience[best + 1];
        const double curvature = a - 2 * b + c;
        if (curvature < 0)
            period += std::clamp((a - c) / (2 * curvature), -0.5, 0.5);
    }
    return period;
}

std::vector<double> track(const std::vector<float>& onset, double frameRate, double tempoHint) {
    if (onset.size() < 2 || !(frameRate > 0))
        return {};
    const std::vector<float> local = normalised(onset, frameRate);
    const double period = beatPeriod(local, frameRate, tempoHint);
    const Chain chain = bestChains(local, period);
    std::vector<int> frames;
    for (int t = lastBeat(chain); t >= 0; t = chain.previous[t])
        frames.push_back(t);
    std::reverse(frames.begin(), frames.end());
    frames = withoutSilentEnds(frames, local);
    std::vector<double> beats;
    beats.reserve(frames.size());
    for (int frame : frames)
        beats.push_back(refined(onset, frame) / frameRate + onsetLeadSeconds);
    return beats;
}

} // namespace BeatTracker
