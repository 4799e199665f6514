/*
 * Paints the waveform area in two layers and the scrub strip apart from them. paintWell() draws
 * the still background; paintMovingLayer() draws over it what depends on time, zoom and scroll,
 * turning the scene's seconds into x positions once and handing those to the helpers. The public
 * paint functions save and restore the painter, so the pens, brushes and clips set by the helpers
 * don't leak to the caller.
 */
#include "ui/waveform/WaveformDrawing.h"

#include "ui/theme/Theme.h"
#include "ui/waveform/BeatGridDrawing.h"
#include "ui/waveform/ChordLaneDrawing.h"
#include "ui/waveform/WaveformGeometry.h"
#include "ui/widgets/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace WaveformDrawing {

namespace {

using namespace WaveformGeometry;

// The platform's dark-scheme system colours for the markers and the passage.
const QColor startMarkerColour = QColor::fromRgbF(0.19f, 0.82f, 0.35f);
const QColor endMarkerColour = QColor::fromRgbF(1.0f, 0.62f, 0.04f);
const QColor passageColour = QColor::fromRgbF(0.39f, 0.82f, 1.0f);

constexpr double wellRadius = 10;
constexpr double backPeaksOpacity = 0.55;
constexpr double playheadWidth = 2;
constexpr double playheadGlow = 3;
constexpr double markerLineWidth = 2;
constexpr double markerHandleWidth = 22;
constexpr double markerHandleHeight = 24;
constexpr double markerHandleRadius = 4;
constexpr double markerSymbolSize = 10;
constexpr double scrubSymbolSize = 9;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// One shape serves both the background's fill and the moving layer's clip, so their rounded
// corners coincide.
QPainterPath wellShape(double width) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width, waveformHeight), wellRadius, wellRadius);
    return shape;
}

// Expects playheadX already limited to the view. An opaque peak shows at 55% ahead of the playhead
// and at full strength behind it, because the second copy covers the first.
void paintPeaks(QPainter& painter, const MovingLayerScene& scene, double playheadX) {
    painter.save();
    painter.setOpacity(backPeaksOpacity);
    painter.drawImage(QPointF(0, 0), scene.peaks);
    painter.restore();
    // A playhead at or before the left edge arrives as 0, and all visible peaks stay dim.
    if (!(playheadX > 0))
        return;
    // The part already played is brighter: a second copy over it, at full strength.
    painter.save();
    // Intersecting keeps the rounded clip set by paintMovingLayer(); replacing it would let the
    // peaks spill over the corners.
    painter.setClipRect(QRectF(0, 0, playheadX, scene.height), Qt::IntersectClip);
    painter.drawImage(QPointF(0, 0), scene.peaks);
    painter.restore();
}

void paintLoopRegion(QPainter& painter, const MovingLayerScene& scene, double startX, double endX) {
    const QRectF region = loopRegion(startX, endX, scene.width, scene.height);
    if (region.isEmpty())
        return;
    painter.fillRect(region, scene.selectPassage ? withAlpha(passageColour, 0.17)
                                                 : withAlpha(startMarkerColour, 0.10));
    // The dashed outline needs both the passage mode and a selected passage; the tint above needs
    // only a region in view.
    if (!scene.selectPassage || !scene.hasSelectedPassage)
        return;
    QPen border(passageColour, 1);
    border.setDashPattern({5, 3});
    // Flat caps keep the dashes at 5 and the gaps at 3; square caps would lengthen each dash by
    // half a pen width at both ends, leaving gaps of 2.
    border.setCapStyle(Qt::FlatCap);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(region.adjusted(0.5, 0.5, -0.5, -0.5));
}

void paintPlayhead(QPainter& painter, const MovingLayerScene& scene, double x) {
    // Takes the unlimited x, so a playhead outside the window is left out instead of sticking to
    // an edge. The negated test also rejects NaN.
    if (!(x >= 0 && x <= scene.width))
        return;
    // Near the right edge the line shifts left to keep its full width: in a view 600 wide, x 600
    // gives a line from 598 to 600.
    const QRectF line(std::min(x, scene.width - playheadWidth), 0, playheadWidth, scene.height);
    // A soft white glow fading out on both sides.
    const QColor glow = withAlpha(Qt::white, 0.6);
    QLinearGradient leftGlow(line.left(), 0, line.left() - playheadGlow, 0);
    leftGlow.setColorAt(0, glow);
    leftGlow.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(line.left() - playheadGlow, 0, playheadGlow, scene.height), leftGlow);
    QLinearGradient rightGlow(line.right(), 0, line.right() + playheadGlow, 0);
    rightGlow.setColorAt(0, glow);
    rightGlow.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(line.right(), 0, playheadGlow, scene.height), rightGlow);
    painter.fillRect(line, Qt::white);
}

// A symbol in black, centred on a point, at the painter's pixel ratio.
void paintSymbol(QPainter& painter, const QString& symbol, double fontSize, QPointF centre) {
    const int box = Symbols::boxSize(fontSize);
    // Asking for the pixmap at the device's pixel ratio keeps the symbol sharp on high-density
    // screens.
    const QPixmap pixmap = Symbols::pixmap(symbol, box, Qt::black, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(centre.x() - box / 2.0, centre.y() - box / 2.0), pixmap);
}

void paintMarker(QPainter& painter, const MovingLayerScene& scene, double x, const QColor& colour) {
    if (!(scene.duration > 0) || !(scene.width > 0) || !isInView(x, scene.width))
        return;
    const double m = std::clamp(x, 0.0, scene.width);
    // The line is centred on the marker but kept whole at the edges: at x 0 it covers 0 to 2, not
    // -1 to 1. The outer limit of 0 wins in a view narrower than the line.
    const double lineLeft = std::max(std::min(m - markerLineWidth / 2, scene.width - markerLineWidth), 0.0);
    painter.fillRect(QRectF(lineLeft, 0, markerLineWidth, scene.height), colour);
    // The handle can sit beside its line. For a marker at x 0 the centre is 12, so the handle
    // spans 1 to 23. The mouse view measures from the same centre, so both must keep using
    // markerHandleCentre().
    const QPointF handleCentre(markerHandleCentre(x, scene.width), markerHandleHeight / 2);
    const QRectF handle(handleCentre.x() - markerHandleWidth / 2, 0, markerHandleWidth, markerHandleHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(handle, markerHandleRadius, markerHandleRadius);
    paintSymbol(painter, QStringLiteral("line.3.horizontal"), markerSymbolSize, handleCentre);
}

} // namespace

QColor peakColour() {
    return Theme::waveform();
}

void paintWell(QPainter& painter, double width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(wellShape(width), Theme::well());
    painter.fillRect(QRectF(0, waveformHeight / 2, width, 1), withAlpha(Qt::white, 0.06));
    painter.restore();
}

void paintFocusRing(QPainter& painter, double width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-point pen is centred on its outline, so an inset of 1 puts the ring's outer edge on
    // the well's edge; the radius shrinks by 1 to keep the corners concentric.
    painter.drawRoundedRect(QRectF(1, 1, width - 2, waveformHeight - 2), wellRadius - 1, wellRadius - 1);
    painter.restore();
}

// The order of the calls is the stacking order: grid lines lie under the peaks, bar numbers over
// them, and the markers come last so that chords and playhead don't cover their handles.
void paintMovingLayer(QPainter& painter, const MovingLayerScene& scene) {
    if (!(scene.duration > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(wellShape(scene.width), Qt::IntersectClip);
    const auto xOf = [&](double time) {
        return songX(time, scene.duration, scene.left, scene.zoom, scene.width);
    };
    const double playheadX = xOf(scene.shownTime);
    BeatGridDrawing::paintLines(painter, scene);
    // The peaks get a limited x, so a window wholly before the playhead is bright throughout,
    // while paintPlayhead() gets the raw one to tell that the line is out of view.
    paintPeaks(painter, scene, std::clamp(playheadX, 0.0, scene.width));
    BeatGridDrawing::paintBarNumbers(painter, scene);
    paintLoopRegion(painter, scene, xOf(scene.loopStart), xOf(scene.loopEnd));
    paintPlayhead(painter, scene, playheadX);
    ChordLaneDrawing::paint(painter, scene);
    paintMarker(painter, scene, xOf(scene.loopStart), startMarkerColour);
    paintMarker(painter, scene, xOf(scene.loopEnd), endMarkerColour);
    painter.restore();
}

void paintScrubStrip(QPainter& painter, const QRectF& strip) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, 0.06));
    painter.drawRoundedRect(strip, 4, 4);
    painter.restore();
}

void paintScrubHandle(QPainter& painter, const QRectF& handle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Half the height as radius turns the rectangle into a capsule.
    const double radius = handle.height() / 2;
    painter.drawRoundedRect(handle, radius, radius);
    paintSymbol(painter, QStringLiteral("arrow.left.and.right"), scrubSymbolSize, handle.center());
    painter.restore();
}

} // namespace WaveformDrawing
