/*
 * Exercises video playback from file to pixels: probing a file into a track, converting decoded
 * pictures to 32-bit frames, the clock tied to host time, and the player's seeks, loops, item ends
 * and failures. The videos are generated into one folder and mostly reused once present. Several
 * of them paint the frame number into the picture, so a test can read from the pixels which frame
 * is on screen. Results arrive through the Qt event loop, so the helpers keep it turning until a
 * callback has run or the long wait is over. Tests on the fixture share one track of the bars
 * video, loaded once for the suite.
 */
#include "platform/VideoPlayer.h"
#include "platform/BackgroundWork.h"
#include "platform/VideoClock.h"
#include "platform/VideoFrameConverter.h"
#include "platform/VideoTrack.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Milliseconds. This is an upper bound, not a delay: qWaitFor returns as soon as its condition
// holds, so only a failing wait takes this long.
constexpr int kLongWait = 30000;

// Creates the folder on the way, so callers can hand the path straight to ffmpeg or QFile. mkpath
// also succeeds when the folder is already there.
QString videoPath(const QString& name) {
    const QString folder = TestEnvironment::home() + QStringLiteral("/videos");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Makes a video from ffmpeg's generated sources once per test process.
QString makeVideo(const QString& name, const QStringList& arguments) {
    const QString path = videoPath(name);
    // The name is the only key: a second call with the same name and other arguments gets the
    // first video back. New arguments therefore need a new name.
    if (!QFile::exists(path))
        Fixtures::ffmpeg(arguments + QStringList{path});
    return path;
}

// 4 s at 25 fps, a keyframe every 50 frames, B-frames: each frame shows its number as eight
// bars of 16 pixels, bar i white when bit i of the number is set.
QString barsVideo() {
    // Column X belongs to bar floor(X/16), which shows that bit of frame number N. Frame 37 is 32
    // + 4 + 1, so bars 0, 2 and 5 are white. The 100 frames fit in eight bits, and keyframes fall
    // on frames 0 and 50 because scene cut detection is off.
    return makeVideo(
        QStringLiteral("bars.mp4"),
        {"-f", "lavfi", "-i",
         "color=black:s=128x32:r=25:d=4,format=gray,geq=lum='255*bitand(floor(N/pow(2\\,floor(X/16)))\\,1)'",
         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-x264-params",
         "keyint=50:min-keyint=50:scenecut=0:bframes=2:b-adapt=0"});
}

// 1 s of black with a white 16 × 16 box in the top left corner.
QString cornerVideo() {
    return makeVideo(QStringLiteral("corner.mp4"),
                     {"-f", "lavfi", "-i",
                      "color=black:s=64x48:r=25:d=1,drawbox=x=0:y=0:w=16:h=16:c=white:t=fill", "-c:v",
                      "libx264", "-pix_fmt", "yuv420p"});
}

// The same, with a display matrix that turns it a quarter (what ffmpeg 5.1 writes for rotate=90).
QString rotatedCornerVideo() {
    // The source has to exist before ffmpeg can read it. Copying the stream leaves the coded
    // pictures unturned, so the rotation is found in the metadata alone.
    const QString source = cornerVideo();
    return makeVideo(QStringLiteral("corner-rotated.mp4"),
                     {"-i", source, "-c", "copy", "-metadata:s:v", "rotate=90"});
}

// A still image that other videos and sound files embed as cover art, which must not be taken for
// their video.
QString coverPicture() {
    return makeVideo(QStringLiteral("cover.png"),
                     {"-f", "lavfi", "-i", "color=red:s=64x64", "-frames:v", "1"});
}

// Numbered videos (see Fixtures::numberedVideo) in the containers and codecs people bring, each
// with its own way of making exact seeks hard.
struct NumberedClip {
    // Shown as the trace of a failing case.
    const char* name;
    // Also decides whether the clip is made again, so it has to be unique in the video folder.
    const char* file;
    // At 25 pictures a second, 8 s give 200 pictures, well above the 100 the seek test asks for.
    double seconds;
    QStringList encoding;
    // Extra ffmpeg filters; empty for clips that keep the even timing.
    QString filters = {};
};

// The loop test takes the first entry for its long keyframe interval, so that one has to stay
// first. In the variable clip, picture N is shown at (N + 0.6 * floor(N/5)) / 25 s: picture 4 at
// 0.160 s and picture 5 at 0.224 s, so picture 4 stays 64 ms instead of 40.
const NumberedClip numberedClips[] = {
    // The demuxer lands anywhere near the time; the decoder then waits for the next keyframe.
    {"H.264 .ts with keyframes 10 s apart",
     "long-interval.ts",
     24,
     {"-c:v", "libx264", "-x264-params", "keyint=250:min-keyint=250:scenecut=0:bframes=2"}},
    {"MPEG-2 .ts", "mpeg2.ts", 8, {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}},
    {"H.264 .m2ts",
     "camcorder.m2ts",
     8,
     {"-c:v", "libx264", "-x264-params", "keyint=12:min-keyint=12:scenecut=0:bframes=2"}},
    // Live Matroska has no cues: seeks read their way through the clusters.
    {"MKV without cues",
     "no-cues.mkv",
     8,
     {"-c:v", "libx264", "-x264-params", "keyint=50:min-keyint=50:scenecut=0", "-live", "1"}},
    // Every fifth picture stays longer; B-frames put a keyframe's decode time before its display.
    {"VFR MP4 with B-frames",
     "variable.mp4",
     8,
     {"-c:v", "libx264", "-x264-params", "keyint=25:min-keyint=25:scenecut=0:bframes=3:b-pyramid=normal",
      "-fps_mode", "passthrough"},
     "settb=1/1000,setpts='(N+0.6*floor(N/5))/(25*TB)'"},
    {"HEVC MP4",
     "hevc.mp4",
     8,
     {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=25:min-keyint=25:scenecut=0:bframes=3",
      "-tag:v", "hvc1"}},
};

QString numberedClip(const NumberedClip& clip) {
    const QString path = videoPath(QString::fromLatin1(clip.file));
    // Reused by file name alone, as in makeVideo: a changed encoding has no effect while the old
    // file is there.
    if (!QFile::exists(path))
        Fixtures::numberedVideo(path, clip.seconds, 25, clip.encoding, clip.filters);
    return path;
}

// A video made by ffmpeg, then changed byte by byte.
QString makeDamagedVideo(const QString& name, const QStringList& arguments,
                         const std::function<void(QByteArray&)>& damage) {
    const QString path = videoPath(name);
    // A file that is present has been damaged already, so the damage is not applied a second time.
    if (QFile::exists(path))
        return path;
    Fixtures::ffmpeg(arguments + QStringList{path});
    QFile file(path);
    // The ASSERT macros return without a value and so can't be used in a function that returns a
    // path.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    damage(bytes);
    // Reading left the position at the end, where a write would append. The file is not truncated
    // either, so the damage has to keep the length or part of the old bytes would remain behind
    // the new ones.
    file.seek(0);
    file.write(bytes);
    return path;
}

// An MP4 whose media data is all zeros: the headers are fine, no picture decodes.
QString zeroedVideo() {
    return makeDamagedVideo(QStringLiteral("zeroed.mp4"),
                            {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264"},
                            [](QByteArray& bytes) {
                                // An MP4 box starts with its size in four big-endian bytes, then
                                // its four-letter type. The search finds the type, so the size
                                // lies just before it.
                                const qsizetype box = bytes.indexOf("mdat");
                                // Also catches a box that was not found, where the index is -1.
                                // ASSERT works here because the lambda returns nothing.
                                ASSERT_GT(box, 4);
                                const auto size = qFromBigEndian<quint32>(bytes.constData() + box - 4);
                                // The size counts the 8 bytes of the box header: a box of 1008
                                // bytes has 1000 bytes of data, starting right after the type.
                                // Replacing them with as many zeros keeps every other offset in
                                // the file valid.
                                bytes.replace(box + 4, size - 8, QByteArray(size - 8, '\0'));
                            });
}

// A Motion JPEG AVI whose pictures declare 16000 × 16000 pixels in their JPEG headers.
QString hugeDeclaredVideo() {
    return makeDamagedVideo(
        QStringLiteral("huge.avi"), {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-c:v", "mjpeg"},
        [](QByteArray& bytes) {
            // Counted because the loop would otherwise pass silently over a file in which it finds
            // no header.
            int patched = 0;
            // Start of frame: FF C0, length (2), precision (1), height (2), width (2).
            for (qsizetype at = bytes.indexOf("\xff\xc0"); at >= 0; at = bytes.indexOf("\xff\xc0", at + 2)) {
                // Marker, length and precision take 2 + 2 + 1 bytes, so height and width start at
                // offset 5. 0x3e80 is 16000, written once for each. Four bytes replace four, so
                // positions in the AVI do not shift.
                bytes.replace(at + 5, 4, QByteArray("\x3e\x80\x3e\x80", 4));
                ++patched;
            }
            // With nothing patched the video would stay an ordinary decodable one, and the tests
            // that expect no picture would fail for a misleading reason.
            EXPECT_GT(patched, 0);
        });
}

std::optional<VideoTrack> loadTrack(const QString& path) {
    // The receiver of the result. It dies with this call, so a result that comes after a timeout
    // is dropped.
    QObject context;
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // track. The callback shares ownership, so the storage lives as long as either side needs it.
    auto result = std::make_shared<std::optional<std::optional<VideoTrack>>>();
    VideoTrack::load(path, &context,
                     [result](std::optional<VideoTrack> track) { *result = std::move(track); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, kLongWait)) << path.toStdString();
    // A timeout ends up as no track, just like a file without video, but the expectation above has
    // already failed the test.
    return result->value_or(std::nullopt);
}

// Seeks and waits for the completion; what it reported.
std::optional<bool> seekAndWait(VideoPlayer& player, double time) {
    // Empty means the completion never came, true that the seek finished, false that something
    // superseded it. Shared with the callback, which may still run after a timed-out wait has
    // returned.
    auto finished = std::make_shared<std::optional<bool>>();
    player.seek(time, [finished](bool done) { *finished = done; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished->has_value(); }, kLongWait));
    return *finished;
}

std::uint32_t pixelAt(const VideoFrame& frame, int x, int y) {
    // The row is stepped to in bytes before the cast, because a row may be longer than its visible
    // pixels. Nothing checks the range, so x and y have to lie inside the frame.
    const auto* row = reinterpret_cast<const std::uint32_t*>(frame.pixels.get() + y * frame.bytesPerLine);
    return row[x];
}

// Pixels are 0xAARRGGBB. In black and white pictures the three colours are about equal, so one
// channel is enough to tell them apart.
int green(std::uint32_t pixel) {
    return (pixel >> 8) & 0xff;
}

// The number a frame of the bars video shows; -1 for no frame.
int barNumber(const VideoFrame& frame) {
    // A null frame has no pixels to read, and -1 can't be mistaken for frame 0, which is all
    // black.
    if (frame.isNull())
        return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Samples the middle of each bar as a share of the width, so scaled frames can be read
        // too. Bit 2 is read at x = 40 in a frame 128 wide and at x = 20 in one 64 wide. The
        // threshold halfway up leaves room for compression noise.
        if (green(pixelAt(frame, (2 * bit + 1) * frame.width / 16, frame.height / 2)) > 128)
            number |= 1 << bit;
    }
    return number;
}

// Loading the track involves decoding, so it is done once and the tests only read the result. Each
// test makes its own player, so no playback state carries over between them.
class VideoPlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bars = loadTrack(barsVideo()); }
    // Released here rather than during static destruction at process exit.
    static void TearDownTestSuite() { s_bars.reset(); }

    // When the track failed to load, each test stops here, before bars() would dereference an
    // empty optional.
    void SetUp() override { ASSERT_TRUE(s_bars); }

    // Valid only once SetUp has passed.
    static const VideoTrack& bars() { return *s_bars; }

    static inline std::optional<VideoTrack> s_bars;
};

} // namespace

TEST(VideoTrack, DescribesTheFirstRealVideoStreamInItemTime) {
    struct Case {
        const char* name;
        QString path;
        double start;
        double end;
        // Width over height as displayed, after pixel aspect and rotation.
        double aspect;
        int rotation;
    };
    // Pixels twice as wide as high make 64 x 48 display as 128 x 48, and a quarter turn swaps the
    // sides to 48 x 64. Where the file has an offset of its own, start and end are still counted
    // from the item's beginning, so the 2 s offset leaves 0 to 2.
    const Case cases[] = {
        {"plain",
         makeVideo("plain.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264"}), 0, 2,
         64.0 / 48, 0},
        // The song's timeline starts with the file: its own start is dropped.
        {"starting at 2 s",
         makeVideo("offset.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264",
                                  "-output_ts_offset", "2"}),
         0, 2, 64.0 / 48, 0},
        // ... which is the sound's here (AAC primes 23 ms): the picture keeps its distance to it.
        {"sound first, starting at 1 h",
         makeVideo("sound-first.ts", {"-f", "lavfi", "-i", "sine=d=3", "-itsoffset", "0.5", "-f", "lavfi",
                                      "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264", "-c:a", "aac",
                                      "-output_ts_offset", "3600"}),
         0.5432, 2.5432, 64.0 / 48, 0},
        {"turned a quarter", rotatedCornerVideo(), 0, 1, 48.0 / 64, 270},
        {"wide pixels",
         makeVideo("sar.mp4",
                   {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-vf", "setsar=2", "-c:v", "libx264"}),
         0, 1, 128.0 / 48, 0},
        {"with cover art besides",
         makeVideo("video-and-cover.mp4",
                   {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-i", coverPicture(), "-map", "0",
                    "-map", "1", "-c:v:0", "libx264", "-c:v:1", "png", "-disposition:v:1", "attached_pic"}),
         0, 1, 64.0 / 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto track = loadTrack(c.path);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->path, c.path);
        EXPECT_NEAR(track->start, c.start, 0.001);
        // Wider than the tolerance for the start: 0.05 s is a little more than one frame of 40 ms.
        EXPECT_NEAR(track->end, c.end, 0.05);
        EXPECT_NEAR(track->aspect, c.aspect, 0.001);
        EXPECT_EQ(track->rotation, c.rotation);
    }
}

// Loading has to answer with an empty result in each of these cases. loadTrack fails the test as
// well if the callback never comes, so an error that is swallowed without an answer does not pass.
TEST(VideoTrack, NoTrackWithoutAPictureThatDecodes) {
    const QString wav = videoPath(QStringLiteral("sound.wav"));
    Fixtures::writeWav(wav, AudioFormat{44100, 1}, 44100, Fixtures::sine(440, 44100));
    const QString text = videoPath(QStringLiteral("notes.mp4"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a video at all\n");
    notes.close();

    // The files fail at different points: sound without any video stream, cover art as the only
    // picture, pictures that do not decode, pictures with an enormous declared size, a file that
    // is no media at all, and one that does not exist.
    const QStringList paths = {
        wav,
        makeVideo("cover.mp3",
                  {"-f", "lavfi", "-i", "sine=d=1", "-i", coverPicture(), "-map", "0", "-map", "1", "-c:v",
                   "mjpeg", "-disposition:v", "attached_pic", "-c:a", "libmp3lame"}),
        makeVideo("cover.m4a", {"-f", "lavfi", "-i", "sine=d=1", "-i", coverPicture(), "-map", "0", "-map",
                                "1", "-c:v", "png", "-disposition:v", "attached_pic", "-c:a", "aac"}),
        zeroedVideo(),
        hugeDeclaredVideo(),
        text,
        videoPath(QStringLiteral("missing.mp4")),
    };
    for (const QString& path : paths)
        EXPECT_FALSE(loadTrack(path)) << path.toStdString();
}

TEST(VideoTrack, ResultIsDroppedWhenTheReceiverIsGone) {
    bool called = false;
    {
        QObject context;
        // The event loop does not turn before the block ends, so the receiver is gone by the time
        // a result could be delivered.
        VideoTrack::load(barsVideo(), &context, [&called](std::optional<VideoTrack>) { called = true; });
    }
    // Without waiting for the work and then turning the event loop, the flag would be false merely
    // because the result had not come yet.
    ASSERT_TRUE(backgroundWork().waitForDone(kLongWait));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(VideoClock, HoldsBeforeItsAnchorAndRunsAtItsRateAfter) {
    const HostClock::Ticks anchor = HostClock::ticks(100);
    // Shows 5.0 at the anchor and gains half a second for each second of host time, so it reaches
    // 6.0 two seconds later.
    const VideoClock clock{5.0, anchor, 0.5};
    EXPECT_EQ(clock.timeAt(anchor - HostClock::ticks(1)), 5.0);
    EXPECT_EQ(clock.timeAt(anchor), 5.0);
    EXPECT_DOUBLE_EQ(clock.timeAt(anchor + HostClock::ticks(2)), 6.0);
    // A time before the clock's starting value gives the anchor, not an earlier instant, because
    // the clock stands still until then.
    EXPECT_EQ(clock.hostWhen(4.0), anchor);
    EXPECT_EQ(clock.hostWhen(6.0), anchor + HostClock::ticks(2));
    // A time the clock never reaches: infinitely far, or at rate 0.
    EXPECT_EQ(clock.hostWhen(std::numeric_limits<double>::infinity()), std::nullopt);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((VideoClock{5.0, anchor, 0}.hostWhen(6.0)), std::nullopt);
}

TEST(VideoFrameConverter, FrameSizeAppliesPixelAspectRotationViewAndLimits) {
    struct Case {
        QSize coded;
        double sampleAspect;
        int rotation;
        // The view to fit into. A default QSize is invalid and sets no limit.
        QSize box;
        QSize expected;
    };
    // Pixel aspect only ever enlarges a side: 2 doubles the width, 0.5 doubles the height. The
    // sides are swapped for a quarter turn before fitting, so 1080 x 1920 in 640 x 640 gives 360 x
    // 640. At the limit, 100 * 4096 / 8000 is 51.2, which gives 51; 4 * 100 / 4000 is 0.1, which
    // is raised to 1 so that no side vanishes.
    const Case cases[] = {
        {{64, 48}, 1, 0, {}, {64, 48}},
        {{64, 48}, 2, 0, {}, {128, 48}},
        {{64, 48}, 0.5, 0, {}, {64, 96}},
        {{64, 48}, 1, 90, {}, {48, 64}},
        {{64, 48}, 1, 180, {}, {64, 48}},
        {{1920, 1080}, 1, 0, {640, 640}, {640, 360}},
        {{1920, 1080}, 1, 270, {640, 640}, {360, 640}},
        // Never larger than the picture, however large the view.
        {{64, 48}, 1, 0, {1000, 1000}, {64, 48}},
        // Nor larger than 4096 on a side, however large the picture.
        {{8000, 100}, 1, 0, {}, {4096, 51}},
        {{4, 4000}, 1, 0, {100, 100}, {1, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoFrameConverter::frameSize(c.coded, c.sampleAspect, c.rotation, c.box), c.expected)
            << c.coded.width() << "x" << c.coded.height() << " sar " << c.sampleAspect << " rotation "
            << c.rotation;
    }
}

// A grey 64 x 48 picture in the decoder's usual YUV 4:2:0.
std::unique_ptr<AVFrame, void (*)(AVFrame*)> greyPicture(int luma) {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(),
                                                         [](AVFrame* frame) { av_frame_free(&frame); });
    // Format and size have to be set before av_frame_get_buffer, which works out the planes from
    // them.
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = 64;
    picture->height = 48;
    EXPECT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
    // Fills whole rows including their padding. The chroma planes have half the rows, and 128 is
    // their neutral value, so the picture has no colour at any brightness.
    std::fill_n(picture->data[0], picture->linesize[0] * 48, std::uint8_t(luma));
    std::fill_n(picture->data[1], picture->linesize[1] * 24, std::uint8_t(128));
    std::fill_n(picture->data[2], picture->linesize[2] * 24, std::uint8_t(128));
    return picture;
}

// Enough to identify a picture that has the same grey everywhere.
std::uint32_t firstPixel(const VideoFrame& frame) {
    return *reinterpret_cast<const std::uint32_t*>(frame.pixels.get());
}

TEST(VideoFrameConverter, ReusesTheMemoryOfFramesNoLongerHeldButNeverOfAHeldOne) {
    VideoFrameConverter converter;
    const auto dark = greyPicture(40);
    const auto light = greyPicture(200);
    // Held to the end of the test, so its memory must not be handed out again.
    const VideoFrame shown = converter.convert(*dark, 0, 1, 0, {});
    const std::uint32_t shownPixel = firstPixel(shown);
    VideoFrame queued = converter.convert(*light, 1, 1, 0, {});
    EXPECT_FALSE(queued.sharesPixelsWith(shown));
    EXPECT_NE(firstPixel(queued), shownPixel);
    // Kept only to compare addresses; it is not read through after the frame is dropped.
    const std::uint8_t* queuedMemory = queued.pixels.get();
    // Lets go of the last reference to these pixels, which makes their memory available for the
    // next frame.
    queued = {};
    // Memory handed back to the allocator would likely go to the next request of its size.
    void* other = av_malloc(std::size_t(shown.bytesPerLine) * 48);
    // The same size as the dropped frame, so its memory fits.
    const VideoFrame next = converter.convert(*light, 2, 1, 0, {});
    av_free(other);
    EXPECT_EQ(next.pixels.get(), queuedMemory) << "the memory of the dropped frame is used again";
    EXPECT_EQ(firstPixel(shown), shownPixel) << "the frame still held keeps its picture";
    // Frames may outlive their converter.
    std::optional<VideoFrameConverter> shortLived(std::in_place);
    // The pixels are read after the converter is gone, and released after that, when there is no
    // converter left to take the memory back.
    VideoFrame survivor = shortLived->convert(*dark, 3, 1, 0, {});
    shortLived.reset();
    EXPECT_EQ(firstPixel(survivor), shownPixel);
    survivor = {};
}

// A picture in one of the decoders' planar YUV layouts, one colour in each quarter: red top left,
// green top right, blue bottom left, white bottom right (BT.601 studio range).
std::unique_ptr<AVFrame, void (*)(AVFrame*)> quartersPicture(AVPixelFormat format, QSize size) {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(),
                                                         [](AVFrame* frame) { av_frame_free(&frame); });
    picture->format = format;
    picture->width = size.width();
    picture->height = size.height();
    EXPECT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
    // One row for each quarter, holding Y, Cb and Cr in the order of the planes.
    const std::uint8_t colours[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}};
    // Tells how far the chroma planes are reduced: by half both ways in 4:2:0, only across in
    // 4:2:2, not at all in 4:4:4.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < 3; ++plane) {
        const int shiftX = plane == 0 ? 0 : descriptor->log2_chroma_w;
        const int shiftY = plane == 0 ? 0 : descriptor->log2_chroma_h;
        // Rounds up, because the last chroma column covers a single luma column when the width is
        // odd: 129 becomes 65. Rounding down would leave that column unset and spoil the picture's
        // right edge.
        const int width = AV_CEIL_RSHIFT(size.width(), shiftX);
        const int height = AV_CEIL_RSHIFT(size.height(), shiftY);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The chroma position is scaled back to luma, so all planes change colour at the
                // same place. The bottom half counts 2 and the right half 1: with a width of 129,
                // chroma column 32 stands for luma column 64 and is the first on the right.
                const int quarter =
                    ((y << shiftY) >= size.height() / 2 ? 2 : 0) + ((x << shiftX) >= size.width() / 2);
                picture->data[plane][y * picture->linesize[plane] + x] = colours[quarter][plane];
            }
        }
    }
    return picture;
}

// Which of the quarters' colours a pixel shows; '?' for none.
char quarterColour(std::uint32_t pixel) {
    // The gap between 60 and 200 is deliberate room: colours blended across two quarters, or
    // pixels never written, match none of the tests and come out as '?'.
    const int red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
    if (red > 200 && green > 200 && blue > 200)
        return 'W';
    if (red > 200 && green < 60 && blue < 60)
        return 'R';
    if (green > 200 && red < 60 && blue < 60)
        return 'G';
    if (blue > 200 && red < 60 && green < 60)
        return 'B';
    return '?';
}

TEST(VideoFrameConverter, EveryViewSizeShowsThePictureToItsEdges) {
    struct Case {
        QSize box;
        int rotation;
        // Corners top left, top right, bottom left, bottom right, then the quarters' middles.
        const char* colours;
    };
    // Each string names the corners and then repeats the order for the middles. Turned clockwise,
    // the blue bottom left moves to the top left, red to the top right, white to the bottom left
    // and green to the bottom right, hence BRWG twice.
    const Case cases[] = {
        {{}, 0, "RGBWRGBW"},
        // Halved once, then scaled the rest of the way; twice; odd widths and heights.
        {{64, 64}, 0, "RGBWRGBW"},
        {{32, 32}, 0, "RGBWRGBW"},
        {{101, 101}, 0, "RGBWRGBW"},
        {{30, 200}, 0, "RGBWRGBW"},
        // Turned a quarter clockwise: the top left corner ends up top right.
        {{40, 40}, 90, "BRWGBRWG"},
    };
    // YUVJ420P stands for full range while the picture has studio values. Read that way white is
    // 235 instead of 255, still above the limit of 200.
    for (const AVPixelFormat format :
         {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P}) {
        // Odd both ways, so the chroma planes cover half a pixel pair at the right and bottom
        // edges.
        const QSize coded(129, 73);
        const auto picture = quartersPicture(format, coded);
        // Kept for all the cases of a format, so it also has to cope with the size and rotation
        // changing from one call to the next.
        VideoFrameConverter converter;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << av_get_pix_fmt_name(format) << " box " << c.box.width()
                                              << "x" << c.box.height() << " rotation " << c.rotation);
            const VideoFrame frame = converter.convert(*picture, 0, 1, c.rotation, c.box);
            ASSERT_FALSE(frame.isNull());
            EXPECT_EQ(QSize(frame.width, frame.height),
                      VideoFrameConverter::frameSize(coded, 1, c.rotation, c.box));
            const int right = frame.width - 1, bottom = frame.height - 1;
            // The corners catch an edge row or column that was not filled. The middles lie well
            // away from the borders between quarters, where scaling blends the colours.
            const QPoint points[] = {{0, 0},
                                     {right, 0},
                                     {0, bottom},
                                     {right, bottom},
                                     {frame.width / 4, frame.height / 4},
                                     {3 * frame.width / 4, frame.height / 4},
                                     {frame.width / 4, 3 * frame.height / 4},
                                     {3 * frame.width / 4, 3 * frame.height / 4}};
            std::string colours;
            for (const QPoint point : points)
                colours += quarterColour(pixelAt(frame, point.x(), point.y()));
            EXPECT_EQ(colours, c.colours);
        }
    }
}

TEST_F(VideoPlayerTest, ExactSeeksShowTheFrameOfTheRequestedTime) {
    // One player goes through all the cases, so each seek starts from where the last one ended,
    // and the order of the cases decides which ones go backwards.
    VideoPlayer player;
    player.setItem(bars());
    struct Case {
        double time;
        int frame;
    };
    // Frame n is on screen from n/25 s until (n+1)/25 s. 37/25 + 0.02 is 1.50 s, inside the span
    // from 1.48 to 1.52 s of frame 37.
    const Case cases[] = {
        {37 / 25.0, 37},        // 12 frames past a keyframe
        {37 / 25.0 + 0.02, 37}, // between two frames: the earlier one is on screen
        {49 / 25.0, 49},        // just before the next keyframe
        {50 / 25.0, 50},        // a keyframe itself
        {12 / 25.0, 12},        // backwards
        {99 / 25.0, 99},        // the last frame
        {0, 0},
        {10.0, 99}, // past the end: the last frame
        {-1.0, 0},  // before the start: the first frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Times outside the item also finish with true; they are not refused.
        EXPECT_EQ(seekAndWait(player, c.time), true);
        const VideoFrame frame = player.currentFrame();
        EXPECT_EQ(barNumber(frame), c.frame);
        // The frame carries its own display time, not the time asked for: a seek to 10 s reports
        // 3.96 s.
        EXPECT_NEAR(frame.time, c.frame / 25.0, 1e-9);
        EXPECT_EQ(frame.width, 128);
        EXPECT_EQ(frame.height, 32);
        EXPECT_EQ(pixelAt(frame, 0, 0) >> 24, 0xffu) << "RGB32 is opaque";
    }
}

TEST(VideoPlayerSeeks, ShowTheLastPictureAtOrBeforeTheTimeInEveryContainer) {
    for (const NumberedClip& clip : numberedClips) {
        SCOPED_TRACE(clip.name);
        const QString path = numberedClip(clip);
        const std::vector<Fixtures::PictureTiming> pictures = Fixtures::pictureTimings(path);
        // Also makes sure that the last two pictures taken below exist.
        ASSERT_GT(pictures.size(), 100u);
        const auto track = loadTrack(path);
        ASSERT_TRUE(track);
        EXPECT_NEAR(track->start, pictures.front().time, 0.001) << "the song's timeline starts the picture";

        std::vector<double> targets;
        // A fixed seed, so the generator yields the same numbers on every run and a failure can be
        // repeated.
        std::mt19937 random(18);
        std::uniform_real_distribution<double> anywhere(0, pictures.back().time);
        for (int i = 0; i < 5; ++i)
            targets.push_back(anywhere(random));
        std::vector<double> keyframes;
        for (const Fixtures::PictureTiming& picture : pictures) {
            // Skips the keyframe at the very start, so the target 1 ms before a keyframe still has
            // a picture at or before it.
            if (picture.key && picture.time > 0.5)
                keyframes.push_back(picture.time);
        }
        ASSERT_FALSE(keyframes.empty());
        // One keyframe from the middle and the last one. On its time the keyframe itself must
        // show; a millisecond earlier it must still be the picture before, which belongs to the
        // previous interval.
        for (const double keyframe : {keyframes[keyframes.size() / 2], keyframes.back()}) {
            targets.push_back(keyframe);
            targets.push_back(keyframe - 0.001);
        }
        // Near the end, and past it.
        const double interval = pictures.back().time - pictures[pictures.size() - 2].time;
        // Halfway between the last two pictures the second to last is still on screen. The two
        // targets after this one, past the last picture's time, both have to show the last.
        targets.push_back(pictures.back().time - interval / 2);
        targets.push_back(pictures.back().time + interval / 2);
        targets.push_back(pictures.back().time + 5);

        VideoPlayer player;
        player.setItem(*track);
        for (const double target : targets) {
            ASSERT_EQ(seekAndWait(player, target), true);
            const VideoFrame frame = player.currentFrame();
            // Serves as the number painted into the picture and as the index into the timings,
            // since the pictures are numbered in display order.
            const int expected = Fixtures::pictureAt(pictures, target);
            EXPECT_EQ(Fixtures::pictureNumber(frame), expected) << "at " << target;
            EXPECT_NEAR(frame.time, pictures[expected].time, 0.001) << "at " << target;
        }
    }
}

TEST(VideoPlayerSeeks, EveryLapOfALoopInALongIntervalStreamStartsOnItsPicture) {
    const QString path = numberedClip(numberedClips[0]);
    const std::vector<Fixtures::PictureTiming> pictures = Fixtures::pictureTimings(path);
    const auto track = loadTrack(path);
    ASSERT_TRUE(track);
    VideoPlayer player;
    // With keyframes 10 s apart, 3.01 s lies about 75 pictures after the nearest earlier one, so
    // the start of a lap can't be decoded directly but has to be worked up to.
    player.setLoop(*track, 3.01, 4.01);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isCurrentItemReady(); }, kLongWait));

    // Recorded inside the signal, because the player may have moved on to a later frame by the
    // time the wait returns.
    std::vector<std::pair<quint64, int>> changes;
    QObject::connect(&player, &VideoPlayer::frameChanged, [&] {
        changes.emplace_back(player.currentItemId(), Fixtures::pictureNumber(player.currentFrame()));
    });
    const quint64 firstItem = player.currentItemId();
    player.setRate(1, 3.01, HostClock::now());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.currentItemId() >= firstItem + 3; }, kLongWait));

    int laps = 0;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        // Only the first picture after a change of item is of interest; pictures within a lap are
        // passed over.
        if (changes[i].first == changes[i - 1].first)
            continue;
        ++laps;
        EXPECT_EQ(changes[i].second, Fixtures::pictureAt(pictures, 3.01)) << "lap " << laps;
    }
    // Without this the test would pass even if no lap change had been recorded.
    EXPECT_GE(laps, 2);
}

TEST_F(VideoPlayerTest, ANewerSeekSupersedesAnOlderOne) {
    VideoPlayer player;
    player.setItem(bars());
    std::vector<std::pair<int, bool>> completions;
    // The second seek follows without the event loop turning in between, so the first has no
    // chance to complete before it is superseded.
    player.seek(3.0, [&](bool finished) { completions.emplace_back(1, finished); });
    player.seek(1.0, [&](bool finished) { completions.emplace_back(2, finished); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 2; }, kLongWait));
    // The superseded seek still gets its completion, with false, and ahead of the newer one's.
    EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(barNumber(player.currentFrame()), 25);

    // A start at a given time is a seek too, and so is a new item.
    player.seek(2.0, [&](bool finished) { completions.emplace_back(3, finished); });
    // Rate 0 with a time and an instant does not play but still moves to 1.0 s, which overrides
    // the seek to 2.0 s.
    player.setRate(0, 1.0, HostClock::now());
    player.seek(2.0, [&](bool finished) { completions.emplace_back(4, finished); });
    player.removeAllItems();
    // Waiting for all completions also keeps a late one from reaching the vector after the test
    // has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 4; }, kLongWait));
    EXPECT_EQ(completions[2], std::make_pair(3, false));
    EXPECT_EQ(completions[3], std::make_pair(4, false));
}

TEST_F(VideoPlayerTest, AStartAtAHostInstantBeginsOnTime) {
    VideoPlayer player;
    player.setItem(bars());
    // Puts the picture of the start in place beforehand, so the start itself does not depend on
    // how long decoding takes.
    ASSERT_EQ(seekAndWait(player, 1.0), true);

    struct Change {
        HostClock::Ticks host;
        int frame;
    };
    std::vector<Change> changes;
    QObject::connect(&player, &VideoPlayer::frameChanged, [&] {
        changes.push_back({HostClock::now(), barNumber(player.currentFrame())});
    });
    // Far enough ahead to observe the player holding still before it begins.
    const HostClock::Ticks startHost = HostClock::now() + HostClock::ticks(0.2);
    player.setRate(1, 1.0, startHost);
    EXPECT_EQ(player.rate(), 1);
    // On a slow machine the instant may have passed already, and the clock would rightly be beyond
    // 1.0.
    if (HostClock::now() < startHost) {
        EXPECT_EQ(player.currentTime(), 1.0);
    }

    // Runs the event loop while the picture plays.
    QTest::qWait(800);
    const HostClock::Ticks now = HostClock::now();
    EXPECT_NEAR(player.currentTime(), 1.0 + HostClock::seconds(now - startHost), 0.001);

    ASSERT_FALSE(changes.empty());
    for (const Change& change : changes) {
        // Changes may be signalled before the start, but they must still show frame 25, the one at
        // 1.0 s.
        if (change.host < startHost) {
            EXPECT_EQ(change.frame, 25) << "the picture held before the start";
        }
    }
    const auto firstMove =
        std::find_if(changes.begin(), changes.end(), [](const Change& c) { return c.frame > 25; });
    ASSERT_NE(firstMove, changes.end());
    // Frame 26 is due 40 ms after the start; a loaded machine may be late, never early.
    EXPECT_GE(firstMove->host, startHost + HostClock::ticks(0.04) - HostClock::ticks(0.001));
    EXPECT_LT(firstMove->host, startHost + HostClock::ticks(0.3));
    // 0.6 s after the start, for example, 15 frames have gone by and frame 40 is due. The
    // tolerance of 3 frames allows 120 ms of lag.
    const int expected = 25 + static_cast<int>(HostClock::seconds(now - startHost) * 25);
    EXPECT_NEAR(barNumber(player.currentFrame()), expected, 3);
}

TEST_F(VideoPlayerTest, AdjustingTheClockMovesThePictureWithoutASeek) {
    VideoPlayer player;
    player.setItem(bars());
    ASSERT_EQ(seekAndWait(player, 1.0), true);
    player.setRate(1);
    QTest::qWait(100);
    const quint64 item = player.currentItemId();

    const HostClock::Ticks now = HostClock::now();
    // Playback is at about 1.1 s here, so the clock jumps some 0.4 s ahead within the same item.
    player.adjustClock(1, 1.5, now);
    // Checked before the event loop turns again: the item must not drop back to waiting even for a
    // moment.
    EXPECT_TRUE(player.isCurrentItemReady()) << "the pictures on their way carry on";
    EXPECT_FALSE(player.currentFrame().isNull());
    EXPECT_EQ(player.currentItemId(), item);
    EXPECT_NEAR(player.currentTime(), 1.5 + HostClock::seconds(HostClock::now() - now), 0.001);
    // 1.5 s lies within frame 37, since 1.5 * 25 is 37.5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barNumber(player.currentFrame()) >= 37; }, kLongWait));
    // Bounds the other side: the picture may have played on a little during the wait, but must not
    // have run away from the clock.
    EXPECT_LE(barNumber(player.currentFrame()), 37 + 5);
}

TEST_F(VideoPlayerTest, AStartALittleAheadIsReachedByPlayingOnToIt) {
    VideoPlayer player;
    player.setItem(bars());
    ASSERT_EQ(seekAndWait(player, 1.0), true);
    player.setRate(1);
    QTest::qWait(100);

    // Due 0.5 s on at an instant 0.3 s away: the clock runs from 0.2 s on now, rather than the
    // start's picture standing 0.3 s early.
    const HostClock::Ticks now = HostClock::now();
    const double from = player.currentTime() + 0.2;
    // Both points lie on the same line: from + 0.3 at 0.3 s from now means from at this instant,
    // so the clock can step 0.2 s ahead and simply run.
    player.setRate(1, from + 0.3, now + HostClock::ticks(0.3));
    EXPECT_TRUE(player.isCurrentItemReady()) << "no seek";
    EXPECT_NEAR(player.currentTime(), from + HostClock::seconds(HostClock::now() - now), 0.001);
    QTest::qWait(100);
    const double shown = player.currentTime();
    // About 0.1 s after the call the requested start still lies ahead, so what is checked next is
    // the picture on the way to it.
    EXPECT_LT(shown, from + 0.3);
    EXPECT_NEAR(barNumber(player.currentFrame()), std::floor(shown * 25), 2);
}

TEST_F(VideoPlayerTest, LapsAreNewItemsWhoseFirstFrameIsReadyAtTheWrap) {
    VideoPlayer player;
    // Frames 25 to 39; frame 40 begins the next lap.
    player.setLoop(bars(), 1.0, 1.6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isCurrentItemReady(); }, kLongWait));

    struct Change {
        quint64 item;
        int frame;
        bool ready;
    };
    // Item, frame and readiness are taken together at the signal, so they describe the same
    // moment.
    std::vector<Change> changes;
    QObject::connect(&player, &VideoPlayer::frameChanged, [&] {
        const int frame = barNumber(player.currentFrame());
        changes.push_back({player.currentItemId(), frame, player.isCurrentItemReady()});
    });
    const quint64 firstItem = player.currentItemId();
    const HostClock::Ticks startHost = HostClock::now();
    player.setRate(1, 1.0, startHost);

    ASSERT_TRUE(QTest::qWaitFor([&] { return player.currentItemId() >= firstItem + 3; }, kLongWait));
    const HostClock::Ticks now = HostClock::now();
    // The clock runs on through the wraps: 1.0 plus the time since the start, modulo the lap.
    const double expected = 1.0 + std::fmod(HostClock::seconds(now - startHost), 0.6);
    // Near a wrap the two values may fall on different sides of it: 1.5998 and 1.0001 are 0.5997
    // apart, yet only 0.0003 in the loop. The remainder by 0.6 measures that shorter way round.
    EXPECT_NEAR(std::remainder(player.currentTime() - expected, 0.6), 0, 0.001);

    int wraps = 0;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        // Frames before the loop or from 40 on would mean that decoding had run past the bounds of
        // the lap.
        EXPECT_GE(changes[i].frame, 25);
        EXPECT_LE(changes[i].frame, 39);
        if (changes[i].item == changes[i - 1].item)
            continue;
        ++wraps;
        // Item ids only grow from lap to lap, which is what lets the wait above compare with
        // firstItem + 3.
        EXPECT_GT(changes[i].item, changes[i - 1].item);
        EXPECT_EQ(changes[i].frame, 25) << "lap " << wraps << " began with its first frame";
        // A new lap must not become current before its picture is there, or the view would show a
        // gap at each wrap.
        EXPECT_TRUE(changes[i].ready);
    }
    EXPECT_GE(wraps, 2);
}

TEST_F(VideoPlayerTest, AnItemEndHoldsTheLastFrameOrAdvances) {
    VideoPlayer player;
    player.setItem(bars());
    // Starts just before the end, so the end is reached after 0.2 s.
    player.setRate(1, bars().end - 0.2, HostClock::now());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.rate() == 0; }, kLongWait));
    // Compared exactly: the clock is set to the end, not left wherever the last check found it.
    EXPECT_EQ(player.currentTime(), bars().end);
    // Waited for separately, as the clock may stop before the last frame has been shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return barNumber(player.currentFrame()) == 99; }, kLongWait));

    // The item is still current after holding, so it can be started again to reach its end the
    // other way.
    player.setActionAtItemEnd(VideoPlayer::ActionAtItemEnd::Advance);
    player.setRate(1, bars().end - 0.2, HostClock::now());
    // Nothing is queued after this item, so advancing leaves the player empty, which it reports as
    // id 0, no frame and time 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.currentItemId() == 0; }, kLongWait));
    EXPECT_TRUE(player.currentFrame().isNull());
    EXPECT_EQ(player.currentTime(), 0);
}

TEST_F(VideoPlayerTest, FramesFollowTheViewSizeAlsoWhilePaused) {
    VideoPlayer player;
    player.setItem(bars());
    ASSERT_EQ(seekAndWait(player, 1.0), true);
    EXPECT_EQ(player.currentFrame().width, 128);

    int changes = 0;
    QObject::connect(&player, &VideoPlayer::frameChanged, [&] { ++changes; });
    // No seek and no playback follow, so the new frame has to come from the change of size alone.
    player.setFrameSize(QSize(64, 64));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, kLongWait));
    VideoFrame frame = player.currentFrame();
    // 128 x 32 is fitted into the view with its proportions kept, so the width decides and the
    // height is 16.
    EXPECT_EQ(QSize(frame.width, frame.height), QSize(64, 16));
    EXPECT_EQ(barNumber(frame), 25);

    // Frames are not enlarged beyond the picture, so this returns to 128 x 32. The wait is on the
    // width because the change counter is already above zero.
    player.setFrameSize(QSize(1000, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.currentFrame().width == 128; }, kLongWait));
    EXPECT_EQ(player.currentFrame().height, 32);
}

TEST_F(VideoPlayerTest, RotatedPicturesAreTurnedUpright) {
    const auto track = loadTrack(rotatedCornerVideo());
    ASSERT_TRUE(track);
    VideoPlayer player;
    player.setItem(*track);
    ASSERT_EQ(seekAndWait(player, 0), true);
    const VideoFrame frame = player.currentFrame();
    // A quarter turn swaps 64 x 48 to 48 x 64, which puts the 16 pixel box at x 0 to 15 and y 48
    // to 63.
    ASSERT_EQ(QSize(frame.width, frame.height), QSize(48, 64));
    // The matrix turns the picture counterclockwise (ffmpeg shows it so): the box top left
    // ends up bottom left.
    EXPECT_GT(green(pixelAt(frame, 4, 60)), 200);
    EXPECT_LT(green(pixelAt(frame, 4, 4)), 50);
    EXPECT_LT(green(pixelAt(frame, 44, 4)), 50);
    EXPECT_LT(green(pixelAt(frame, 44, 60)), 50);
}

TEST_F(VideoPlayerTest, OddPixelFormatsAreShownInTheirColours) {
    struct Case {
        const char* name;
        QStringList encoding;
        const char* file;
    };
    // Ten bits in a sample, a single plane without chroma, and indices into a palette: none of
    // them has the 8-bit planar layout of the other videos.
    const Case cases[] = {
        {"yuv444p10", {"-c:v", "libx264", "-pix_fmt", "yuv444p10le"}, "deep.mp4"},
        {"gray", {"-c:v", "ffv1", "-pix_fmt", "gray"}, "gray.mkv"},
        {"pal8", {"-c:v", "png", "-pix_fmt", "pal8"}, "palette.mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeVideo(
            c.file, QStringList{"-f", "lavfi", "-i", "color=c=0x3366cc:s=64x48:r=25:d=1"} + c.encoding);
        // The colour as ffmpeg itself shows the file (the encoding may have changed it).
        const QString reference = videoPath(QStringLiteral("%1.bgra").arg(c.file));
        // The colour is the same throughout, so the first frame can stand for the one at 0.5 s
        // that the player shows.
        Fixtures::ffmpeg({"-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", reference});
        QFile referenceFile(reference);
        ASSERT_TRUE(referenceFile.open(QIODevice::ReadOnly));
        const QByteArray expected = referenceFile.readAll();
        // Four bytes for each pixel without padding between rows, which the offset computed below
        // relies on.
        ASSERT_EQ(expected.size(), 64 * 48 * 4);

        const auto track = loadTrack(path);
        ASSERT_TRUE(track);
        VideoPlayer player;
        player.setItem(*track);
        ASSERT_EQ(seekAndWait(player, 0.5), true);
        ASSERT_TRUE(player.isCurrentItemReady());
        const VideoFrame frame = player.currentFrame();
        ASSERT_EQ(QSize(frame.width, frame.height), QSize(64, 48));
        for (const QPoint at : {QPoint(0, 0), QPoint(32, 24), QPoint(63, 47)}) {
            const std::uint32_t pixel = pixelAt(frame, at.x(), at.y());
            // The reference has its bytes in the order blue, green, red, alpha, while the player's
            // pixel is taken apart as a number with red in bits 16 to 23. Hence red is compared
            // with index 2 and blue with index 0.
            const auto* want =
                reinterpret_cast<const std::uint8_t*>(expected.constData()) + (at.y() * 64 + at.x()) * 4;
            EXPECT_EQ(pixel >> 24, 0xffu);
            // Allows for the two conversions rounding differently.
            EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xff), want[2], 12);
            EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xff), want[1], 12);
            EXPECT_NEAR(static_cast<int>(pixel & 0xff), want[0], 12);
        }
    }
}

TEST_F(VideoPlayerTest, BadInputShowsNoPictureAndNeverBlocks) {
    const QStringList paths = {zeroedVideo(), hugeDeclaredVideo(), videoPath(QStringLiteral("missing.mp4"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Built by hand, because loading gives no track for these files; the end gives the item a
        // length to seek and play in.
        VideoTrack track;
        track.path = path;
        track.end = 2;
        VideoPlayer player;
        player.setItem(track);
        // The seek has to complete although there is no picture to show, otherwise a caller
        // waiting for it would hang.
        EXPECT_EQ(seekAndWait(player, 0.5), true);
        player.setRate(1);
        QTest::qWait(300);
        EXPECT_FALSE(player.isCurrentItemReady());
        EXPECT_TRUE(player.currentFrame().isNull());
        // The item stays current, so the player reports a file without a picture differently from
        // having no item.
        EXPECT_NE(player.currentItemId(), 0u);
    }
}

TEST(VideoPlayerSeeks, AJumpInTheTimestampsStillShowsAPictureWithoutHoldingUpTheWindow) {
    // Two MPEG-TS recordings one after the other, the second stamped 1000 s later, as a broadcast
    // recording across a timestamp jump has them.
    const QString first = makeVideo(
        "before jump.ts", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=3", "-c:v", "libx264", "-g", "25"});
    const QString second =
        makeVideo("after jump.ts", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=3", "-c:v", "libx264", "-g",
                                    "25", "-output_ts_offset", "1000"});
    const QString joined = videoPath(QStringLiteral("jump.ts"));
    QFile out(joined);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // MPEG-TS is a plain sequence of packets, so two recordings written one after the other are a
    // readable stream.
    for (const QString& part : {first, second}) {
        QFile in(part);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        out.write(in.readAll());
    }
    // Flushes the data before other readers open the file.
    out.close();
    const std::vector<Fixtures::PictureTiming> pictures = Fixtures::pictureTimings(joined);
    const auto track = loadTrack(joined);
    ASSERT_TRUE(track);

    // The window's event loop keeps turning however long the decoder searches.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 longestPause = 0;
    QTimer turns;
    // Measures the time between two turns of the event loop. The timer is due every 5 ms, so a
    // much longer gap means that something kept the thread busy.
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { longestPause = std::max(longestPause, sinceTurn.restart()); });
    turns.start(5);

    VideoPlayer player;
    player.setItem(*track);
    // 500 s falls into the gap, where the last picture of the first recording is expected. The
    // last target goes back across the jump.
    for (const double target : {1.0, 500.0, 1000.5, 2.0}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(seekAndWait(player, target), true);
        const VideoFrame frame = player.currentFrame();
        ASSERT_FALSE(frame.isNull());
        EXPECT_NEAR(frame.time, pictures[Fixtures::pictureAt(pictures, target)].time, 0.001);
    }
    // Milliseconds: far above the timer's 5, to allow for a loaded machine.
    EXPECT_LT(longestPause, 500);
}

TEST_F(VideoPlayerTest, ReplacingTheFileDropsTheOldPicture) {
    VideoPlayer player;
    player.setItem(bars());
    ASSERT_EQ(seekAndWait(player, 1.0), true);
    ASSERT_FALSE(player.currentFrame().isNull());
    const quint64 first = player.currentItemId();

    VideoTrack missing;
    missing.path = videoPath(QStringLiteral("missing.mp4"));
    // The checks follow without the event loop turning, so the old picture has to go within the
    // call, not when the new file turns out to be missing.
    player.setItem(missing);
    EXPECT_NE(player.currentItemId(), first);
    EXPECT_TRUE(player.currentFrame().isNull());

    player.setItem(bars());
    // Comes right after setting the item, while its loading can't have reported back yet; the
    // player must be empty at once all the same.
    player.removeAllItems();
    EXPECT_EQ(player.currentItemId(), 0u);
    EXPECT_EQ(player.currentTime(), 0);
    EXPECT_FALSE(player.isCurrentItemReady());
}

// Calling the player from a second thread has to abort the process with a message that contains
// currentThread. The statement runs in a child process, so the test program itself survives.
TEST(VideoPlayerDeathTest, IsUsedOnlyOnItsOwnThread) {
    // The forked child makes its own player, so no other thread matters there.
    EXPECT_DEATH(
        {
            VideoPlayer player;
            std::thread([&] { player.currentTime(); }).join();
        },
        "currentThread");
}
