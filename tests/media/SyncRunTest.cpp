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

// After the first second the picture stays within a generous bound of what is heard: a broken
// synchroniser drifts by whole seconds, a working one by milliseconds.
void expectInStep(const std::vector<SyncRun::Sample>& samples, double seconds) {
    ASSERT_GT(samples.size(), seconds * 30) << "the clocks were read every frame";
    const double first = samples.front().hostSeconds;
    double worst = 0;
    for (const SyncRun::Sample& sample : samples) {
        if (sample.hostSeconds - first > 1.0)
            worst = std::max(worst, std::abs(sample.difference));
    }
    EXPECT_LT(worst, 0.1);
}

} // namespace

TEST(SyncRun, ThePictureFollowsTheSound) {
    for (double rate : {1.0, 0.75}) {
        TempoModel model;
        ASSERT_TRUE(SyncRun::open(model, testVideo())) << model.status();
        model.setTargetBPM(model.sourceBPM() * rate);
        model.setPlayhead(1.0);
        expectInStep(SyncRun::play(model, 20), 20);
    }
}

TEST(SyncRun, ThePictureWrapsWithTheLoop) {
    TempoModel model;
    ASSERT_TRUE(SyncRun::open(model, testVideo())) << model.status();
    model.setPassage(1.0, 2.5);
    expectInStep(SyncRun::play(model, 20), 20);
}
