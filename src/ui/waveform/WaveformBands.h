#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Labelled bands over the waveform (sections, chords): a stretch of the song drawn as a rounded
// box at the waveform's zoom and scroll, with its name inside.
namespace WaveformBands {

// The band of start…end (seconds) in a strip `width` × `height` showing the window that starts
// at `left` (a fraction of the song) at `zoom`; cut to the strip, a hair narrower so that bands
// that touch still read as two; empty when out of view.
QRectF bandRect(double start, double end, double duration, double left, double zoom, double width,
                double height);

struct BandLook {
    QColor fill;
    QColor border;
    QColor text;
};

// The box, and its name elided to fit (left out where not even a few letters would fit).
void paintBand(QPainter& painter, const QRectF& band, const BandLook& look, const QString& name);

} // namespace WaveformBands
