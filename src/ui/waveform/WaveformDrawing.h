#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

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
};

// The waveform panel's painting, shared by the widget and the benchmark. The waveform area is
// painted from its top left corner; the scrub strip and its handle in panel coordinates.
namespace WaveformDrawing {

// The colour of the peaks at full strength.
QColor peakColour();

// The well and its centre line, `width` wide and 150 tall: the unchanging back of the area.
void paintWell(QPainter& painter, double width);

// Peaks (the played part brighter), loop region, playhead and markers, clipped to the well's
// rounded corners.
void paintMovingLayer(QPainter& painter, const MovingLayerScene& scene);

void paintScrubStrip(QPainter& painter, const QRectF& strip);

// The accent ring around the well that shows the panel has the keyboard.
void paintFocusRing(QPainter& painter, double width);

// The white capsule with its two-way arrow (WaveformGeometry::scrubHandleRect gives the place).
void paintScrubHandle(QPainter& painter, const QRectF& handle);

} // namespace WaveformDrawing
