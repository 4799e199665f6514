/*
 * Renders the filled peaks into one image and hands that image out again until the window, the
 * pixel ratio or the validity flag changes. The returned reference is to the member, so the next
 * render replaces its content.
 */
#include "ui/waveform/WaveformPeakLayer.h"

#include "ui/waveform/WaveformDrawing.h"

#include <QPainter>

#include <cmath>

const QImage& WaveformPeakLayer::image(const QVector<float>& detailed, const QVector<float>& overview,
                                       const PeakDrawing::Window& window, qreal devicePixelRatio) {
    const bool sameWindow = window.width == m_window.width && window.height == m_window.height &&
                            window.span == m_window.span && window.left == m_window.left;
    if (m_valid && sameWindow && devicePixelRatio == m_devicePixelRatio)
        return m_image;
    m_window = window;
    m_devicePixelRatio = devicePixelRatio;
    m_valid = true;
    // Rounded up so that a part pixel is still covered: 101 × 1.5 = 151.5 becomes 152.
    const QSize pixels(int(std::ceil(window.width * devicePixelRatio)),
                       int(std::ceil(window.height * devicePixelRatio)));
    m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return m_image;
    // Set before painting starts, so the path can be drawn in the window's logical units.
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(PeakDrawing::peakPath(detailed, overview, window), WaveformDrawing::peakColour());
    return m_image;
}
