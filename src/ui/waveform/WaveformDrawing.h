#pragma once

#include "ui/waveform/MovingLayerScene.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The waveform panel's painting, shared by the widget and the benchmark. The waveform area is
// painted from its top left corner; the scrub strip and its handle in panel coordinates.
namespace WaveformDrawing {

// The colour of the peaks at full strength.
QColor peakColour();

// The well and its centre line, `width` wide and 150 tall: the unchanging back of the area.
void paintWell(QPainter& painter, double width);

// Beat grid lines, peaks (the played part brighter), bar numbers, loop region, chords, playhead and markers, clipped
// to the well's rounded corners.
void paintMovingLayer(QPainter& painter, const MovingLayerScene& scene);

void paintScrubStrip(QPainter& painter, const QRectF& strip);

// The accent ring around the well that shows the panel has the keyboard.
void paintFocusRing(QPainter& painter, double width);

// The white capsule with its two-way arrow (WaveformGeometry::scrubHandleRect gives the place).
void paintScrubHandle(QPainter& painter, const QRectF& handle);

} // namespace WaveformDrawing
