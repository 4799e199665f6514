#pragma once

#include <QPainterPath>
#include <QVector>

// The song's peaks as one filled shape: one column per point of width whatever the zoom, so the
// cost of a frame is bounded by the view's width.
namespace PeakDrawing {

// Which of the model's two peak arrays a drawing reads.
enum class Source { detailed, overview };

// The part of the song a drawing covers, and the canvas it is drawn on.
struct Window {
    double width = 0;  // points
    double height = 0; // points
    double span = 1;   // visible fraction of the song, 1 ÷ zoom
    double left = 0;   // fraction of the song at the left edge
};

// The number of columns for a canvas `width` wide: one per point, at least one.
int columnCount(double width);

// The coarse overview takes over once a column would cover more than 64 detailed values, unless
// there is no overview.
Source chooseSource(qsizetype detailedCount, qsizetype overviewCount, int columns, double span);

// Half the height of each column's bar: the loudest peak (at most 1) that the column covers,
// scaled to 44 % of the canvas height, never below half a point. Empty when `peaks` is.
QVector<double> columnHalfHeights(const QVector<float>& peaks, const Window& window);

// The outline around the columns, mirrored about the canvas's middle: a step along the top from
// left to right, then back along the bottom. Empty for no columns.
QPainterPath outline(const QVector<double>& halfHeights, double height);

// The whole drawing for `window`: the source choice, the columns and their outline.
QPainterPath peakPath(const QVector<float>& detailed, const QVector<float>& overview, const Window& window);

} // namespace PeakDrawing
