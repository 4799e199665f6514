#include "downloads/VideoDownloadModel.h"

#include "TestDoubles.h"
#include "downloads/YTDLPUpdates.h"
#include "media/AudioExtractor.h"
#include "platform/AudioFile.h"
#include "platform/VideoTrack.h"
#include "sessions/SongName.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using TestDoubles::readFile;
using TestDoubles::writeFile;

const QString watchLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
const QString invalidLinkText = QStringLiteral("Paste a valid YouTube video URL first.");
const QString toolsMissingText =
    QStringLiteral("Download tools are missing from this app. Please use the updated installer.");
// In milliseconds. This is only an upper bound, since qWaitFor returns as soon as its condition
// holds.
constexpr int finishTimeout = 60000;

// A process that no longer runs: gone, or a zombie waiting for a parent that does not reap it.
bool processGone(const QString& pid) {
    // The stat line has the form "pid (name) state ...", and the name may itself contain brackets
    // or spaces, so the state is read after the last closing bracket: "42 (a) b) Z 1" gives "Z 1".
    // A process that is gone has no such file, which reads as empty text.
    const QString stat = readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    return stat.isEmpty() || stat.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('Z'));
}

class VideoDownloadModelTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"FAKE_YTDLP_TITLE", "FAKE_YTDLP_SCENARIO", "FAKE_YTDLP_PRINT_PATH", "FAKE_YTDLP_WRITE",
              "FAKE_YTDLP_EXTRA", "FAKE_YTDLP_TOUCH", "FAKE_YTDLP_CHUNKED", "FAKE_YTDLP_ERRORS"})
            qunsetenv(name);
        // A folder named after the running test keeps its arguments, process id and downloads
        // apart from those of the other tests.
        m_scratch = TestEnvironment::home() + QLatin1Char('/') +
                    QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_scratch);
        qputenv("FAKE_YTDLP_ARGUMENTS", argumentsFile().toUtf8());
        qputenv("FAKE_YTDLP_CHILD_PID", childPidFile().toUtf8());
        // The progress is read while the signal is being handled, so the recorded pairs also check
        // that the model has updated its progress by the time it shows the message.
        QObject::connect(&m_model, &VideoDownloadModel::messageChanged, [this](const QString& message) {
            m_messages.emplace_back(message, m_model.progress());
        });
    }

    QString argumentsFile() const { return m_scratch + QStringLiteral("/arguments.txt"); }
    QString childPidFile() const { return m_scratch + QStringLiteral("/child.pid"); }

    QString makeFolder(const QString& name) const {
        const QString folder = m_scratch + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    // Starts a download into the folder and waits for its end; gives the path handed to the
    // finishing action, if it was called.
    std::optional<QString> run(const QString& folder, const QString& link = watchLink, int maxHeight = 1080) {
        std::optional<QString> finished;
        m_model.download(link, maxHeight, folder, [&finished](const QString& path) { finished = path; });
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_model.working(); }, finishTimeout));
        return finished;
    }

    // Starts a download whose yt-dlp waits on a child process of its own until stopped.
    void startHangingDownload() {
        qputenv("FAKE_YTDLP_SCENARIO", "hang");
        m_model.download(watchLink, 1080, makeFolder(QStringLiteral("Downloads")), [](const QString&) {});
        // A process id in the file shows that yt-dlp is running and has started its child, which
        // the stop tests need before they act.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !readFile(childPidFile()).isEmpty(); }, finishTimeout));
    }

    // Replaces yt-dlp alone. Other tools, ffmpeg among them, go through the model's normal lookup
    // and so must be present on the machine.
    static std::optional<QString> fakeTools(const QString& name) {
        if (name == QLatin1String("yt-dlp"))
            return TestDoubles::fakeYtdlp();
        return VideoDownloadModel::executable(name);
    }

    QString m_scratch;
    VideoDownloadModel m_model{fakeTools};
    // Every message the model showed, with the progress at that moment.
    std::vector<std::pair<QString, double>> m_messages;
};

TEST_F(VideoDownloadModelTest, ReportsStreamProgressMergingAndTheSavedFile) {
    const QString folder = makeFolder(QStringLiteral("Downloads"));
    const auto finished = run(folder);

    // The text shows whole percents, while the progress keeps the finer value: 0.105 appears as
    // 10%. Progress starts anew with the second stream, falling from 1 to 0.5 when the sound
    // follows the picture, and stays at 1 while the two are joined.
    const std::vector<std::pair<QString, double>> expected{{"Starting download…", 0},
                                                           {"Downloading video… 10%", 0.105},
                                                           {"Downloading video… 100%", 1},
                                                           {"Downloading sound… 50%", 0.5},
                                                           {"Downloading sound… 100%", 1},
                                                           {"Joining picture and sound…", 1},
                                                           {"Saved to Downloads: Song Lesson.mp4", 1}};
    EXPECT_EQ(m_messages, expected);
    EXPECT_EQ(finished, folder + QStringLiteral("/Song Lesson.mp4"));
    EXPECT_EQ(m_model.process(), nullptr);
}

TEST_F(VideoDownloadModelTest, PassesTheTrimmedLinkAndAnEscapedFolderToYtdlp) {
    // yt-dlp reads the output path as a template in which a percent sign starts a field, so a
    // literal one has to be doubled: "100% Songs" is passed as "100%% Songs". The message still
    // shows the plain name.
    const QString folder = makeFolder(QStringLiteral("100% Songs"));
    const auto finished = run(folder, QStringLiteral("  \t") + watchLink + QStringLiteral(" \n"), 720);

    // The format alternatives between slashes are tried from left to right: H.264 up to the asked
    // height first, then choices without the height limit, so a video that has no fitting size can
    // still be downloaded. The "--" before the link ends the options, so the link cannot be read
    // as one.
    const QStringList expected{
        "--no-playlist",
        "--no-overwrites",
        "--newline",
        "-f",
        "bv*[vcodec^=avc1][height<=720]+ba[ext=m4a]/b[ext=mp4][vcodec^=avc1][height<=720]"
        "/bv*[vcodec^=avc1]+ba/b[ext=mp4]/bv*+ba/b",
        "--merge-output-format",
        "mp4",
        "--ffmpeg-location",
        QFileInfo(*VideoDownloadModel::executable("ffmpeg")).path(),
        "--output",
        m_scratch + "/100%% Songs/%(title).180B.%(ext)s",
        "--print",
        "after_move:filepath",
        "--progress",
        "--progress-template",
        "download:lorvane-progress %(progress.status)s %(progress.downloaded_bytes)s %(progress.total_bytes)s"
        " %(progress.total_bytes_estimate)s %(info.vcodec)s",
        "--print",
        "post_process:lorvane-stage post_process",
        "--",
        watchLink};
    EXPECT_EQ(readFile(argumentsFile()).split('\n', Qt::SkipEmptyParts), expected);
    EXPECT_EQ(m_model.message(), "Saved to 100% Songs: Song Lesson.mp4");
    EXPECT_EQ(finished, folder + "/Song Lesson.mp4");
}

TEST_F(VideoDownloadModelTest, TakesThePrintedPathOrElseTheOnlyNewVideo) {
    struct Case {
        const char* name;
        bool printPath;
        bool writesVideo;
        bool extraVideo;
        bool succeeds;
    };
    // A printed path settles which file is the result even beside a second new video. Without it,
    // the result must be the single new file: two are ambiguous and none is nothing to hand over,
    // so both cases fail.
    const Case cases[] = {
        {"printed path among two new videos", true, true, true, true},
        {"one new video, nothing printed", false, true, false, true},
        {"two new videos, nothing printed", false, true, true, false},
        {"only an earlier file touched", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so videos left by the case before are not there to confuse
        // the search for new ones.
        const QString folder = makeFolder(QString::fromLatin1(c.name));
        // This file is there before the download starts and is touched while it runs. A search
        // that went by modification time alone would take it for a new video.
        writeFile(folder + "/Old Song.mp4", "an earlier download");
        qputenv("FAKE_YTDLP_PRINT_PATH", c.printPath ? "1" : "0");
        qputenv("FAKE_YTDLP_WRITE", c.writesVideo ? "1" : "0");
        qputenv("FAKE_YTDLP_EXTRA", c.extraVideo ? "1" : "0");
        qputenv("FAKE_YTDLP_TOUCH", "Old Song.mp4");

        const auto finished = run(folder);

        if (c.succeeds) {
            EXPECT_EQ(finished, folder + "/Song Lesson.mp4");
            EXPECT_EQ(m_model.message(), "Saved to " + QString::fromLatin1(c.name) + ": Song Lesson.mp4");
        } else {
            EXPECT_EQ(finished, std::nullopt);
            EXPECT_TRUE(m_model.message().startsWith("Download failed: ")) << m_model.message().toStdString();
        }
    }
}

TEST_F(VideoDownloadModelTest, DecodesOutputSplitInsideLinesAndCharacters) {
    // Two new videos: only the printed path, arriving in pieces, can name the result.
    qputenv("FAKE_YTDLP_CHUNKED", "1");
    qputenv("FAKE_YTDLP_EXTRA", "1");
    // Several of these characters take more than one byte in UTF-8, so a piece of output can end
    // in the middle of one. The decoder has to keep the unfinished bytes until the next piece
    // arrives, or the path would not match the file.
    qputenv("FAKE_YTDLP_TITLE", "Übung — Café 日本");
    const QString folder = makeFolder(QStringLiteral("Downloads"));

    const auto finished = run(folder);

    EXPECT_EQ(finished, folder + "/Übung — Café 日本.mp4");
    EXPECT_EQ(m_model.message(), "Saved to Downloads: Übung — Café 日本.mp4");
    // Positions 3 and 5 follow the message order of an ordinary run: start, picture twice, sound
    // twice, joining, saved.
    EXPECT_EQ(m_messages.at(3).first, "Downloading sound… 50%");
    EXPECT_EQ(m_messages.at(5).first, "Joining picture and sound…");
}

TEST_F(VideoDownloadModelTest, IgnoresASecondDownloadWhileOneRuns) {
    startHangingDownload();
    QProcess* const running = m_model.process();
    const QString message = m_model.message();
    const auto messagesBefore = m_messages.size();

    m_model.download(QStringLiteral("https://youtu.be/aaaaaaaaaaa"), 480, m_scratch, [](const QString&) {});
    // A bad link would normally replace the message. That nothing changes here shows that the
    // running download is checked before the link is.
    m_model.download(QStringLiteral("not a link"), 480, m_scratch, [](const QString&) {});

    EXPECT_EQ(m_model.process(), running);
    EXPECT_EQ(m_model.message(), message);
    EXPECT_EQ(m_messages.size(), messagesBefore);
    m_model.cancel();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_model.working(); }, finishTimeout));
}

TEST_F(VideoDownloadModelTest, StopEndsYtdlpAndWhatItStarted) {
    startHangingDownload();
    const QString childPid = readFile(childPidFile());
    // Without this check the last expectation could pass although the stop had ended nothing.
    ASSERT_FALSE(processGone(childPid));

    m_model.cancel();

    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_model.working(); }, finishTimeout));
    EXPECT_EQ(m_model.message(), "Download stopped.");
    EXPECT_EQ(m_model.process(), nullptr);
    // Waited for separately, because the child may take a little longer to disappear than the
    // yt-dlp process the model watches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(childPid); }, finishTimeout));
}

TEST_F(VideoDownloadModelTest, StopBeforeYtdlpIsLaunchedLaunchesNothing) {
    m_model.download(watchLink, 1080, makeFolder(QStringLiteral("Downloads")), [](const QString&) {});
    m_model.cancel();

    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_model.working(); }, finishTimeout));
    EXPECT_EQ(m_model.message(), "Download stopped.");
    EXPECT_FALSE(QFile::exists(argumentsFile()));
}

TEST_F(VideoDownloadModelTest, AModelClosedDuringADownloadLeavesNoProcessBehind) {
    // Held by pointer so that it can be destroyed inside the test; the fixture's own model lives
    // until the test body is over.
    auto model = std::make_unique<VideoDownloadModel>(fakeTools);
    qputenv("FAKE_YTDLP_SCENARIO", "hang");
    model->download(watchLink, 1080, makeFolder(QStringLiteral("Downloads")), [](const QString&) {});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !readFile(childPidFile()).isEmpty(); }, finishTimeout));
    const QString childPid = readFile(childPidFile());

    // There is no cancel before this, so the destructor alone has to end yt-dlp and the child it
    // started.
    model.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(childPid); }, finishTimeout));
}

// A process that dies by itself also ends abnormally, as a stopped one may, but the user did not
// ask for it. It must therefore be reported as a failed download and hand over no path.
TEST_F(VideoDownloadModelTest, ACrashIsAFailureNotAStop) {
    qputenv("FAKE_YTDLP_SCENARIO", "crash");
    EXPECT_EQ(run(makeFolder(QStringLiteral("Downloads"))), std::nullopt);
    EXPECT_TRUE(m_model.message().startsWith("Download failed: ")) << m_model.message().toStdString();
}

TEST_F(VideoDownloadModelTest, AFailureShowsTheEndOfTheLastErrorLine) {
    // The line is 458 characters long: 30 before the x's, 400 x's and 28 after them. The last 320
    // are then 292 x's and the closing words, so the shown text keeps the end of the line, where
    // the reason stands.
    const QString lastError =
        "ERROR: [youtube] dQw4w9WgXcQ: " + QString(400, 'x') + " Sign in to confirm your age";
    qputenv("FAKE_YTDLP_SCENARIO", "fail");
    // The chosen line lies between an earlier error and a later line that is no error, so taking
    // either the first error or simply the last line would fail the test.
    qputenv("FAKE_YTDLP_ERRORS", ("WARNING: slow connection\nERROR: [youtube] first problem\n" + lastError +
                                  "\n[info] cleaning up")
                                     .toUtf8());

    EXPECT_EQ(run(makeFolder(QStringLiteral("Downloads"))), std::nullopt);

    EXPECT_EQ(m_model.message(), "Download failed: " + lastError.right(320));
}

TEST_F(VideoDownloadModelTest, AcceptsOnlyLinksOfTheVideoSite) {
    const QString folder = makeFolder(QStringLiteral("Downloads"));
    // Surrounding white space, capitals in the host and subdomains are accepted, and so is a path
    // other than a watch page.
    for (const QString link :
         {" \n https://www.youtube.com/watch?v=dQw4w9WgXcQ \r\n", "https://YOUTU.BE/dQw4w9WgXcQ",
          "https://music.youtube.com/watch?v=dQw4w9WgXcQ", "https://YouTube.com/shorts/abc"}) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_TRUE(run(folder, link));
        // The link is the last argument. Only its surrounding white space is removed, so capitals
        // in the host reach yt-dlp as they were typed.
        EXPECT_EQ(readFile(argumentsFile()).split('\n', Qt::SkipEmptyParts).last(), link.trimmed());
        // yt-dlp is told not to overwrite, and a file that was there before does not count as new,
        // so each link starts without the video of the one before.
        QFile::remove(folder + "/Song Lesson.mp4");
    }
    // The refused links hold the site's name at the front of a longer host, at the end of another
    // name without a dot, or before an "@", where it is a user name and not the host. The rest
    // lack a scheme or a host, are blank or cannot be parsed.
    for (const QString link :
         {"https://youtube.com.evil.example/watch?v=dQw4w9WgXcQ", "https://notyoutube.com/watch?v=x",
          "https://youtu.be.evil.example/dQw4w9WgXcQ", "https://youtube.com@evil.example/watch",
          "youtube.com/watch?v=dQw4w9WgXcQ", "https:///watch?v=dQw4w9WgXcQ", "", "  \n ", "not a link at all",
          "http://[::1"}) {
        SCOPED_TRACE(link.toStdString());
        // Resets the text, since the message left by the previous refused link would otherwise
        // satisfy the check for this one.
        m_model.setMessage(QStringLiteral("earlier"));
        m_model.download(link, 1080, folder, [](const QString&) {});
        EXPECT_EQ(m_model.message(), invalidLinkText);
        // Checked without waiting: a refused link never sets the model to work, not even for a
        // moment.
        EXPECT_FALSE(m_model.working());
        EXPECT_EQ(m_model.process(), nullptr);
    }
}

TEST_F(VideoDownloadModelTest, MissingOrBrokenToolsDoNotStartADownload) {
    const QString folder = makeFolder(QStringLiteral("Downloads"));
    for (const QString missing : {"yt-dlp", "ffmpeg"}) {
        // Leaves out one tool at a time. Both are needed before anything starts, so even a missing
        // ffmpeg, used only for joining, stops the download at once.
        VideoDownloadModel model([&](const QString& name) -> std::optional<QString> {
            return name == missing ? std::nullopt : fakeTools(name);
        });
        model.download(watchLink, 1080, folder, [](const QString&) {});
        EXPECT_EQ(model.message(), toolsMissingText) << missing.toStdString();
        EXPECT_FALSE(model.working());
    }

    // This copy exists and is handed to the model as a found tool, so the lookup succeeds and the
    // launch itself fails. That is reported with a different message, and only after the event
    // loop has run, hence the wait.
    const QString notExecutable = m_scratch + "/yt-dlp-not-executable";
    QFile::copy(TestDoubles::fakeYtdlp(), notExecutable);
    QFile::setPermissions(notExecutable, QFile::ReadOwner | QFile::WriteOwner);
    VideoDownloadModel model([&](const QString& name) -> std::optional<QString> {
        return name == "yt-dlp" ? notExecutable : fakeTools(name);
    });
    model.download(watchLink, 1080, folder, [](const QString&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.working(); }, finishTimeout));
    EXPECT_TRUE(model.message().startsWith("Could not launch downloader: ")) << model.message().toStdString();
    EXPECT_EQ(model.process(), nullptr);
}

TEST(VideoDownloadModelTools, AreFoundInTheResourceFolderFirstThenTheUsualPlaces) {
    const QString resources = TestEnvironment::home() + "/tool-resources";
    const QString localBin = QDir::homePath() + "/.local/bin";
    QDir().mkpath(resources + "/Tools");
    QDir().mkpath(localBin);
    auto makeTool = [](const QString& path, bool executable) { writeFile(path, "#!/bin/sh\n", executable); };
    makeTool(localBin + "/lorvane-tool", true);
    // The same name is in both places. The copy in the resource folder would win but is not
    // executable yet, so the search has to go on to the next place.
    makeTool(resources + "/Tools/lorvane-tool", false);
    // Kept to be put back at the end, since other tests in this process look up their tools
    // through the same variable.
    const QByteArray savedResources = qgetenv("LORVANE_RESOURCES");
    qputenv("LORVANE_RESOURCES", resources.toUtf8());

    EXPECT_EQ(VideoDownloadModel::executable("lorvane-tool"), localBin + "/lorvane-tool")
        << "not executable: skipped";
    // Writes the same file again with the executable bit, after which the resource folder comes
    // before ~/.local/bin.
    makeTool(resources + "/Tools/lorvane-tool", true);
    EXPECT_EQ(VideoDownloadModel::executable("lorvane-tool"), resources + "/Tools/lorvane-tool");
    EXPECT_EQ(VideoDownloadModel::executable("lorvane-tool-nowhere"), std::nullopt);

    qputenv("LORVANE_RESOURCES", savedResources);
}

// The stages a download went through, in order, from the messages it showed.
QStringList phases(const QStringList& messages) {
    QStringList seen;
    for (const QString& message : messages) {
        // Cuts at the ellipsis, so "Downloading video… 10%" and "Downloading video… 100%" both
        // become "Downloading video" and count once. A text without an ellipsis, such as the final
        // "Saved to" message, stays whole. Only neighbours are merged, so a stage that came back
        // later would be listed twice.
        const QString phase = message.section(QStringLiteral("…"), 0, 0);
        if (seen.isEmpty() || seen.last() != phase)
            seen << phase;
    }
    return seen;
}

// The file plays as the user expects: the player opens its picture, and its sound, extracted as
// for practice, is the tone the fixture was made with from start to end.
void expectPictureAndSound(const QString& path, double seconds, double frequency) {
    QObject context;
    // The outer optional tells whether the callback has run, the inner one whether a video was
    // loaded. With a single one, a failed load would look like a wait that is not over.
    std::optional<std::optional<VideoTrack>> track;
    VideoTrack::load(path, &context,
                     [&track](std::optional<VideoTrack> loaded) { track = std::move(loaded); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return track.has_value(); }, finishTimeout));
    ASSERT_TRUE(*track) << "no picture in " << path.toStdString();
    EXPECT_NEAR((*track)->aspect, 4.0 / 3, 0.01);
    EXPECT_NEAR((*track)->end - (*track)->start, seconds, 0.2);

    const Result<QString> wav = AudioExtractor::extract(path);
    ASSERT_TRUE(wav.ok()) << wav.error().message.toStdString();
    Result<AudioFile> sound = AudioFile::openForReading(*wav);
    ASSERT_TRUE(sound.ok()) << sound.error().message.toStdString();
    AudioBuffer samples(sound->processingFormat(), sound->length());
    ASSERT_TRUE(sound->read(samples, sound->length()).ok());
    const double rate = sound->processingFormat().sampleRate;
    EXPECT_NEAR(samples.frameLength() / rate, seconds, 0.2);
    // A tone passes through zero twice per cycle, so half the crossings divided by the seconds
    // gives its frequency. At 440 Hz for 2 seconds that is about 1760 crossings, and 1760 / 2 / 2
    // = 440, with 2 percent or 8.8 Hz allowed either way. Silence would give 0.
    int crossings = 0;
    const float* channel = samples.channel(0);
    for (qint64 frame = 1; frame < samples.frameLength(); ++frame)
        crossings += (channel[frame - 1] < 0) != (channel[frame] < 0);
    EXPECT_NEAR(crossings / 2.0 / (samples.frameLength() / rate), frequency, frequency * 0.02);
}

// The real yt-dlp, offline: the generic extractor reads a file or a DASH manifest of separate
// picture and sound streams from a server on 127.0.0.1, the site's host check set to it.
TEST_F(VideoDownloadModelTest, DownloadsWithTheRealYtdlpFromALocalServer) {
    if (!QFileInfo(QStringLiteral("/usr/bin/yt-dlp")).isExecutable())
        GTEST_SKIP() << "no system yt-dlp";
    ASSERT_EQ(YTDLPUpdates::installed(), std::nullopt) << "the shipped yt-dlp is meant here";
    const QString served = makeFolder(QStringLiteral("served"));
    // Input 0 is the picture and input 1 the sound, the numbers the stream maps below refer to. At
    // 25 frames a second, "-g 25" puts a key frame at least once a second, so the one-second DASH
    // segments have a place to be cut.
    const QStringList sources{"-f",       "lavfi",   "-i",   "testsrc=size=320x240:rate=25:duration=2",
                              "-f",       "lavfi",   "-i",   "sine=frequency=440:duration=2",
                              "-c:v",     "libx264", "-g",   "25",
                              "-pix_fmt", "yuv420p", "-c:a", "aac"};
    Fixtures::ffmpeg(sources + QStringList{"-shortest", served + "/Lesson.mp4"});
    Fixtures::ffmpeg(sources + QStringList{"-map", "0:v", "-map", "1:a", "-f", "dash", "-seg_duration", "1",
                                           "-adaptation_sets", "id=0,streams=v id=1,streams=a",
                                           served + "/Lesson.mpd"});
    LocalHttpServer server(served);
    QSettings settings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
    settings.setValue(QStringLiteral("site/mainDomain"), QStringLiteral("127.0.0.1"));
    // Nothing but the local server: no proxy in between.
    qputenv("no_proxy", "127.0.0.1");

    const struct {
        const char* name;
        const char* served;
        QStringList phases;
    } cases[] = {
        {"One file", "/Lesson.mp4", {"Starting download", "Downloading video"}},
        {"Two streams",
         "/Lesson.mpd",
         {"Starting download", "Downloading video", "Downloading sound", "Joining picture and sound"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Template syntax in the folder's name must reach the file system as it is.
        const QString folderName = QString::fromLatin1(c.name) + QStringLiteral(" %(id)s 100%");
        const QString folder = makeFolder(folderName);
        // Built without a tool finder, so this model uses the real tools; the fixture's own model
        // stays idle in this test.
        VideoDownloadModel model;
        QStringList messages;
        QObject::connect(&model, &VideoDownloadModel::messageChanged,
                         [&](const QString& text) { messages << text; });
        std::optional<QString> finished;
        model.download(server.address(QString::fromLatin1(c.served)), 720, folder,
                       [&](const QString& path) { finished = path; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.working(); }, 120000));

        ASSERT_EQ(finished, folder + "/Lesson.mp4") << model.message().toStdString();
        EXPECT_EQ(phases(messages), c.phases + QStringList{"Saved to " + folderName + ": Lesson.mp4"})
            << messages.join(" | ").toStdString();
        for (const QString stream : {"video", "sound"}) {
            // The comparison of stages above drops the percentages, so this checks that each
            // stream that was announced also reached the end.
            if (c.phases.contains("Downloading " + stream)) {
                EXPECT_TRUE(messages.contains("Downloading " + stream + "… 100%"))
                    << messages.join(" | ").toStdString();
            }
        }
        // The saved path has to come back unchanged, even with template signs in its folder's
        // name.
        EXPECT_EQ(SongName::openable(*finished), finished);
        expectPictureAndSound(*finished, 2, 440);
    }
    settings.remove(QStringLiteral("site/mainDomain"));
}

} // namespace
