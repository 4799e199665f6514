/*
 * Installs the build tree into a temporary prefix and checks the result from outside, through its
 * files and by running its programs. The suite setup installs once and records success; each test
 * stops at once if that failed, and builds its paths from the shared prefix. Programs run through
 * runProgram in an environment without LORVANE_RESOURCES, except in the quitting test, which sets
 * that variable to its own folder and drives a QProcess directly so that it can signal the program
 * while it runs.
 */
#include "ProgramRun.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// `cmake --install` of this build tree into a temporary prefix, once for all tests here.
class InstalledLorvane : public testing::Test {
protected:
    // ASSERT macros here would not keep the tests from running, so the outcome goes into
    // s_installed and SetUp turns it into a failure of each test.
    static void SetUpTestSuite() {
        s_prefix = TestEnvironment::home() + QStringLiteral("/prefix");
        const ProgramRun install = runProgram(QStringLiteral(LORVANE_CMAKE),
                                              {QStringLiteral("--install"), QStringLiteral(LORVANE_BUILD_DIR),
                                               QStringLiteral("--prefix"), s_prefix});
        s_installed = install.exitCode == 0;
        EXPECT_TRUE(s_installed) << install.out << install.err;
    }

    void SetUp() override { ASSERT_TRUE(s_installed); }

    static QString installed(const QString& path) { return s_prefix + QLatin1Char('/') + path; }

private:
    static inline QString s_prefix;
    static inline bool s_installed = false;
};

} // namespace

TEST_F(InstalledLorvane, LaysOutProgramsResourceFolderAndDesktopFiles) {
    for (const char* program : {"bin/lorvane", "bin/lorvane-cli", "share/lorvane/Tools/update-ytdlp.sh"}) {
        // QFileInfo follows links for isFile and isExecutable, so a missing file or one without
        // its execute bit fails here.
        const QFileInfo file(installed(program));
        EXPECT_TRUE(file.isFile() && file.isExecutable()) << program;
    }
    // Plugins the program loads from its private library folder.
    for (const QString& plugin : QDir(LORVANE_BUILD_DIR "/bin").entryList({"*.so"}, QDir::Files))
        EXPECT_TRUE(QFileInfo(installed("lib/lorvane/" + plugin)).isFile()) << plugin;
    // The links name the Debian packages' programs, not whatever this machine's PATH found.
    for (const char* program : {"ffmpeg", "ffprobe", "yt-dlp"}) {
        // isSymLink looks at the link itself and holds even when its target does not exist, so
        // this passes on a machine without yt-dlp.
        const QFileInfo link(installed(QStringLiteral("share/lorvane/Tools/") + program));
        EXPECT_TRUE(link.isSymLink()) << program;
        EXPECT_EQ(link.symLinkTarget(), QStringLiteral("/usr/bin/") + program);
    }
    for (const QString& file : {QStringLiteral("share/applications/" LORVANE_APP_ID ".desktop"),
                                QStringLiteral("share/metainfo/" LORVANE_APP_ID ".metainfo.xml"),
                                QStringLiteral("share/icons/hicolor/scalable/apps/" LORVANE_APP_ID ".svg")})
        EXPECT_TRUE(QFileInfo(installed(file)).isFile()) << file;

    // QImageReader takes the size from the image without decoding it into pixels; a missing or
    // unreadable file gives an invalid size and fails the comparison too.
    EXPECT_EQ(QImageReader(installed("share/lorvane/Quenmoor-Logo.png")).size(), QSize(520, 140));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // arg() fills both places of %1, so size 16 becomes 16x16.
        const QString icon =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/" LORVANE_APP_ID ".png").arg(size));
        EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon;
    }
}

TEST_F(InstalledLorvane, CliAnalyzesAVideoThroughTheInstalledFfmpegLink) {
    const QString clicks = TestEnvironment::home() + QStringLiteral("/clicks.wav");
    // At 44100 frames a second a click begins every 22050 frames, or half a second, and lasts 64
    // frames; twelve seconds hold 24 of them.
    Fixtures::writeWav(clicks, {44100, 2}, 44100 * 12, [](int, qint64 frame) {
        return frame % 22050 < 64 ? 0.9f : 0.0f; // 120 BPM
    });
    const QString video = TestEnvironment::home() + QStringLiteral("/clicks.mp4");
    Fixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=12", "-i", clicks,
                      "-shortest", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", video});

    // Without LORVANE_RESOURCES the only ffmpeg the program can find is <prefix>/share/lorvane's.
    const ProgramRun run = runProgram(installed("bin/lorvane-cli"), {"analyze", "--json", video});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Text that is not JSON gives an empty object here: the sound file is then an empty path and
    // the tempo 0, so the checks below fail instead of crashing.
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QString sound = result.value("soundFile").toString();
    // The analysis has to name a separate sound file, not the video itself, and that file must
    // still be there after the program has ended.
    EXPECT_NE(sound, video);
    EXPECT_TRUE(QFileInfo::exists(sound)) << sound;
    EXPECT_NEAR(result.value("detectedBPM").toDouble(), 120.0, 2.0) << run.out;
}

TEST_F(InstalledLorvane, WindowOpensTheFirstFileAndSaysItIgnoresTheRest) {
    // The names differ so that searching the error output for one path cannot find the other.
    const QString first = TestEnvironment::home() + QStringLiteral("/first.wav");
    const QString second = TestEnvironment::home() + QStringLiteral("/second.wav");
    for (const QString& song : {first, second})
        Fixtures::writeWav(song, {44100, 1}, 44100, Fixtures::sine(440, 44100));

    QProcessEnvironment environment = installedEnvironment();
    environment.insert(QStringLiteral("LORVANE_STARTUP_PROBE"), QStringLiteral("1")); // quit once painted
    const ProgramRun run = runProgram(installed("bin/lorvane"), {first, second}, environment);
    // runProgram reports -1 for a crash, so this also catches a program that dies after painting.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.contains("first-paint")) << run.out;
    EXPECT_TRUE(run.err.contains(QStringLiteral("lorvane: ignoring “%1”").arg(second))) << run.err;
    // Only the second file may be mentioned: the first one is opened without a note.
    EXPECT_FALSE(run.err.contains(first)) << run.err;
}

// Quitting while a video's sound is being read (here by an ffmpeg that would take a minute) ends
// the program at once, and nothing of the unfinished extraction stays in the sound cache.
TEST_F(InstalledLorvane, QuittingWhileASongLoadsEndsTheProgramAtOnce) {
    const QString resources = TestEnvironment::home() + QStringLiteral("/held resources");
    // The script picks the argument that ends in .partial.wav as its output, writes to it at once,
    // then sleeps 3000 times 0.02 s, about 60 s. With such short sleeps, a child left behind by a
    // killed shell is gone almost immediately.
    Fixtures::writeExecutable(resources + QStringLiteral("/Tools/ffmpeg"),
                              "#!/bin/sh\nfor a; do case $a in *.partial.wav) out=$a;; esac; done\necho partial > \"$out\"\n"
                              "for i in $(seq 3000); do sleep 0.02; done\nexit 1\n");
    const QString video = TestEnvironment::home() + QStringLiteral("/held.mp4");
    {
        // The block ends the QFile's life, which closes it and writes its buffer out before the
        // program starts.
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("read by nobody");
    }
    // The program inherits XDG_CACHE_HOME from this process, so both look at the same cache
    // folder.
    const QDir cache(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Lorvane/Audio"));
    // Lists the folder anew at each call. Hidden files are included so that a name beginning with
    // a dot cannot escape the check.
    const auto extractionFiles = [&] {
        return cache.entryList({"*.partial.wav", "*.lock"}, QDir::Files | QDir::Hidden);
    };

    QProcess lorvane;
    QProcessEnvironment environment = installedEnvironment();
    environment.insert(QStringLiteral("LORVANE_RESOURCES"), resources);
    lorvane.setProcessEnvironment(environment);
    lorvane.start(installed("bin/lorvane"), {video});
    ASSERT_TRUE(lorvane.waitForStarted());
    // The signal may go out only once the partial file exists; sent earlier, it would test
    // quitting before the extraction began.
    const QDeadlineTimer extracting(60'000);
    while (!extractionFiles().join(' ').contains(".partial.wav") && !extracting.hasExpired())
        QThread::msleep(20);
    ASSERT_FALSE(extracting.hasExpired()) << "the extraction did not start";

    ::kill(pid_t(lorvane.processId()), SIGTERM);
    // Twenty seconds is well under the script's minute, so a program that waited for ffmpeg to
    // finish would fail here.
    ASSERT_TRUE(lorvane.waitForFinished(20'000)) << "the program goes on after its window";
    // A process killed by an unhandled SIGTERM counts as CrashExit; NormalExit shows that the
    // program caught the signal and shut down by itself.
    EXPECT_EQ(lorvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(extractionFiles(), QStringList());
}

TEST_F(InstalledLorvane, WindowAnswersVersionAndHelpWithoutOpeningAWindow) {
    const ProgramRun version = runProgram(installed("bin/lorvane"), {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("Lorvane ")) << version.out;

    const ProgramRun help = runProgram(installed("bin/lorvane"), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("[FILE]")) << help.out;

    // An unknown option must end the program with an error that names it, not be taken for a file
    // to open.
    const ProgramRun unknown = runProgram(installed("bin/lorvane"), {"--frobnicate"});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.contains("frobnicate")) << unknown.err;
}
