#pragma once

#include "ui/waveform/MovingLayerScene.h"

class QPainter;

// The song's chords as named boxes along the top of the waveform well, under the marker handles;
// the chord being heard is drawn stronger.
namespace ChordLaneDrawing {

constexpr double laneHeight = 18;

void paint(QPainter& painter, const MovingLayerScene& scene);

} // namespace ChordLaneDrawing
