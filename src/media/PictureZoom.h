#pragma once

#include <QRectF>

#include <optional>

// The picture-zoom rectangle: fractions of the whole picture, x and width from its left edge,
// y and height from its bottom edge. Absent means the whole picture is shown. A rectangle may
// reach past the picture's edges (a centred one wider than the picture, a small box widened
// near an edge).
namespace PictureZoom {

// The smallest width and height that zooming in produces.
inline constexpr double minZoomSize = 0.05;

// A rectangle this large in both directions shows the whole picture: it is stored as absent.
std::optional<QRectF> unlessWhole(const QRectF& zoom);

// The same size moved inside the picture; centred in a direction in which it is 1 or more.
QRectF clamped(const QRectF& zoom);

// Both sides are still clearly above the minimum size, so a step in would change the picture.
bool canZoomIn(const std::optional<QRectF>& zoom);

// The zoom that divides the visible size by `factor` about the middle of what is shown now,
// never below the minimum size.
std::optional<QRectF> zoomBy(const std::optional<QRectF>& zoom, double factor);

} // namespace PictureZoom
