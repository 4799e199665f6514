/*
 * Signals zoom and scroll changes only when a value differs, and computes a centring scroll.
 */
#include "ui/waveform/WaveformViewport.h"

#include <algorithm>

void WaveformViewport::setZoom(double zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

void WaveformViewport::setScroll(double scroll) {
    if (scroll == m_scroll)
        return;
    m_scroll = scroll;
    Q_EMIT scrollChanged();
}

void WaveformViewport::set(double zoom, double scroll) {
    setZoom(zoom);
    setScroll(scroll);
}

double WaveformViewport::scrollCentring(double fraction, double zoom) {
    if (zoom <= 1)
        return 0;
    const double span = 1 / zoom;
    // Solves scroll × (1 − span) = fraction − span / 2: at zoom 4, fraction 0.5 gives 0.375 / 0.75
    // = 0.5.
    return std::clamp((std::clamp(fraction, 0.0, 1.0) - span / 2) / (1 - span), 0.0, 1.0);
}
