/*
 * Feeds argument lists to LaunchArguments::read and checks the song path, the exit code and the
 * printed text. An ordinary start gives at most a song and prints nothing on stderr, further files
 * add notes there, and help, version and unknown options give an exit code and no song. gtest
 * allows one capture per stream at a time, so each capture is closed before the next one begins.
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
    // After "--" nothing counts as an option, so "-odd name.mp3" is a file despite its dash and
    // resolves against the current folder.
    for (const Case& c :
         {Case{{"lorvane"}, QString()}, Case{{"lorvane", "/music/Blue Bossa.mp4"}, "/music/Blue Bossa.mp4"},
          Case{{"lorvane", "takes/solo.wav"}, here + "/takes/solo.wav"},
          Case{{"lorvane", "--", "-odd name.mp3"}, here + "/-odd name.mp3"}}) {
        testing::internal::CaptureStderr();
        const LaunchArguments::Launch launch = LaunchArguments::read(c.arguments);
        EXPECT_EQ(launch.song, c.song) << c.arguments.join(' ');
        EXPECT_FALSE(launch.exitCode) << c.arguments.join(' ');
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(LaunchArguments, IgnoresEveryFurtherFileWithANote) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LaunchArguments::read({"lorvane", "/music/a.mp4", "/music/b.mp4", "c.mp3"}).song,
              QStringLiteral("/music/a.mp4"));
    // The notes follow the order of the arguments and quote each name as typed: c.mp3 is not made
    // absolute here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lorvane: ignoring “/music/b.mp4”: Lorvane opens one file at a time.\n"
              "lorvane: ignoring “c.mp3”: Lorvane opens one file at a time.\n");
}

// The answers without a window come back to main rather than ending the program from inside the
// parser, so that main winds down what it started before the process ends.
TEST(LaunchArguments, AnswersHelpVersionAndErrorsWithAnExitCode) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* out;
        const char* err;
    };
    for (const Case& c : {Case{{"lorvane", "--help"}, 0, "[FILE]", ""}, Case{{"lorvane", "-h"}, 0, "--version", ""},
                          Case{{"lorvane", "--help-all"}, 1, "", "lorvane: Unknown option 'help-all'."}, Case{{"lorvane", "--version"}, 0, " ", ""},
                          Case{{"lorvane", "--frobnicate", "a.mp4"}, 1, "", "lorvane: Unknown option 'frobnicate'."}}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const LaunchArguments::Launch launch = LaunchArguments::read(c.arguments);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(launch.exitCode, c.exitCode) << c.arguments.join(' ');
        // An unknown option wins over a file beside it: a.mp4 is named but not returned.
        EXPECT_EQ(launch.song, QString()) << c.arguments.join(' ');
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        // Searching for an empty text succeeds in any output, so silence on stdout needs this
        // exact comparison.
        if (!*c.out) {
            EXPECT_EQ(out, "");
        }
    }
}
