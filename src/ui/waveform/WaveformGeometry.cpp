/*
 * Converts song times to x positions and fits what is drawn there into the view. songX() gives an
 * unlimited x, which the other functions test or limit themselves, so callers pass it on
 * unclamped.
 */
#include "ui/waveform/WaveformGeometry.h"

#include <algorithm>

namespace WaveformGeometry {

namespace {

constexpr double edgeTolerance = 0.00001;
constexpr double markerHandleHalfWidth = 12;
constexpr double scrubHandleWidth = 26;
constexpr double scrubHandleHeight = 14;
constexpr double scrubHandleTopFromBottom = 17;

// Limited to the view; min and max in this order also settle a view narrower than nothing.
double intoView(double x, double width) {
    return std::min(std::max(x, 0.0), width);
}

} // namespace

// The duration must not be 0. For example, second 30 of 120 with left 0.125, zoom 4 and width 800
// gives (0.25 - 0.125) * 4 * 800 = 400.
double songX(double time, double duration, double left, double zoom, double width) {
    return (time / duration - left) * zoom * width;
}

bool isInView(double x, double width) {
    return x >= -edgeTolerance && x <= width + edgeTolerance;
}

double markerHandleCentre(double x, double width) {
    // The right limit is applied last and wins in a view narrower than 24: a width of 20 gives 8.
    return std::min(std::max(intoView(x, width), markerHandleHalfWidth), width - markerHandleHalfWidth);
}

QRectF loopRegion(double startX, double endX, double width, double height) {
    const double left = intoView(startX, width);
    const double right = intoView(endX, width);
    // Markers beyond the same edge are limited to the same x and so give an empty region.
    if (!(left < right))
        return {};
    return {left, 0, right - left, height};
}

QRectF scrubHandleRect(double x, double width, double height) {
    const double handleWidth = std::min(width, scrubHandleWidth);
    // At x 600 in a view 600 wide, the handle's left is 574, keeping it whole.
    const double left = std::min(width - handleWidth, std::max(intoView(x, width) - handleWidth / 2, 0.0));
    return {left, height - scrubHandleTopFromBottom, handleWidth, scrubHandleHeight};
}

} // namespace WaveformGeometry
