#pragma once

#include <QVector>

#include <optional>
#include <utility>

// The beats of a song (seconds, increasing), how strongly each one sounds like the start of a bar,
// and the grid's own tempo. Downbeats are worked out from these for whatever bar length is asked.
struct BeatGrid {
    QVector<double> beats;
    // One per beat (BarAccents::accents).
    QVector<float> accents;
    // 60 over the typical beat interval; 0 with fewer than two beats.
    double bpm = 0;

    bool operator==(const BeatGrid&) const = default;

    // The times of the beats that start a bar of `beatsPerBar` beats (4 for 4/4, 3 for 3/4, 6 for
    // 6/8, 12 for 12/8 counted in the grid's beats). Cheap: no sound is read.
    QVector<double> downbeats(int beatsPerBar) const;
};

// 60 over the typical interval between neighbouring beats: the mean of the intervals within 10 %
// of their median, so that a missed or doubled beat does not pull it. 0 with fewer than two beats.
double gridTempo(const QVector<double>& beats);

// The beat nearest to `seconds`; none when there are no beats.
std::optional<double> nearestBeat(const QVector<double>& beats, double seconds);

// The number of the bar that holds `seconds`, counting from 1 at the first downbeat; 0 before it
// (or with no downbeats).
int barNumberAt(const QVector<double>& downbeats, double seconds);

// `count` bars from the start of the bar that holds `seconds` (the first bar when `seconds` lies
// before it): from its downbeat to the downbeat `count` bars later. Past the last downbeat the
// bar length of the last two downbeats carries on, up to `songEnd`. None without downbeats or for
// a count below 1.
std::optional<std::pair<double, double>> barsFrom(const QVector<double>& downbeats, double seconds, int count,
                                                  double songEnd);
