#include "platform/VideoDecoder.h"
#include "platform/VideoShedding.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

using Level = VideoShedding::Level;

TEST(VideoShedding, StepsDownWhenLateAndBackWhenAheadForLonger) {
    // Pictures 20 ms apart; each reading is one decoded picture.
    struct Reading {
        double host;
        double lag;
        Level level;
        bool jump;
    };
    const Reading readings[] = {
        {0.0, -0.05, Level::Full, false},
        {0.1, 0.01, Level::Full, false},         // late by less than a picture: nothing to shed
        {0.2, 0.03, Level::NonReference, false}, // late: pictures no other refers to are left out
        {0.3, 0.15, Level::NonReference, false}, // well behind; give that a moment to help
        {0.5, 0.15, Level::NonReference, false},
        {0.56, 0.2, Level::NonReference, true},   // a quarter second later still: jump ahead
        {0.6, 0.7, Level::Bidirectional, true},   // far behind right after a jump: jump, leave out more
        {1.0, -0.1, Level::Bidirectional, false}, // ahead from here on ...
        {1.9, -0.1, Level::Bidirectional, false},
        {2.0, -0.1, Level::NonReference, false}, // ... for a second: one level back up
        {2.5, 0.05, Level::NonReference, false}, // behind again soon after: the next wait doubles
        {3.0, -0.1, Level::NonReference, false},
        {4.0, -0.1, Level::NonReference, false},
        {5.0, -0.1, Level::Full, false},
        {5.5, 0.6, Level::NonReference, false}, // far behind: first the lightest step
        {5.6, 0.6, Level::NonReference, true},  // the last jump was long ago: this level may do
        {5.7, 0.6, Level::Bidirectional, true},
        {5.8, 0.6, Level::Keyframes, true},
        {5.9, 0.6, Level::Keyframes, true}, // nothing left to leave out but jumps
    };
    VideoShedding shedding;
    for (const Reading& reading : readings) {
        const VideoShedding::Step step = shedding.observe(reading.lag, 0.02, reading.host);
        EXPECT_EQ(step.level, reading.level) << "at " << reading.host;
        EXPECT_EQ(step.jumpAhead.has_value(), reading.jump) << "at " << reading.host;
        if (step.jumpAhead) {
            EXPECT_GE(*step.jumpAhead, 0.1) << "the keyframe must come after the clock";
        }
    }
}

TEST(VideoDecoderShedding, LeavesOutUnreferencedPicturesAndJumpsToTheNextKeyframe) {
    // MPEG-2 with two B-frames between its I and P pictures and a keyframe every 12 pictures.
    const QString path = TestEnvironment::home() + QStringLiteral("/shedding.ts");
    if (!QFile::exists(path))
        Fixtures::numberedVideo(path, 6, 25, {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"});
    const std::vector<Fixtures::PictureTiming> pictures = Fixtures::pictureTimings(path);
    auto decoder = VideoDecoder::open(path);
    ASSERT_TRUE(decoder);

    decoder->seek(1.0);
    const auto first = decoder->next();
    ASSERT_TRUE(first);
    // The times of the next `count` pictures; fewer when the decoder runs out.
    const auto nextTimes = [&](int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const auto picture = decoder->next();
            if (!picture)
                break;
            times.push_back(picture->time);
        }
        return times;
    };

    decoder->setShedding(Level::NonReference);
    const std::vector<double> times = nextTimes(6);
    ASSERT_EQ(times.size(), 6u);
    const double interval = pictures[1].time - pictures[0].time;
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 3 * interval, 0.001) << "only I and P pictures";

    decoder->setShedding(Level::Full);
    decoder->skipToKeyframeAfter(3.01);
    const auto jumped = decoder->next();
    ASSERT_TRUE(jumped);
    const auto keyframe =
        std::find_if(pictures.begin(), pictures.end(),
                     [](const Fixtures::PictureTiming& p) { return p.key && p.time >= 3.01; });
    ASSERT_NE(keyframe, pictures.end());
    EXPECT_NEAR(jumped->time, keyframe->time, 0.001);
    const auto after = decoder->next();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->time - jumped->time, interval, 0.001) << "and every picture again from there";

    decoder->setShedding(Level::Keyframes);
    const std::vector<double> keyframeTimes = nextTimes(4);
    ASSERT_EQ(keyframeTimes.size(), 4u);
    // The pictures the decoder already had under way come first.
    EXPECT_NEAR(keyframeTimes[3] - keyframeTimes[2], 12 * interval, 0.001) << "only keyframes";
}
