#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where the picture lies in the video view and how pointer gestures over it become picture-zoom
// rectangles. View coordinates here have their origin at the view's bottom left with y growing
// upward, the same orientation as the zoom rectangle's fractions.
namespace PictureLayout {

// A drawn box narrower or lower than this, in points, zooms nothing.
inline constexpr double minBoxSize = 12;

// Where the whole picture lies in a view of `size` for `aspect` (width ÷ height) and `zoom`:
// fitted whole without zoom, otherwise scaled so that the zoomed part fits the view and moved so
// that the picture covers the view in every direction in which it is larger than the view.
QRectF pictureFrame(QSizeF size, double aspect, const std::optional<QRectF>& zoom);

// The view's bounds in fractions of the picture lying at `picture`. Without zoom this can reach
// past the picture (the bars beside or above it).
QRectF visibleRect(QSizeF size, const QRectF& picture);

// A view point in fractions of the picture lying at `picture`.
QPointF pictureFraction(QPointF point, const QRectF& picture);

// The part of the picture to show after the pointer moved by `pointerMove` points: the picture
// follows the pointer.
QRectF panned(QSizeF size, const QRectF& picture, QPointF pointerMove);

// The part of the picture to show after a pinch of `magnification` (one event at most halves or
// doubles the visible size), keeping the picture point under `pointer` in place.
QRectF pinched(QSizeF size, const QRectF& picture, QPointF pointer, double magnification);

// The box between two corners, cut to the view's bounds.
QRectF box(QSizeF size, QPointF corner, QPointF oppositeCorner);

// The zoom a box drawn over the view asks for, in whole-picture fractions; each side widened
// about its middle to at least the minimum zoom size. Nothing when the box is smaller than
// `minBoxSize` or misses the picture.
std::optional<QRectF> boxZoom(const QRectF& box, const QRectF& picture);

} // namespace PictureLayout
