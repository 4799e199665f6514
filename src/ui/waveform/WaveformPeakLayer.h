#pragma once

#include "ui/waveform/PeakDrawing.h"

#include <QImage>

// The peak drawing rendered once for a window and reused by every frame that shows the same
// window: while a song plays only the playhead moves, so a frame only copies this image twice.
class WaveformPeakLayer {
public:
    // The peaks of `window` filled in the waveform colour at full strength, at the device pixel
    // ratio given; redrawn only when the window, the ratio or (after invalidate()) the arrays
    // changed.
    const QImage& image(const QVector<float>& detailed, const QVector<float>& overview,
                        const PeakDrawing::Window& window, qreal devicePixelRatio);

    // The peak arrays changed.
    void invalidate() { m_valid = false; }

private:
    QImage m_image;
    PeakDrawing::Window m_window;
    qreal m_devicePixelRatio = 1;
    bool m_valid = false;
};
