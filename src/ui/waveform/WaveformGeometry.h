#pragma once

#include <QRectF>

// Where the waveform panel draws things, shared by the drawing and the mouse handling so that a
// press lands on exactly what is drawn. Sizes are in points; x grows to the right from the view's
// left edge.
namespace WaveformGeometry {

// The panel: the waveform area over the scrub strip.
constexpr double waveformHeight = 150;
constexpr double scrubStripHeight = 20;
constexpr double panelHeight = waveformHeight + scrubStripHeight;

// The x of song time `time` (seconds) in a view `width` wide showing the window that starts at
// `left` (a fraction of the song) at `zoom`.
double songX(double time, double duration, double left, double zoom, double width);

// Whether x is drawn at all: within the view, give or take rounding.
bool isInView(double x, double width);

// The centre of a marker's handle for a marker line at x: kept 12 points inside the view so
// that the whole handle stays visible.
double markerHandleCentre(double x, double width);

// The loop region between the markers' x positions, cut to the view; empty when no part of it is
// in view.
QRectF loopRegion(double startX, double endX, double width, double height);

// The scrub handle for the playhead at x, in a panel `width` × `height`: a capsule up to 26
// points wide and 14 tall inside the scrub strip, centred on the playhead within the view.
QRectF scrubHandleRect(double x, double width, double height);

} // namespace WaveformGeometry
