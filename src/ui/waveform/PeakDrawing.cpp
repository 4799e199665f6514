/*
 * Reduces an array of peaks to one bar height per column and joins the bars into a single closed
 * path. peakPath() runs the whole chain: it picks the array, takes the loudest value under each
 * column and traces the outline. Nothing is kept between calls, so the result depends only on the
 * arguments.
 */
#include "ui/waveform/PeakDrawing.h"

#include <algorithm>
#include <cmath>

namespace PeakDrawing {

namespace {

constexpr double maximumValuesPerColumn = 64;
constexpr double heightShare = 0.44;
constexpr double minimumHalfHeight = 0.5;

} // namespace

int columnCount(double width) {
    const double columns = std::ceil(width);
    // A zero, negative or NaN width fails the comparison and gives one column, so the divisions by
    // the column count stay valid.
    return columns >= 1 ? static_cast<int>(columns) : 1;
}

Source chooseSource(qsizetype detailedCount, qsizetype overviewCount, int columns, double span) {
    // Values per column: 100,000 detailed values at span 0.5 over 500 columns make 100, above the
    // limit, so the overview is read.
    const bool overviewNeeded = static_cast<double>(detailedCount) * span / columns > maximumValuesPerColumn;
    return overviewCount > 0 && overviewNeeded ? Source::overview : Source::detailed;
}

QVector<double> columnHalfHeights(const QVector<float>& peaks, const Window& window) {
    QVector<double> halfHeights;
    const qsizetype count = peaks.size();
    if (count == 0)
        return halfHeights;
    const int columns = columnCount(window.width);
    const double n = static_cast<double>(count);
    halfHeights.resize(columns);
    for (int i = 0; i < columns; ++i) {
        // The column's range of array positions: 1024 peaks, 64 columns, span 0.5 and left 0.25
        // give column 0 the range 256 to 264, that is values 256 to 263.
        const double from = (double(i) / columns * window.span + window.left) * n;
        const double to = std::ceil((double(i + 1) / columns * window.span + window.left) * n);
        // Written so that a non-finite bound falls back to the range's first value.
        double first = std::trunc(from);
        first = first >= 0 ? std::min(first, n - 1) : 0;
        // Keeps at least one value in the range, because the maximum of an empty range must not be
        // dereferenced. When zoomed in far, several neighbouring columns share the same value.
        double end = to >= first + 1 ? to : first + 1;
        end = std::min(end, n);
        const auto begin = peaks.cbegin();
        const float peak = *std::max_element(begin + qsizetype(first), begin + qsizetype(end));
        // On a canvas 100 points high, a peak of 0.5 gives 22 points and silence gives 0.5, which
        // keeps a thin line visible.
        halfHeights[i] =
            std::max(std::min(double(peak), 1.0) * window.height * heightShare, minimumHalfHeight);
    }
    return halfHeights;
}

QPainterPath outline(const QVector<double>& halfHeights, double height) {
    QPainterPath path;
    const qsizetype columns = halfHeights.size();
    if (columns == 0)
        return path;
    const double mid = height / 2;
    path.reserve(int(4 * columns + 2));
    path.moveTo(0, mid - halfHeights[0]);
    for (qsizetype i = 0; i < columns; ++i) {
        path.lineTo(double(i), mid - halfHeights[i]);
        path.lineTo(double(i + 1), mid - halfHeights[i]);
    }
    // Runs right to left so that the bottom edge continues from where the top edge ended and the
    // path encloses the bars.
    for (qsizetype i = columns - 1; i >= 0; --i) {
        path.lineTo(double(i + 1), mid + halfHeights[i]);
        path.lineTo(double(i), mid + halfHeights[i]);
    }
    path.closeSubpath();
    return path;
}

QPainterPath peakPath(const QVector<float>& detailed, const QVector<float>& overview, const Window& window) {
    const int columns = columnCount(window.width);
    const bool useOverview =
        chooseSource(detailed.size(), overview.size(), columns, window.span) == Source::overview;
    return outline(columnHalfHeights(useOverview ? overview : detailed, window), window.height);
}

} // namespace PeakDrawing
