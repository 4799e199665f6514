// Runs with LORVANE_TEST_VIDEO_DECODE_DELAY set (see CMakeLists.txt): every decoded picture takes
// 25 ms more, so decoding all 50 pictures a second is slower than real time.

#include "support/Fixtures.h"
#include "support/SyncRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
