/*
 * Checks the arithmetic of zooming into a picture, where a zoom is a rectangle in fractions of the
 * picture's width and height. An absent rectangle stands for the whole picture, so stepping out
 * far enough must give an absent value rather than a full-size rectangle. The tests cover stepping
 * in and out, the smallest size, and moving a rectangle back inside the picture.
 */
#include "media/PictureZoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void expectRect(const std::optional<QRectF>& actual, const QRectF& expected, double tolerance = 1e-4) {
    // A failed assertion leaves only this helper, before the empty optional is dereferenced; the
    // calling test carries on.
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x(), expected.x(), tolerance);
    EXPECT_NEAR(actual->y(), expected.y(), tolerance);
    EXPECT_NEAR(actual->width(), expected.width(), tolerance);
    EXPECT_NEAR(actual->height(), expected.height(), tolerance);
}

} // namespace

TEST(PictureZoom, StepsInFromTheWholePictureDownToTheMinimumSize) {
    std::optional<QRectF> zoom = PictureZoom::zoomBy(std::nullopt, 1.5);
    // Each side is 1 / 1.5 = 2/3, and the rest is split evenly, leaving a margin of 1/6.
    expectRect(zoom, QRectF(1.0 / 6, 1.0 / 6, 2.0 / 3, 2.0 / 3));

    // Each size is the one before divided by 1.5, but the last step would give about 0.039 and
    // stops at 0.05.
    const std::vector<double> sizes{0.6667, 0.4444, 0.2963, 0.1975, 0.1317, 0.0878, 0.0585, 0.05};
    zoom.reset();
    for (const double size : sizes) {
        ASSERT_TRUE(PictureZoom::canZoomIn(zoom)) << "before reaching " << size;
        zoom = PictureZoom::zoomBy(zoom, 1.5);
        ASSERT_TRUE(zoom.has_value());
        EXPECT_NEAR(zoom->width(), size, 1e-4);
        EXPECT_NEAR(zoom->height(), size, 1e-4);
        // Zooming in about the middle keeps the middle.
        EXPECT_NEAR(zoom->center().x(), 0.5, 1e-9);
    }
    EXPECT_FALSE(PictureZoom::canZoomIn(zoom));
    expectRect(PictureZoom::zoomBy(zoom, 1.5), *zoom, 1e-12);
}

TEST(PictureZoom, CanZoomInWhileBothSidesAreAboveTheLimit) {
    EXPECT_TRUE(PictureZoom::canZoomIn(std::nullopt));
    EXPECT_TRUE(PictureZoom::canZoomIn(QRectF(0, 0, 0.0506, 0.0506)));
    // One side at the limit is enough to stop zooming in, however long the other is.
    EXPECT_FALSE(PictureZoom::canZoomIn(QRectF(0, 0, 0.0505, 0.5)));
    EXPECT_FALSE(PictureZoom::canZoomIn(QRectF(0, 0, 0.5, 0.0505)));
}

TEST(PictureZoom, StepsOut) {
    // Both sides reach the whole picture: no zoom at all.
    EXPECT_FALSE(PictureZoom::zoomBy(QRectF(0.1, 0.1, 0.8, 0.8), 2.0 / 3).has_value());
    // Wider than the picture: centred across; within it: kept inside the picture.
    expectRect(PictureZoom::zoomBy(QRectF(0.2, 0.5, 0.8, 0.5), 2.0 / 3), QRectF(-0.1, 0.25, 1.2, 0.75));
    // A step out near an edge moves back inside the picture.
    expectRect(PictureZoom::zoomBy(QRectF(0.0, 0.0, 0.2, 0.2), 2.0 / 3), QRectF(0, 0, 0.3, 0.3));
}

TEST(PictureZoom, ClampsIntoThePictureOrCentres) {
    struct Case {
        QRectF in;
        QRectF out;
    };
    // A side that fits is shifted just far enough: 0.8 + 0.5 passes 1, so x becomes 0.5. A longer
    // side is centred: height 2 gives y = (1 - 2) / 2 = -0.5.
    for (const Case& c : {
             Case{{-0.1, 0.2, 0.5, 0.5}, {0, 0.2, 0.5, 0.5}},
             Case{{0.8, -0.3, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}},
             Case{{0.3, 0.7, 0.5, 0.5}, {0.3, 0.5, 0.5, 0.5}},
             Case{{0.4, 0.1, 1.0, 0.5}, {0, 0.1, 1.0, 0.5}},
             Case{{0.4, 0.3, 0.5, 2.0}, {0.4, -0.5, 0.5, 2.0}},
         }) {
        expectRect(PictureZoom::clamped(c.in), c.out, 1e-12);
    }
}

TEST(PictureZoom, NearlyWholeRectanglesBecomeAbsent) {
    EXPECT_FALSE(PictureZoom::unlessWhole(QRectF(0, 0, 0.999, 0.999)).has_value());
    EXPECT_FALSE(PictureZoom::unlessWhole(QRectF(-0.5, 0, 2, 1)).has_value());
    // One side below 0.999 is enough to keep the rectangle, even when the other exceeds the
    // picture.
    EXPECT_TRUE(PictureZoom::unlessWhole(QRectF(0, 0, 0.998, 1.5)).has_value());
    EXPECT_TRUE(PictureZoom::unlessWhole(QRectF(0, 0, 1.5, 0.5)).has_value());
}
