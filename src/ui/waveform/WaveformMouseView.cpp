/*
 * Translates mouse, wheel and pinch events into calls on the surface's callbacks. A press picks
 * the drag target and records where things stood; drag() then works from those starting values on
 * moves and on a release that ends a drag, so rounding doesn't build up. A release without
 * movement is a click, which seeks for some targets. The gesture's state is kept apart from the
 * surface, because refresh() can replace the surface while a button is held.
 */
#include "ui/waveform/WaveformMouseView.h"

#include "ui/waveform/WaveformGeometry.h"

#include <QCursor>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace WaveformGeometry;

namespace {

// Movement below this is still a click.
constexpr double dragThreshold = 3;
// A marker handle is grabbed within this many points of its centre, in the top band.
constexpr double handleReach = 11;
constexpr double handleBand = 24;
// The scrub handle reacts a little beyond its drawn edge.
constexpr double scrubHandleSlack = 2;
// Scrolling: line deltas in points, and how fast a vertical delta zooms.
constexpr double lineZoomDelta = 10;
constexpr double linePanDelta = 12;
constexpr double zoomPerDelta = 0.01;
// One line of a wheel is 120 eighths of a degree.
constexpr double angleUnitsPerLine = 120;
constexpr double minimumPinchFactor = 0.5;
constexpr double maximumPinchFactor = 2;

} // namespace

WaveformMouseView::WaveformMouseView(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held, and the cursor could not follow
    // the regions.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void WaveformMouseView::refresh(const WaveformMouseSurface& surface) {
    // Crossing zoom 1 is what turns panning in the lower half on or off, so the cursor is updated
    // then even if the mouse rests. The new surface must be stored first, as updateCursor() reads
    // it.
    const bool wasZoomed = m_surface.zoom > 1;
    m_surface = surface;
    if (wasZoomed != (m_surface.zoom > 1))
        updateCursor();
}

// At zoom 4 with left 0.5, x 400 in a view 800 wide gives 0.5 / 4 + 0.5 = 0.625. An x outside the
// view counts as its nearer edge.
double WaveformMouseView::fraction(double x) const {
    const double w = width();
    const double v = std::clamp(w >= 1 ? x / w : x, 0.0, 1.0);
    return std::clamp(v / std::max(m_surface.zoom, 1.0) + m_surface.left(), 0.0, 1.0);
}

Qt::CursorShape WaveformMouseView::cursorShapeAt(QPointF position) const {
    const double waveformBottom = std::max(height() - scrubStripHeight, 0.0);
    const bool onWaveform = position.y() >= 0 && position.y() < waveformBottom;
    if (!onWaveform)
        return Qt::ArrowCursor;
    if (m_surface.zoom > 1 && position.y() >= waveformBottom / 2)
        return Qt::OpenHandCursor;
    return Qt::CrossCursor;
}

double WaveformMouseView::playheadX(double time) const {
    return songX(time, m_surface.duration, m_surface.left(), m_surface.zoom, width());
}

// Measures from the press position, so m_downX must be set before. A marker out of view is
// infinitely far, which keeps its handle from being grabbed at the edge.
double WaveformMouseView::handleDistance(double markerTime) const {
    const double x = playheadX(markerTime);
    if (!hasSong() || !isInView(x, width()))
        return std::numeric_limits<double>::infinity();
    return std::abs(m_downX - markerHandleCentre(x, width()));
}

// The order of the tests is their priority. Shift at the press draws a passage even on a marker
// handle, so an unsnapped marker drag needs Shift pressed after the grab. When not zoomed, Alt and
// the middle button fall through to the other targets.
WaveformMouseView::DragTarget
WaveformMouseView::waveformTarget(QPointF position, Qt::KeyboardModifiers modifiers, bool panButton) const {
    const bool zoomed = m_surface.zoom > 1;
    if (zoomed && (panButton || modifiers.testFlag(Qt::AltModifier)))
        return DragTarget::pan;
    if (modifiers.testFlag(Qt::ShiftModifier))
        return DragTarget::marquee;
    const double toStart = handleDistance(m_surface.start);
    const double toEnd = handleDistance(m_surface.end);
    // Handles equally far away resolve to the start marker.
    if (position.y() <= handleBand && std::min(toStart, toEnd) <= handleReach)
        return toEnd >= toStart ? DragTarget::start : DragTarget::end;
    const double waveformBottom = height() - scrubStripHeight;
    if (zoomed && position.y() > waveformBottom / 2 && position.y() < waveformBottom)
        return DragTarget::panOrSeek;
    return DragTarget::marquee;
}

// Past an edge the offset is dropped, so the handle can reach the window's end wherever it was
// grabbed. With an offset of 5, a pointer at -1 yields the left edge, not 4.
double WaveformMouseView::gripped(double x) const {
    return x > 0 && x < width() ? x + m_gripOffset : x;
}

bool WaveformMouseView::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() != Qt::ZoomNativeGesture)
        return QWidget::event(event);
    // The gesture reports a change relative to the current size: 0.1 becomes the factor 1.1. One
    // event can at most halve or double the zoom.
    if (m_surface.duration > 0)
        m_surface.onZoom(std::clamp(gesture->value() + 1, minimumPinchFactor, maximumPinchFactor));
    return true;
}

void WaveformMouseView::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    // Another button during a gesture changes nothing; a gesture whose release never came (the
    // grab was taken away) is simply replaced.
    if (m_button != Qt::NoButton && button != m_button && event->buttons().testFlag(m_button))
        return;
    if ((button != Qt::LeftButton && button != Qt::MiddleButton) || !hasSong()) {
        event->ignore();
        return;
    }
    const QPointF position = event->position();
    const double duration = m_surface.duration;
    m_button = button;
    m_downX = position.x();
    m_dragged = false;
    // Kept as a time, not an x, so the passage's fixed end stays on its spot in the song if the
    // view scrolls during the drag.
    m_anchorTime = fraction(position.x()) * duration;

    if (position.y() >= height() - scrubStripHeight) {
        const double time = m_surface.playhead();
        const double x = playheadX(time);
        const QRectF reach =
            scrubHandleRect(x, width(), height())
                .adjusted(-scrubHandleSlack, -scrubHandleSlack, scrubHandleSlack, scrubHandleSlack);
        if (!isInView(x, width()) || !reach.contains(position)) {
            // The press beside the handle still holds m_button, so the moves that follow do
            // nothing until the release.
            m_target = DragTarget::none;
            return;
        }
        m_target = DragTarget::seek;
        m_gripOffset = x - position.x();
        // Previews the current time itself, so grabbing the handle off-centre doesn't make it
        // jump.
        m_surface.previewSeek(time / duration);
        return;
    }

    m_target = waveformTarget(position, event->modifiers(), button == Qt::MiddleButton);
    m_initialTime = m_target == DragTarget::start ? m_surface.start : m_surface.end;
    const double zoom = m_surface.zoom;
    // Converts the left edge to a scroll from 0 to 1 over the movable range: at zoom 4, left 0.375
    // of a possible 0.75 is 0.5. At zoom 1 that range is 0 and can't be divided by.
    m_initialScroll = zoom > 1 ? m_surface.left() / (1 - 1 / zoom) : 0;
}

void WaveformMouseView::mouseMoveEvent(QMouseEvent* event) {
    if (m_button == Qt::NoButton) {
        setCursor(cursorShapeAt(event->position()));
        return;
    }
    if (hasSong())
        drag(event->position().x(), event->modifiers());
}

// Once the threshold is passed m_dragged stays set, so returning to the starting point doesn't
// turn the gesture back into a click.
void WaveformMouseView::drag(double x, Qt::KeyboardModifiers modifiers) {
    if (std::abs(x - m_downX) >= dragThreshold)
        m_dragged = true;
    const double duration = m_surface.duration;
    const double dx = (x - m_downX) / width();
    // The visible share of the song. At zoom 4, 80 points in a view 800 wide are dx 0.1, and 0.1 *
    // 0.25 = 0.025 of the song.
    const double span = 1 / std::max(m_surface.zoom, 1.0);
    const bool free = modifiers.testFlag(Qt::ShiftModifier);
    const auto placed = [&](double seconds) { return free ? seconds : m_surface.snap(seconds); };
    switch (m_target) {
    case DragTarget::none:
        break;
    case DragTarget::seek:
        m_surface.previewSeek(fraction(gripped(x)));
        break;
    case DragTarget::start:
    case DragTarget::end: {
        // The marker moves by the distance dragged from where it was grabbed, not to the pointer.
        const double moved =
            placed(std::clamp(dx * span + m_initialTime / duration, 0.0, 1.0) * duration) / duration;
        (m_target == DragTarget::start ? m_surface.onStart : m_surface.onEnd)(moved);
        break;
    }
    case DragTarget::marquee:
        if (m_dragged) {
            const double time = placed(fraction(x) * duration);
            // Both ends follow the current Shift state, and sorting them lets a passage be drawn
            // leftwards.
            const double anchor = placed(m_anchorTime);
            m_surface.onMarquee(std::min(time, anchor), std::max(time, anchor));
        }
        break;
    case DragTarget::pan:
    // At zoom 4 a move of 0.1 view widths to the right lowers the scroll by 0.1 * 0.25 / 0.75,
    // about 0.033. A span of 1 leaves nothing to scroll and would divide by 0.
    case DragTarget::panOrSeek:
        // The content follows the pointer.
        if (span < 1 && m_dragged)
            m_surface.onPan(std::clamp(m_initialScroll - dx * span / (1 - span), 0.0, 1.0));
        break;
    }
}

void WaveformMouseView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != m_button)
        return;
    m_button = Qt::NoButton;
    const double x = event->position().x();
    if (hasSong()) {
        // Tested before the drag threshold, so a scrub handle released without moving still
        // commits its preview. A click on a marker handle matches none of the branches and does
        // nothing.
        if (m_target == DragTarget::seek)
            m_surface.commitSeek(fraction(gripped(x)));
        else if (m_dragged || std::abs(x - m_downX) >= dragThreshold)
            drag(x, event->modifiers());
        else if (m_target == DragTarget::marquee || m_target == DragTarget::panOrSeek)
            m_surface.commitSeek(fraction(x));
    }
    m_target = DragTarget::none;
    // The cursor isn't updated while a button is held, so it catches up here.
    setCursor(cursorShapeAt(event->position()));
}

void WaveformMouseView::wheelEvent(QWheelEvent* event) {
    // Pixel deltas are used as they are; without them the angle is turned into lines, 120 units
    // being one, and scaled further down.
    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta =
        precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / angleUnitsPerLine;
    if (m_surface.duration > 0 && event->modifiers().testFlag(Qt::ControlModifier)) {
        const double dy = delta.y() * (precise ? 1 : lineZoomDelta);
        // The exponential makes opposite steps cancel: one line up is exp(0.1), about 1.105, and
        // one line down is its inverse.
        if (dy != 0)
            m_surface.onZoom(std::exp(dy * zoomPerDelta));
        event->accept();
        return;
    }
    const double zoom = m_surface.zoom;
    if (zoom > 1 && hasSong() && std::abs(delta.x()) > std::abs(delta.y())) {
        const double dx = delta.x() * (precise ? 1 : linePanDelta);
        const double movable = 1 - 1 / zoom;
        // Works on the left edge in song fractions, then divides by the movable range, as onPan
        // expects a scroll from 0 to 1.
        const double left = std::clamp(m_surface.left() - dx / width() / zoom, 0.0, movable);
        m_surface.onPan(left / movable);
        event->accept();
        return;
    }
    // Mostly vertical scrolling is left to the parent widget.
    event->ignore();
}

// Runs without a mouse event, so the position comes from the global cursor.
void WaveformMouseView::updateCursor() {
    if (underMouse())
        setCursor(cursorShapeAt(mapFromGlobal(QCursor::pos())));
}
