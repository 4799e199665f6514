#include "ui/video/PlayerLayerView.h"

#include "media/PictureZoom.h"
#include "media/SyncProbe.h"
#include "ui/video/PictureLayout.h"

#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWheelEvent>

#include <cmath>

namespace {

// Movement up to this many points between press and release is a click.
constexpr double kClickSlop = 4;

constexpr double kMarqueeLineWidth = 1.5;
constexpr double kMarqueeDash = 6;
constexpr double kMarqueeGap = 4;
constexpr double kMarqueeFillOpacity = 0.12;

// The frame fitted whole inside `area`, keeping its own proportions.
QRectF fittedInside(const QRectF& area, QSizeF frame) {
    const QSizeF fitted = frame.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2, fitted.width(),
            fitted.height()};
}

// The frame was made for this size (the view asks for the size it shows, rounded up to whole
// pixels): scaling it by a fraction of a pixel would only blur it and cost a smooth rescale per
// paint.
bool isShownSize(QSize frame, QSizeF shown) {
    return std::abs(frame.width() - shown.width()) < 1 && std::abs(frame.height() - shown.height()) < 1;
}

// Paints the frame unscaled, centred on `centre` and aligned to device pixels.
void paintPixelForPixel(QPainter& painter, QImage image, QPointF centre) {
    const double ratio = painter.device()->devicePixelRatioF();
    image.setDevicePixelRatio(ratio);
    const QPointF corner(std::round(centre.x() * ratio - image.width() / 2.0) / ratio,
                         std::round(centre.y() * ratio - image.height() / 2.0) / ratio);
    painter.drawImage(corner, image);
}

// Paints the frame scaled to `target`, only the part inside `view`: a zoomed picture can be many
// times its size.
void paintScaled(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& view) {
    const QRectF shown = target.intersected(view);
    if (shown.isEmpty())
        return;
    const double scaleX = image.width() / target.width();
    const double scaleY = image.height() / target.height();
    const QRectF source((shown.x() - target.x()) * scaleX, (shown.y() - target.y()) * scaleY,
                        shown.width() * scaleX, shown.height() * scaleY);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, image, source);
}

void paintMarquee(QPainter& painter, const QRectF& box) {
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen's dash pattern counts in line widths.
    QPen pen(Qt::white, kMarqueeLineWidth);
    pen.setDashPattern({kMarqueeDash / kMarqueeLineWidth, kMarqueeGap / kMarqueeLineWidth});
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, kMarqueeFillOpacity));
    painter.drawRect(box);
}

} // namespace

PlayerLayerView::PlayerLayerView(QWidget* parent) : QWidget(parent) {
    updateCursor();
}

void PlayerLayerView::setPlayer(VideoPlayer* player) {
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player) {
        connect(m_player, &VideoPlayer::frameChanged, this, qOverload<>(&QWidget::update));
        requestFrameSize();
    }
    update();
}

void PlayerLayerView::setPicture(double aspect, const std::optional<QRectF>& zoom) {
    if (aspect == m_aspect && zoom == m_zoom)
        return;
    const bool zoomedBefore = m_zoom.has_value();
    m_aspect = aspect;
    m_zoom = zoom;
    layOut();
    if (zoomedBefore != m_zoom.has_value())
        updateCursor();
}

void PlayerLayerView::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    update();
}

QRectF PlayerLayerView::visibleRect() const {
    return PictureLayout::visibleRect(viewSize(), m_pictureFrame);
}

void PlayerLayerView::layOut() {
    m_pictureFrame = PictureLayout::pictureFrame(viewSize(), m_aspect, m_zoom);
    requestFrameSize();
    update();
}

void PlayerLayerView::requestFrameSize() {
    if (!m_player)
        return;
    // An empty size would ask for the picture's full size: keep the last one until laid out.
    const QSize shown(static_cast<int>(std::ceil(m_pictureFrame.width() * devicePixelRatioF())),
                      static_cast<int>(std::ceil(m_pictureFrame.height() * devicePixelRatioF())));
    if (!shown.isEmpty())
        m_player->setFrameSize(shown);
}

void PlayerLayerView::updateCursor() {
    if (m_downPoint && m_panning)
        setCursor(Qt::ClosedHandCursor);
    else
        setCursor(m_zoom ? Qt::OpenHandCursor : Qt::CrossCursor);
}

QPointF PlayerLayerView::fromWidget(QPointF point) const {
    return {point.x(), height() - point.y()};
}

QRectF PlayerLayerView::toWidget(const QRectF& rect) const {
    return {rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height()};
}

void PlayerLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_cornerRadius > 0) {
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(panel, Qt::black);
        painter.setClipPath(panel);
    } else {
        painter.fillRect(rect(), Qt::black);
    }

    const VideoFrame frame = m_player ? m_player->currentFrame() : VideoFrame{};
    if (!frame.isNull()) {
        // What the timing test compares with the sound: the picture actually painted.
        SyncProbe::picture(SyncProbe::now(), frame.time);
        const QImage image(frame.pixels.get(), frame.width, frame.height, frame.bytesPerLine,
                           QImage::Format_RGB32);
        const QRectF target = fittedInside(toWidget(m_pictureFrame), QSizeF(image.size()));
        if (isShownSize(image.size(), target.size() * devicePixelRatioF()))
            paintPixelForPixel(painter, image, target.center());
        else
            paintScaled(painter, image, target, QRectF(rect()));
    }

    if (m_marquee)
        paintMarquee(painter, toWidget(*m_marquee));
}

void PlayerLayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void PlayerLayerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = fromWidget(event->position());
    m_downPoint = point;
    m_lastPoint = point;
    m_dragging = false;
    // Zoomed in, a drag moves the picture; Shift draws a new box instead.
    m_panning = m_zoom && !(event->modifiers() & Qt::ShiftModifier);
    updateCursor();
}

void PlayerLayerView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_downPoint)
        return;
    const QPointF point = fromWidget(event->position());
    if (QLineF(*m_downPoint, point).length() > kClickSlop)
        m_dragging = true;
    if (!m_dragging)
        return;

    if (m_panning) {
        if (m_pictureFrame.width() <= 0 || m_pictureFrame.height() <= 0)
            return;
        const QPointF move = point - m_lastPoint;
        m_lastPoint = point;
        decideZoom(PictureLayout::panned(viewSize(), m_pictureFrame, move));
        return;
    }
    m_marquee = PictureLayout::box(viewSize(), *m_downPoint, point);
    update();
}

void PlayerLayerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const std::optional<QPointF> downPoint = m_downPoint;
    const bool dragging = m_dragging;
    const bool panning = m_panning;
    resetPress();
    if (!downPoint)
        return;
    // Whatever the zoom and the modifier keys, a press that hardly moved is a click.
    if (!dragging) {
        if (m_onClick)
            m_onClick();
        return;
    }
    // A pan has moved the picture already, step by step.
    if (panning)
        return;
    const QRectF box = PictureLayout::box(viewSize(), *downPoint, fromWidget(event->position()));
    const std::optional<QRectF> zoom = PictureLayout::boxZoom(box, m_pictureFrame);
    // The view's own zoom changes when the owner copies the new one back in.
    if (zoom && m_onZoom)
        m_onZoom(PictureZoom::unlessWhole(*zoom));
}

void PlayerLayerView::resetPress() {
    m_downPoint.reset();
    m_dragging = false;
    m_panning = false;
    if (m_marquee) {
        m_marquee.reset();
        update();
    }
    updateCursor();
}

void PlayerLayerView::wheelEvent(QWheelEvent* event) {
    // A classic mouse wheel, or any scroll of the whole picture, belongs to whatever lies around.
    if (!m_zoom || event->pixelDelta().isNull()) {
        event->ignore();
        return;
    }
    if (m_pictureFrame.width() <= 0 || m_pictureFrame.height() <= 0)
        return;
    // Scrolling up or right shows what lies above or to the left, as the fingers push the picture.
    const QPointF delta = event->pixelDelta();
    decideZoom(PictureLayout::panned(viewSize(), m_pictureFrame, QPointF(delta.x(), -delta.y())));
}

bool PlayerLayerView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            pinch(fromWidget(gesture->position()), gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

void PlayerLayerView::pinch(QPointF position, double magnification) {
    if (m_pictureFrame.width() <= 0 || m_pictureFrame.height() <= 0)
        return;
    decideZoom(PictureLayout::pinched(viewSize(), m_pictureFrame, position, magnification));
}

void PlayerLayerView::decideZoom(const QRectF& candidate) {
    const bool zoomedBefore = m_zoom.has_value();
    m_zoom = PictureZoom::unlessWhole(PictureZoom::clamped(candidate));
    layOut();
    if (zoomedBefore != m_zoom.has_value())
        updateCursor();
    if (m_onZoom)
        m_onZoom(m_zoom);
}
