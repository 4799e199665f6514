#include "support/SyncRun.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A small video whose sound and picture share the file's timeline, a keyframe every second.
const QString& testVideo() {
    static const QString path = [] {
        const QString file = TestEnvironment::home() + "/sync test.mp4";
        Fixtures::toneVideo(file, 24, "320x240");
        return file;
    }();
    return path;
}

// After the first second every picture goes up within a generous bound of what is heard at that
// instant (a broken synchroniser drifts by whole seconds, a working one by milliseconds), and
// pictures keep coming at the video's pace.
void expectInStep(const SyncRun::Run& run, double seconds, double picturesPerSecond) {
    ASSERT_GT(run.samples.size(), seconds * 30) << "the clocks were read every frame";
    ASSERT_FALSE(run.pictures.empty());
    const double first = run.samples.front().hostSeconds;
    double worst = 0;
    int counted = 0;
    for (const SyncRun::Picture& picture : run.pictures) {
        if (picture.hostSeconds - first > 1.0) {
            worst = std::max(worst, std::abs(picture.difference));
            ++counted;
        }
    }
    EXPECT_LT(worst, 0.1);
    EXPECT_GT(counted, (seconds - 1) * picturesPerSecond * 0.8);
}

} // namespace

TEST(SyncRun, ThePictureFollowsTheSound) {
    for (double rate : {1.0, 0.75}) {
        TempoModel model;
        ASSERT_TRUE(SyncRun::open(model, testVideo())) << model.status();
        model.setTargetBPM(model.sourceBPM() * rate);
        model.setPlayhead(1.0);
        expectInStep(SyncRun::play(model, 20), 20, 25 * rate);
    }
}

TEST(SyncRun, ThePictureWrapsWithTheLoop) {
    TempoModel model;
    ASSERT_TRUE(SyncRun::open(model, testVideo())) << model.status();
    model.setPassage(1.0, 2.5);
    expectInStep(SyncRun::play(model, 20), 20, 25);
}
