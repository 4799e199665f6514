/*
 * Checks that the support and cache folders follow the XDG variables and fall back to the defaults
 * under the home folder. The second test changes this process's environment and must put it back,
 * since later tests read the same variables.
 */
#include "media/AppFolders.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

TEST(AppFolders, FollowTheXdgFolders) {
    EXPECT_EQ(AppFolders::support(), TestEnvironment::home() + "/XDG_DATA_HOME/Lorvane");
    EXPECT_EQ(AppFolders::audioCache(), TestEnvironment::home() + "/XDG_CACHE_HOME/Lorvane/Audio");
    EXPECT_FALSE(QDir(AppFolders::support()).exists()) << "asking creates nothing";
}

TEST(AppFolders, FallBackToTheHomeDefaults) {
    // qgetenv returns copies, so the values outlive the unsetenv and setenv below.
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    unsetenv("XDG_DATA_HOME");
    // One variable is missing and the other holds a relative path, which the XDG specification
    // tells programs to ignore; both must lead to the default.
    setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(AppFolders::support(), QDir::homePath() + "/.local/share/Lorvane");
    EXPECT_EQ(AppFolders::audioCache(), QDir::homePath() + "/.cache/Lorvane/Audio");
    setenv("XDG_DATA_HOME", data.constData(), 1);
    setenv("XDG_CACHE_HOME", cache.constData(), 1);
}
