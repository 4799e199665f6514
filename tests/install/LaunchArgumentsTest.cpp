/*
 * Checks which song a command line asks for and what is printed to stderr about the rest. Each
 * test captures stderr around the call, because the note about ignored files goes there and not
 * into the result.
 */
#include "app/LaunchArguments.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(LaunchArguments, OpensTheFirstFileAsAnAbsolutePath) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString song;
    };
    // No file gives an empty string, an absolute path stays as it is and a relative one is joined
    // to the current folder. After "--" a leading dash no longer marks an option.
    for (const Case& c :
         {Case{{"lorvane"}, QString()}, Case{{"lorvane", "/music/Blue Bossa.mp4"}, "/music/Blue Bossa.mp4"},
          Case{{"lorvane", "takes/solo.wav"}, here + "/takes/solo.wav"},
          Case{{"lorvane", "--", "-odd name.mp3"}, here + "/-odd name.mp3"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(LaunchArguments::songToOpen(c.arguments), c.song) << c.arguments.join(' ');
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(LaunchArguments, IgnoresEveryFurtherFileWithANote) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LaunchArguments::songToOpen({"lorvane", "/music/a.mp4", "/music/b.mp4", "c.mp3"}),
              QStringLiteral("/music/a.mp4"));
    // Each ignored file gets its own line, in order and as it was typed: c.mp3 is not made
    // absolute.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lorvane: ignoring “/music/b.mp4”: Lorvane opens one file at a time.\n"
              "lorvane: ignoring “c.mp3”: Lorvane opens one file at a time.\n");
}
