/*
 * Computes where the whole picture lies in a view, then turns gestures over it back into zoom
 * rectangles in picture fractions. Nothing is stored: pictureFrame() comes first, and its result
 * is the `picture` the gesture functions measure against. pictureFraction(), panned(), pinched()
 * and boxZoom() divide by the picture's sides, so both must be above zero. What panned() and
 * pinched() return can reach outside 0 to 1, and limiting it is left to the caller.
 */
#include "ui/video/PictureLayout.h"

#include "media/PictureZoom.h"

#include <algorithm>

namespace PictureLayout {

namespace {

// Where a picture of `length` lies along a view of `viewLength` when the zoom's middle is at
// `zoomMiddle`: covering the view when it is longer, centred otherwise.
double pictureOrigin(double viewLength, double length, double zoomMiddle) {
    if (length < viewLength)
        return viewLength / 2 - length / 2;
    // With a view of 400, a picture of 800 and a middle of 0.9, the origin would be 200 - 720 =
    // -520, leaving a gap at the far end; the limits of -400 and 0 bring it to -400.
    const double origin = viewLength / 2 - zoomMiddle * length;
    return std::min(std::max(origin, viewLength - length), 0.0);
}

// Widens [start, start + length) about its middle to at least the minimum zoom size.
void widenToMinimum(double& start, double& length) {
    if (length >= PictureZoom::minZoomSize)
        return;
    // The middle stays put, so close to the picture's edge the start can drop below 0.
    start += length / 2 - PictureZoom::minZoomSize / 2;
    length = PictureZoom::minZoomSize;
}

} // namespace

QRectF pictureFrame(QSizeF size, double aspect, const std::optional<QRectF>& zoom) {
    const double width = size.width();
    const double height = size.height();
    if (width <= 0 || height <= 0 || aspect <= 0)
        return {QPointF(0, 0), size};

    double fittedWidth = width;
    double fittedHeight = width / aspect;
    // An 800 × 400 view at 16:9 would need a height of 450, so the height becomes 400 and the
    // width about 711.
    if (fittedHeight > height) {
        fittedWidth = height * aspect;
        fittedHeight = height;
    }
    if (!zoom || zoom->width() <= 0 || zoom->height() <= 0)
        return {width / 2 - fittedWidth / 2, height / 2 - fittedHeight / 2, fittedWidth, fittedHeight};

    // The smaller ratio wins so that the zoomed part fits both ways. In a 160 × 90 view at 16:9, a
    // zoom of 0.5 × 0.25 gives min(4, 2) = 2, a 320 × 180 picture.
    const double scale =
        std::min(height / (zoom->height() * fittedHeight), width / (zoom->width() * fittedWidth));
    const double pictureWidth = fittedWidth * scale;
    const double pictureHeight = fittedHeight * scale;
    return {pictureOrigin(width, pictureWidth, zoom->center().x()),
            pictureOrigin(height, pictureHeight, zoom->center().y()), pictureWidth, pictureHeight};
}

QRectF visibleRect(QSizeF size, const QRectF& picture) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return {0, 0, 1, 1};
    return {-picture.x() / picture.width(), -picture.y() / picture.height(), size.width() / picture.width(),
            size.height() / picture.height()};
}

QPointF pictureFraction(QPointF point, const QRectF& picture) {
    return {(point.x() - picture.x()) / picture.width(), (point.y() - picture.y()) / picture.height()};
}

QRectF panned(QSizeF size, const QRectF& picture, QPointF pointerMove) {
    const QRectF visible = visibleRect(size, picture);
    // The minus sign makes the picture follow the pointer: moving 32 points right over a 320-point
    // picture shows a part starting 0.1 further left.
    return visible.translated(-pointerMove.x() / picture.width(), -pointerMove.y() / picture.height());
}

QRectF pinched(QSizeF size, const QRectF& picture, QPointF pointer, double magnification) {
    const QPointF under = pictureFraction(pointer, picture);
    const QRectF visible = visibleRect(size, picture);
    // A magnification of 1 halves the visible part; -0.9 is held at 0.5 and doubles it.
    const double factor = 1 / std::clamp(1 + magnification, 0.5, 2.0);
    const double width = std::max(visible.width() * factor, PictureZoom::minZoomSize);
    const double height = std::max(visible.height() * factor, PictureZoom::minZoomSize);
    // The ratio uses the width after the minimum was applied, so the point under the pointer stays
    // in place even when the zoom stops there.
    return {under.x() - width / visible.width() * (under.x() - visible.x()),
            under.y() - height / visible.height() * (under.y() - visible.y()), width, height};
}

QRectF box(QSizeF size, QPointF corner, QPointF oppositeCorner) {
    return QRectF(corner, oppositeCorner).normalized().intersected(QRectF(QPointF(0, 0), size));
}

std::optional<QRectF> boxZoom(const QRectF& box, const QRectF& picture) {
    if (box.width() < minBoxSize || box.height() < minBoxSize)
        return std::nullopt;
    const QPointF corner = pictureFraction(QPointF(box.x(), box.y()), picture);
    const QRectF fractions(corner.x(), corner.y(), box.width() / picture.width(),
                           box.height() / picture.height());
    // A box may begin on the bars beside the picture; only its part on the picture counts.
    const QRectF onPicture = fractions.intersected(QRectF(0, 0, 1, 1));
    if (onPicture.width() <= 0 || onPicture.height() <= 0)
        return std::nullopt;
    double x = onPicture.x(), width = onPicture.width();
    double y = onPicture.y(), height = onPicture.height();
    widenToMinimum(x, width);
    widenToMinimum(y, height);
    return QRectF(x, y, width, height);
}

} // namespace PictureLayout
