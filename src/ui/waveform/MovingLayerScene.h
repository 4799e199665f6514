#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// What the moving layer shows in one frame: everything that changes while the song plays.
struct MovingLayerScene {
    double width = 0;
    double height = 0;
    double duration = 0;
    double zoom = 1;
    double left = 0;
    // The time the frame shows: the heard position, or the scrub handle's while it is dragged.
    double shownTime = 0;
    double loopStart = 0;
    double loopEnd = 0;
    bool selectPassage = false;
    bool hasSelectedPassage = false;
    // The peak drawing of this window at full strength (WaveformPeakLayer).
    QImage peaks;
    // The beat grid: beat and bar-start times (seconds), the typical beat length (seconds, 0
    // without beats) and the bar length in beats.
    QVector<double> beats;
    QVector<double> downbeats;
    double beatSeconds = 0;
    int beatsPerBar = 4;
    // The chords in view (seconds), named as shown; `heard` for the one under the shown time.
    struct Chord {
        double start = 0;
        double end = 0;
        QString name;
        bool heard = false;
    };
    QVector<Chord> chords;
};
