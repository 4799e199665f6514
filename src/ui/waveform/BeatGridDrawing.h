#pragma once

#include "ui/waveform/MovingLayerScene.h"

class QPainter;

// The song's beat grid in the waveform: faint beat lines, stronger bar lines and bar numbers.
// Beats are drawn only where they stand at least 6 points apart, bar lines only where bars do,
// and the numbers on every bar, every second bar, every fourth… as room allows.
namespace BeatGridDrawing {

constexpr double minimumLineSpacing = 6;
// Room a bar number needs from the next one.
constexpr double minimumNumberSpacing = 30;

// What the grid shows at a zoom, from the distance between neighbouring beats in points.
struct Density {
    bool beats = false;
    bool bars = false;
    // Numbers go on bars 1, 1 + every, 1 + 2 × every, …; 0 for no numbers.
    int numberEvery = 0;
};
Density density(double beatSpacing, int beatsPerBar);

// Lines and numbers behind and over the peaks respectively; `scene` carries the grid.
void paintLines(QPainter& painter, const MovingLayerScene& scene);
void paintBarNumbers(QPainter& painter, const MovingLayerScene& scene);

} // namespace BeatGridDrawing
