/*
 * Checks the main window's title and that its minimum size of 980 × 700 still holds once it is
 * shown.
 */
#include "ui/LorvaneApp.h"

#include <gtest/gtest.h>

TEST(LorvaneApp, MainWindowIsTitledAndLargeEnough) {
    const auto window = LorvaneApp::createMainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lorvane"));
    EXPECT_GE(window->minimumWidth(), 980);
    EXPECT_GE(window->minimumHeight(), 700);
    window->show();
    EXPECT_GE(window->width(), 980);
    EXPECT_GE(window->height(), 700);
}
