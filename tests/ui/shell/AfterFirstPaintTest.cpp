#include "ui/shell/AfterFirstPaint.h"
#include "support/PaintCounter.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

TEST(AfterFirstPaint, TheWorkWaitsForTheFirstPaintAndRunsOnce) {
    // Its content paints all of it, as the main window's does: the window itself gets no paint.
    QWidget window;
    auto* content = new QWidget(&window);
    content->setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(200, 100);
    content->resize(window.size());
    PaintCounter counter(content);
    int runs = 0;
    int paintsBeforeRun = -1;
    AfterFirstPaint::run(window, window, [&] {
        ++runs;
        paintsBeforeRun = counter.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "the window has not been shown";

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
    EXPECT_GE(paintsBeforeRun, 1);

    // A work waiting for a later paint runs in the same turns as a second run of the first would.
    bool later = false;
    AfterFirstPaint::run(window, window, [&] { later = true; });
    content->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }));
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, NothingRunsWhenTheOwnerHasGone) {
    QWidget window;
    window.resize(200, 100);
    auto* owner = new QObject;
    bool ran = false;
    AfterFirstPaint::run(window, *owner, [&] { ran = true; });
    delete owner;
    bool other = false;
    AfterFirstPaint::run(window, window, [&] { other = true; });
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other; }));
    EXPECT_FALSE(ran);
}
