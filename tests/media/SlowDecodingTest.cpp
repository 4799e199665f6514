// Runs with LORVANE_TEST_VIDEO_DECODE_DELAY set (see CMakeLists.txt): every decoded picture takes
// 25 ms more, so decoding all 50 pictures a second is slower than real time.

#include "platform/VideoPlayer.h"
#include "support/Fixtures.h"
#include "support/SyncRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

TEST(SlowDecoding, PicturesStayCloseToWhatIsHeardAndKeepComing) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("LORVANE_TEST_VIDEO_DECODE_DELAY"));
    struct Case {
        const char* name;
        const char* x264;
        // Pictures a second that must still go up in every third of the run.
        double fewestPerSecond;
    };
    const Case cases[] = {
        // Every other picture a B-frame that nothing refers to, a keyframe every second: leaving
        // out the B-frames keeps 25 pictures a second; decoding them all, none would come.
        {"b-frames", "keyint=50:min-keyint=50:scenecut=0:bframes=1:b-adapt=0", 12},
        // Every picture referred to and keyframes 2 s apart: only jumps to keyframes ahead of the
        // clock keep up, and each keyframe must wait for its time rather than go up early.
        {"all referred to", "keyint=100:min-keyint=100:scenecut=0:bframes=0", 0.4},
    };
    for (const Case& tested : cases) {
        SCOPED_TRACE(tested.name);
        // 50 pictures a second and a tone for the sound.
        const QString video = TestEnvironment::home() + "/fifty-" + QString::number(&tested - cases) + ".mp4";
        Fixtures::numberedVideo(video, 14, 50,
                                {"-f", "lavfi", "-i", "sine=frequency=330:duration=14", "-c:v", "libx264",
                                 "-x264-params", tested.x264, "-c:a", "aac", "-shortest"});
        TempoModel model;
        ASSERT_TRUE(SyncRun::open(model, video)) << model.status();
        model.setPlayhead(1.0);
        const double seconds = 12;
        const SyncRun::Run run = SyncRun::play(model, seconds);
        ASSERT_FALSE(run.pictures.empty());

        // Per third of the run after the first second: the worst distance of a picture put up
        // from what is heard, and how many went up.
        const double first = run.pictures.front().hostSeconds;
        const double third = (seconds - 1) / 3;
        double worst[3] = {0, 0, 0};
        int count[3] = {0, 0, 0};
        for (const SyncRun::Picture& picture : run.pictures) {
            const double since = picture.hostSeconds - first - 1;
            if (since < 0 || since >= 3 * third)
                continue;
            const auto part = static_cast<std::size_t>(since / third);
            worst[part] = std::max(worst[part], std::abs(picture.difference));
            ++count[part];
        }
        for (std::size_t part = 0; part < 3; ++part) {
            SCOPED_TRACE(part);
            EXPECT_LT(worst[part], 0.1) << "never a picture out of step";
            EXPECT_GT(count[part] / third, tested.fewestPerSecond) << "pictures keep coming";
        }
    }
}

TEST(SlowDecoding, APictureTooLateForItsTimeGivesWayToTheNextKeyframe) {
    // 50 pictures a second, every one referred to, keyframes 2 s apart: the 95 pictures from a
    // keyframe to 1.9 s past it take more than 2 s to decode.
    const QString video = TestEnvironment::home() + "/keyframes-2s.mp4";
    Fixtures::numberedVideo(
        video, 12, 50, {"-c:v", "libx264", "-x264-params", "keyint=100:min-keyint=100:scenecut=0:bframes=0"});
    QObject context;
    auto track = std::make_shared<std::optional<std::optional<VideoTrack>>>();
    VideoTrack::load(video, &context,
                     [track](std::optional<VideoTrack> loaded) { *track = std::move(loaded); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->has_value(); }, 30'000));
    ASSERT_TRUE(track->value());
    VideoPlayer player;
    player.setItem(*track->value());
    const auto seek = [&player](double time) {
        auto finished = std::make_shared<bool>(false);
        player.seek(time, [finished](bool) { *finished = true; });
        return QTest::qWaitFor([&] { return *finished; }, 30'000);
    };

    // Paused, the picture asked for shows however long it takes.
    ASSERT_TRUE(seek(1.9));
    EXPECT_EQ(Fixtures::pictureNumber(player.currentFrame()), 95);

    // Playing, the clock has run far past 5.9 s by the time its picture is decoded: that picture
    // and the ones after it never go up late; the next keyframe goes up at its own time.
    struct PutUp {
        int number;
        double clock;
    };
    std::vector<PutUp> putUp;
    QObject::connect(&player, &VideoPlayer::frameChanged, [&] {
        putUp.push_back({Fixtures::pictureNumber(player.currentFrame()), player.currentTime()});
    });
    player.setRate(1);
    ASSERT_TRUE(seek(5.9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !putUp.empty(); }, 30'000));
    const int first = putUp.front().number;
    EXPECT_EQ(first % 100, 0) << "a keyframe, not picture " << first;
    EXPECT_GE(first, 400) << "ahead of the clock when the jump was made";
    for (const PutUp& picture : putUp)
        EXPECT_GE(picture.clock, picture.number / 50.0 - 0.001)
            << "picture " << picture.number << " went up early";
}
