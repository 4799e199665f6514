/*
 * Places a stretch of song time as a box in a strip, then draws that box with its name. bandRect()
 * does the arithmetic and paintBand() the painting; neither keeps state.
 */
#include "ui/waveform/WaveformBands.h"

#include "ui/waveform/WaveformGeometry.h"

#include <QPainter>

#include <algorithm>

namespace WaveformBands {

namespace {

constexpr double bandRadius = 4;
constexpr double textInset = 5;
constexpr double minimumTextWidth = 8;

} // namespace

QRectF bandRect(double start, double end, double duration, double left, double zoom, double width,
                double height) {
    if (!(duration > 0))
        return {};
    const double from = std::clamp(WaveformGeometry::songX(start, duration, left, zoom, width), 0.0, width);
    const double to = std::clamp(WaveformGeometry::songX(end, duration, left, zoom, width), 0.0, width);
    if (!(to > from))
        return {};
    // A band from x 100 to 150 becomes 100.5 to 149.5, one point short of a neighbour starting at
    // 150. Slivers keep a width of 1.
    return QRectF(from + 0.5, 0, std::max(to - from - 1, 1.0), height);
}

void paintBand(QPainter& painter, const QRectF& band, const BandLook& look, const QString& name) {
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), bandRadius, bandRadius);
    // With 5 points of inset on both sides, a band narrower than 18 gets no name.
    const QRectF text = band.adjusted(textInset, 0, -textInset, 0);
    if (text.width() < minimumTextWidth)
        return;
    painter.setPen(look.text);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, int(text.width())));
}

} // namespace WaveformBands
