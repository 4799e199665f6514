#include "ui/waveform/PeakDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PeakDrawing::Source;

std::vector<double> halfHeights(const QVector<float>& peaks, double width, double span = 1, double left = 0) {
    const QVector<double> heights = PeakDrawing::columnHalfHeights(peaks, {width, 100, span, left});
    return {heights.begin(), heights.end()};
}

TEST(PeakDrawing, OverviewTakesOverAboveSixtyFourValuesPerColumnUnlessItIsEmpty) {
    struct Case {
        qsizetype detailed, overview;
        int columns;
        double span;
        Source expected;
    };
    const Case cases[] = {
        {2'097'152, 65'536, 1200, 1, Source::overview},          // a whole song
        {2'097'152, 65'536, 1200, 1.0 / 32, Source::detailed},   // 54.6 values a column
        {2'097'152, 65'536, 1200, 1.0 / 1024, Source::detailed}, // the deepest zoom
        {76'800, 2'400, 1200, 1, Source::detailed},              // exactly 64 a column
        {76'801, 2'401, 1200, 1, Source::overview},
        {2'097'152, 0, 1200, 1, Source::detailed}, // no overview: detailed at every zoom
        {2'097'152, 65'536, 1, 1, Source::overview},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeakDrawing::chooseSource(c.detailed, c.overview, c.columns, c.span), c.expected)
            << c.detailed << " values, " << c.columns << " columns, span " << c.span;
}

TEST(PeakDrawing, OneColumnPerPointOfWidth) {
    EXPECT_EQ(PeakDrawing::columnCount(1200), 1200);
    EXPECT_EQ(PeakDrawing::columnCount(10.2), 11);
    EXPECT_EQ(PeakDrawing::columnCount(0), 1);
    EXPECT_EQ(halfHeights(QVector<float>(2'097'152, 0.5f), 300).size(), 300u);
}

TEST(PeakDrawing, ColumnsTakeTheLoudestPeakTheyCoverScaledToTheHeight) {
    // 44 % of a 100-point canvas for a full-scale peak, never less than half a point, and a
    // float source's peak above 1 drawn as full scale.
    EXPECT_EQ(halfHeights({0, 1, 0.5f, 1.5f}, 4), (std::vector<double>{0.5, 44, 22, 44}));
    EXPECT_EQ(halfHeights({0.1f, 0.5f, 0.25f, 0, 0, 0.75f, 0, 0}, 2), (std::vector<double>{22, 33}));
    // Columns whose bounds fall between values take every value they touch.
    EXPECT_EQ(halfHeights({0.25f, 0.5f, 0.75f}, 2), (std::vector<double>{22, 33}));
    // More columns than values: each column still reads one value.
    EXPECT_EQ(halfHeights({0.25f, 0.5f}, 4), (std::vector<double>{11, 11, 22, 22}));
}

TEST(PeakDrawing, ZoomedColumnsReadOnlyTheVisibleWindow) {
    const QVector<float> peaks{1, 1, 0.25f, 0.5f};
    EXPECT_EQ(halfHeights(peaks, 2, 0.5, 0.5), (std::vector<double>{11, 22}));
    // A window reaching past the end reads the last value.
    EXPECT_EQ(halfHeights(peaks, 1, 0.5, 0.9), (std::vector<double>{22}));
}

TEST(PeakDrawing, EmptyPeaksDrawNothing) {
    EXPECT_TRUE(halfHeights({}, 100).empty());
    EXPECT_TRUE(PeakDrawing::peakPath({}, {}, {100, 150, 1, 0}).isEmpty());
}

TEST(PeakDrawing, OutlineStepsAlongTheTopAndMirrorsAlongTheBottom) {
    const QPainterPath path = PeakDrawing::outline({10, 20}, 100);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 30, 2, 40));
    EXPECT_TRUE(path.contains(QPointF(0.5, 45)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 55)));
    EXPECT_FALSE(path.contains(QPointF(0.5, 35))); // above the first column's step
    EXPECT_FALSE(path.contains(QPointF(0.5, 65)));
    EXPECT_TRUE(path.contains(QPointF(1.5, 35)));
    EXPECT_TRUE(path.contains(QPointF(1.5, 65)));
}

TEST(PeakDrawing, PathDrawsFromTheChosenSource) {
    // The detailed peaks are quiet, the overview loud: the height tells which one was read.
    const QVector<float> detailed(100 * 65, 0.25f);
    const QVector<float> overview(100, 1.0f);
    EXPECT_DOUBLE_EQ(PeakDrawing::peakPath(detailed, overview, {100, 100, 1, 0}).boundingRect().height(), 88);
    EXPECT_DOUBLE_EQ(PeakDrawing::peakPath(detailed, overview, {100, 100, 0.5, 0}).boundingRect().height(),
                     22);
    EXPECT_DOUBLE_EQ(PeakDrawing::peakPath(detailed, {}, {100, 100, 1, 0}).boundingRect().height(), 22);
}

} // namespace
