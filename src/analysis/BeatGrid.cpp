/*
 * Answers timing questions about a beat grid: downbeat times, tempo, nearest beat, bar number and
 * the time range of a run of bars. The lookups use binary search, so the times passed in must be
 * increasing. barsFrom() builds on barNumberAt() to find its first bar.
 */
#include "analysis/BeatGrid.h"

#include "analysis/BarAccents.h"

#include <algorithm>
#include <cmath>
#include <vector>

QVector<double> BeatGrid::downbeats(int beatsPerBar) const {
    const std::vector<float> strengths(accents.begin(), accents.end());
    QVector<double> times;
    for (int index : BarAccents::downbeats(strengths, beatsPerBar)) {
        // Indices count accents, so one with no matching beat is dropped.
        if (index < beats.size())
            times.append(beats[index]);
    }
    return times;
}

double gridTempo(const QVector<double>& beats) {
    if (beats.size() < 2)
        return 0;
    std::vector<double> intervals;
    for (qsizetype i = 1; i < beats.size(); ++i)
        intervals.push_back(beats[i] - beats[i - 1]);
    std::vector<double> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    double sum = 0;
    int count = 0;
    for (double interval : intervals) {
        // Intervals of 0.5, 0.5, 1.0 and 0.5 have median 0.5; the 1.0 left by a missed beat is
        // dropped, and 60 * 3 / 1.5 gives 120.
        if (std::abs(interval - median) <= 0.1 * median) {
            sum += interval;
            ++count;
        }
    }
    return count > 0 && sum > 0 ? 60 * count / sum : 0;
}

std::optional<double> nearestBeat(const QVector<double>& beats, double seconds) {
    if (beats.isEmpty())
        return std::nullopt;
    const auto after = std::lower_bound(beats.begin(), beats.end(), seconds);
    if (after == beats.begin())
        return *after;
    if (after == beats.end())
        return beats.last();
    const double before = *(after - 1);
    // A time exactly halfway goes to the earlier beat.
    return seconds - before <= *after - seconds ? before : *after;
}

// Counts the downbeats at or before the time, so a time exactly on a downbeat belongs to the bar
// it starts.
int barNumberAt(const QVector<double>& downbeats, double seconds) {
    return static_cast<int>(std::upper_bound(downbeats.begin(), downbeats.end(), seconds) -
                            downbeats.begin());
}

std::optional<std::pair<double, double>> barsFrom(const QVector<double>& downbeats, double seconds, int count,
                                                  double songEnd) {
    if (downbeats.isEmpty() || count < 1)
        return std::nullopt;
    // Turns the bar number into an index; 0, a time before the first downbeat, also becomes index
    // 0.
    const qsizetype first = std::max(1, barNumberAt(downbeats, seconds)) - 1;
    const qsizetype last = first + count;
    double end;
    if (last < downbeats.size()) {
        end = downbeats[last];
    } else {
        // A lone downbeat gives no spacing, so the rest of the song counts as one bar.
        const double barLength = downbeats.size() >= 2 ? downbeats.last() - downbeats[downbeats.size() - 2]
                                                       : songEnd - downbeats.last();
        // With downbeats at 0, 2, 4 and 6, three bars from second 5 start at 4 (index 2) and end
        // at index 5, two bars past the last downbeat: 6 + 2 * 2 = 10.
        end = downbeats.last() + barLength * static_cast<double>(last - (downbeats.size() - 1));
    }
    return std::pair{downbeats[first], std::min(end, std::max(songEnd, downbeats[first]))};
}
