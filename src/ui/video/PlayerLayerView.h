#pragma once

#include "platform/VideoPlayer.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

// Shows a video player's picture for an aspect ratio and a picture zoom, and turns the mouse,
// precise scrolling and pinching over it into clicks and zoom decisions: a click plays or
// pauses, a drag draws a box to zoom into, and while zoomed a drag or a scroll moves the picture
// and a pinch zooms about the pointer. The view never changes the zoom's owner itself: it reports
// every decision through its callbacks, and its owner copies the zoom back in with setPicture().
//
// Geometry (pictureFrame(), visibleRect()) is in points with the origin at the bottom left and y
// growing upward, the orientation of the zoom rectangle.
class PlayerLayerView : public QWidget {
    Q_OBJECT
public:
    using ZoomHandler = std::function<void(const std::optional<QRectF>& zoom)>;

    explicit PlayerLayerView(QWidget* parent = nullptr);

    // The player whose current frame is painted; not owned. Frames are asked for at the size
    // the picture is shown.
    void setPlayer(VideoPlayer* player);
    VideoPlayer* player() const { return m_player; }

    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    void setOnZoom(ZoomHandler onZoom) { m_onZoom = std::move(onZoom); }

    // Lays the picture out again when the aspect ratio (width ÷ height) or the zoom differ from
    // the ones laid out.
    void setPicture(double aspect, const std::optional<QRectF>& zoom);
    double aspect() const { return m_aspect; }
    const std::optional<QRectF>& zoom() const { return m_zoom; }

    // Corners of this radius are left unpainted, for a view inside a rounded panel.
    void setCornerRadius(double radius);

    // Where the whole picture lies, and the view's bounds in fractions of the picture.
    QRectF pictureFrame() const { return m_pictureFrame; }
    QRectF visibleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layOut();
    void requestFrameSize();
    void updateCursor();
    // Moves the zoom after a gesture: stored and laid out at once, then reported.
    void decideZoom(const QRectF& candidate);
    void pinch(QPointF position, double magnification);
    void resetPress();
    // From the widget's y-down coordinates to the bottom-left origin, and rectangles back.
    QPointF fromWidget(QPointF point) const;
    QRectF toWidget(const QRectF& rect) const;
    QSizeF viewSize() const { return QSizeF(size()); }

    QPointer<VideoPlayer> m_player;
    std::function<void()> m_onClick;
    ZoomHandler m_onZoom;
    double m_aspect = 16.0 / 9.0;
    std::optional<QRectF> m_zoom;
    double m_cornerRadius = 0;
    QRectF m_pictureFrame;

    std::optional<QPointF> m_downPoint;
    bool m_dragging = false;
    bool m_panning = false;
    QPointF m_lastPoint;
    std::optional<QRectF> m_marquee;
};
