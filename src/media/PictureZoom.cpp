/*
 * Computes zoom rectangles in fractions of the picture: a step resizes about the middle, is moved
 * back inside the picture, and becomes absent once it covers practically everything.
 */
#include "media/PictureZoom.h"

#include <algorithm>

namespace PictureZoom {

namespace {

constexpr double kWholeSize = 0.999;
// A step of 1.5 from just above this size still ends at the minimum, not below it.
constexpr double kZoomInLimit = 0.0505;

// Works on one axis: size 0.5 at origin 0.7 moves to 0.5, while size 1.2 gets origin -0.1 and
// reaches equally far past both edges.
double clampedOrigin(double origin, double size) {
    if (size >= 1)
        return 0.5 - size / 2;
    return std::min(std::max(origin, 0.0), 1 - size);
}

} // namespace

std::optional<QRectF> unlessWhole(const QRectF& zoom) {
    if (zoom.width() >= kWholeSize && zoom.height() >= kWholeSize)
        return std::nullopt;
    return zoom;
}

QRectF clamped(const QRectF& zoom) {
    return {clampedOrigin(zoom.x(), zoom.width()), clampedOrigin(zoom.y(), zoom.height()), zoom.width(),
            zoom.height()};
}

bool canZoomIn(const std::optional<QRectF>& zoom) {
    return !zoom || (zoom->width() > kZoomInLimit && zoom->height() > kZoomInLimit);
}

std::optional<QRectF> zoomBy(const std::optional<QRectF>& zoom, double factor) {
    const QRectF current = zoom.value_or(QRectF(0, 0, 1, 1));
    // Each side meets the minimum separately: 0.4 by 0.06 divided by 2 becomes 0.2 by 0.05.
    const double width = std::max(current.width() / factor, minZoomSize);
    const double height = std::max(current.height() / factor, minZoomSize);
    const QPointF middle = current.center();
    return unlessWhole(clamped(QRectF(middle.x() - width / 2, middle.y() - height / 2, width, height)));
}

} // namespace PictureZoom
