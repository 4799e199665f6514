/*
 * Drives VideoSync by hand, without files, threads or real time. VideoSync reads its clock, the
 * heard position and the player's state from a Rig, and FakePlayer records the seeks, timed starts
 * and clock adjustments it asks for. A typical test loads a track, sets when and what the sound is
 * heard, calls start, completes the last seek and calls tick; it then moves the clock and the
 * picture and ticks again. Nothing advances by itself: a seek stays in flight until its completion
 * is called. The learned lap hold lives in QSettings, which tests share, so those that set it
 * remove it again.
 */
#include "media/VideoSync.h"
#include "platform/VideoPlayback.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <deque>

namespace {

// A player whose clock and seeks the test drives.
struct FakePlayer : VideoPlayback {
    struct Seek {
        double time;
        SeekCompletion completion;
    };
    struct TimedStart {
        double rate;
        // Empty when the start names no position and the picture runs on from where it is.
        std::optional<double> time;
        HostClock::Ticks host;
    };
    struct Adjustment {
        double rate;
        double time;
        HostClock::Ticks host;
    };
    // Grows with every placement, so an id seen before never comes back. A test raises it by hand
    // to play a looper moving on to its next lap.
    quint64 itemId = 0;
    std::optional<std::pair<double, double>> loop;
    double time = 0;
    double playerRate = 0;
    std::vector<Seek> seeks;
    std::vector<TimedStart> timedStarts;
    std::vector<Adjustment> adjustments;
    int itemsPlaced = 0;

    void setItem(const VideoTrack&) override {
        itemId += 1;
        // An empty loop therefore tells a test that a plain item was placed last.
        loop.reset();
        ++itemsPlaced;
    }
    void setLoop(const VideoTrack&, double start, double end) override {
        itemId += 1;
        loop = std::pair{start, end};
        ++itemsPlaced;
    }
    void removeAllItems() override { itemId += 1000; }
    quint64 currentItemId() override { return itemId; }
    bool isCurrentItemReady() override { return true; }
    void setActionAtItemEnd(ActionAtItemEnd) override {}
    double currentTime() override { return time; }
    double rate() override { return playerRate; }
    void setRate(double rate) override { playerRate = rate; }
    // Takes the rate at once even if host lies ahead, and leaves time alone: a test places the
    // picture itself before the next tick.
    void setRate(double rate, std::optional<double> at, HostClock::Ticks host) override {
        playerRate = rate;
        timedStarts.push_back({rate, at, host});
    }
    // Unlike a timed start, this moves time at once.
    void adjustClock(double rate, double at, HostClock::Ticks host) override {
        playerRate = rate;
        time = at;
        adjustments.push_back({rate, at, host});
    }
    void pause() override { playerRate = 0; }
    void seek(double to, SeekCompletion completion) override { seeks.push_back({to, std::move(completion)}); }
};

// A sound whose heard position the test sets.
struct FakeSound : HeardSound {
    bool isPlaying = true;
    double rate = 1;
    HostClock::Ticks startHost = 0;
    // Takes the host instant, so a test decides what the sound answers for later instants as well
    // as for now.
    std::function<double(HostClock::Ticks)> heardAt = [](HostClock::Ticks) { return 0.0; };
    bool playing() const override { return isPlaying; }
    std::optional<double> playbackRate() const override { return rate; }
    std::optional<HostClock::Ticks> heardStartHost() override { return startHost; }
    std::optional<double> heardPlayhead(HostClock::Ticks host) override { return heardAt(host); }
    double playhead() const override { return 0; }
};

// A synchroniser with a video already loaded, driven by a fake player, sound and host clock.
struct Rig {
    FakeSound sound;
    // Owned by sync, and valid only as long as sync lives.
    FakePlayer* player;
    // Starting at 1000 s leaves room for a sound that began earlier, and gives the heard clocks
    // below round numbers: 1000 - 990 is song time 10.
    HostClock::Ticks now = HostClock::ticks(1000);
    // Declared last so that it is destroyed first, while the sound and the clock it refers to
    // still exist.
    std::unique_ptr<VideoSync> sync;

    Rig() {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        // The sound's address and the clock's captured this both point into the Rig, so it must
        // stay where it was built.
        sync = std::make_unique<VideoSync>(&sound, std::move(fake), [this] { return now; });
    }
    // Moves the host clock only; the picture's time has to be set separately.
    void advance(double seconds) { now += HostClock::ticks(seconds); }
};

} // namespace

// The synchroniser needs a loaded track; give it one without files or threads.
struct VideoSyncAccess {
    static void loadTrack(VideoSync& sync, double end) {
        VideoTrack track;
        track.end = end;
        sync.m_composition = track;
        sync.m_videoEnd = end;
        sync.m_hasVideo = true;
        sync.setItems(std::nullopt, 1);
    }
    static double lapCut(const VideoSync& sync) { return sync.m_lapCut; }
};

namespace {

// The default end of 60 s lies beyond every position used in these tests, so the picture's end
// matters only where a shorter one is passed.
Rig& loaded(Rig& rig, double end = 60) {
    VideoSyncAccess::loadTrack(*rig.sync, end);
    return rig;
}

// Starts the picture with the sound already audible, lets the start settle, and returns the
// player's rate after one more tick with the picture `diff` seconds off.
double rateAfterTick(double diff, double soundRate = 1) {
    Rig rig;
    loaded(rig);
    rig.sound.rate = soundRate;
    rig.sound.startHost = rig.now - HostClock::ticks(1);
    // A heard position that stands still makes the offset at the second tick exactly diff.
    rig.sound.heardAt = [](HostClock::Ticks) { return 10.0; };
    rig.sync->start(10, std::nullopt);
    rig.player->seeks.back().completion(true);
    rig.sync->tick(); // first tick: the sound is audible already, so a resync
    // A second passes so that the start has settled; the tick after it may then trim the rate.
    rig.advance(1);
    rig.player->time = 10 + diff;
    // Back to the sound's rate, so that the value returned shows what the last tick made of it.
    rig.player->playerRate = soundRate;
    rig.sync->tick();
    return rig.player->playerRate;
}

} // namespace

TEST(VideoSync, ABurstOfJumpsEndsInOneSeekToTheLatest) {
    Rig rig;
    loaded(rig);
    // Forgets whatever loading asked for, so that the counts below are of the jumps alone.
    rig.player->seeks.clear();
    rig.sync->show(1);
    rig.sync->show(2);
    rig.sync->show(3);
    ASSERT_EQ(rig.player->seeks.size(), 1u) << "one seek in flight";
    // Completing the first seek sends the newest target, 3; the jump to 2 is never sought.
    rig.player->seeks[0].completion(true);
    ASSERT_EQ(rig.player->seeks.size(), 2u);
    EXPECT_EQ(rig.player->seeks[1].time, 3);
    rig.player->seeks[1].completion(true);
    EXPECT_EQ(rig.player->seeks.size(), 2u) << "nothing more pending";
}

TEST(VideoSync, LoopsAreCutShortByTheLapHold) {
    QSettings().setValue("videoLapHold", 0.05);
    struct Case {
        double low;
        double high;
        double rate;
        double cut;
    };
    // The cut is the hold times the rate: 0.05 * 0.8 = 0.04 and 0.05 * 2 = 0.1. In the loop of 0.1
    // s, 0.05 would be half a lap, and the cut is held to 0.025, a quarter of it.
    for (const Case& c : {Case{10, 12, 0.8, 0.04}, Case{10, 10.1, 1, 0.025}, Case{10, 12, 2, 0.1}}) {
        Rig rig;
        loaded(rig);
        rig.sound.rate = c.rate;
        rig.sync->start(c.low, std::pair{c.low, c.high});
        EXPECT_NEAR(VideoSyncAccess::lapCut(*rig.sync), c.cut, 1e-12);
        ASSERT_TRUE(rig.player->loop);
        EXPECT_NEAR(rig.player->loop->second, c.high - c.cut, 1e-12);
    }
    // The player shows each lap's first picture at the seam: without a learned hold, no cut.
    QSettings().remove("videoLapHold");
    Rig rig;
    loaded(rig);
    rig.sync->start(10, std::pair{10.0, 12.0});
    ASSERT_TRUE(rig.player->loop);
    EXPECT_EQ(rig.player->loop->second, 12.0);
}

TEST(VideoSync, ALoopAfterThePicturesEndPlaysToTheEnd) {
    Rig rig;
    loaded(rig, 8);
    // The pictures end at 8, before the loop begins at 9, so there is nothing to repeat.
    rig.sync->start(9, std::pair{9.0, 11.0});
    EXPECT_FALSE(rig.player->loop) << "no looper";
}

TEST(VideoSync, TrimsTheRateProportionally) {
    // The factor is 1 - 4 * diff: 0.03 s ahead gives 0.88, and at a sound rate of 0.5 that becomes
    // 0.44. For 0.1 s behind it would be 1.4, which the limit brings down to 1.2.
    EXPECT_NEAR(rateAfterTick(0.03), 0.88, 1e-9) << "ahead: slowed";
    EXPECT_NEAR(rateAfterTick(-0.1), 1.2, 1e-9) << "behind: sped up by at most 20 %";
    EXPECT_EQ(rateAfterTick(0.0008), 1) << "close enough: the sound's rate";
    EXPECT_NEAR(rateAfterTick(0.03, 0.5), 0.44, 1e-9);
}

TEST(VideoSync, StartsThePictureWhenTheSoundBecomesAudible) {
    Rig rig;
    loaded(rig);
    rig.sound.startHost = rig.now + HostClock::ticks(0.08);
    rig.sync->start(5, std::nullopt);
    // The seek has to finish before the tick, which then issues the timed start.
    rig.player->seeks.back().completion(true);
    rig.sync->tick();
    ASSERT_EQ(rig.player->timedStarts.size(), 1u);
    EXPECT_EQ(rig.player->timedStarts[0].host, rig.sound.startHost);
    EXPECT_FALSE(rig.player->timedStarts[0].time) << "carries on from where the start put it";
}

TEST(VideoSync, ThePictureClockRunsWithTheSoundWhileASlowFirstSeekDecodes) {
    Rig rig;
    loaded(rig);
    rig.sound.startHost = rig.now + HostClock::ticks(0.08);
    // Song time is 5 at the Rig's first instant, 1000 s, and 5.1 after the first advance.
    rig.sound.heardAt = [](HostClock::Ticks host) { return HostClock::seconds(host) - 995; };
    rig.sync->start(5, std::nullopt);
    rig.sync->tick();
    EXPECT_TRUE(rig.player->adjustments.empty()) << "nothing heard yet: the seek's picture waits for it";

    rig.advance(0.1);
    // The seek is still in flight here, so the clock is adjusted instead of a timed start being
    // made.
    rig.sync->tick();
    rig.advance(0.1);
    rig.sync->tick();
    ASSERT_EQ(rig.player->adjustments.size(), 1u) << "once, from the first tick the sound is heard";
    EXPECT_EQ(rig.player->adjustments[0].rate, 1);
    EXPECT_NEAR(rig.player->adjustments[0].time, 5.1, 1e-9);

    // Once the seek is done, the start goes on as ever.
    rig.player->seeks.back().completion(true);
    rig.sync->tick();
    EXPECT_EQ(rig.player->timedStarts.size(), 1u);
}

TEST(VideoSync, ResyncsAimFurtherAheadEachTimeAndRebuildTheLoop) {
    Rig rig;
    loaded(rig);
    rig.sound.startHost = rig.now - HostClock::ticks(1);
    rig.sound.heardAt = [](HostClock::Ticks host) { return HostClock::seconds(host) - 990; };
    // The loop of 10 s is long enough that no lap ends during the test, so each new placement
    // comes from a resync.
    rig.sync->start(10, std::pair{5.0, 15.0});
    rig.player->seeks.back().completion(true);
    rig.sync->tick(); // already audible: resync 1, lead 0.15
    ASSERT_EQ(rig.player->timedStarts.size(), 1u);
    EXPECT_EQ(rig.player->timedStarts[0].host, rig.now + HostClock::ticks(0.15));
    EXPECT_NEAR(*rig.player->timedStarts[0].time, 10.15, 1e-9);

    // A quarter second off after settling: resync 2, aimed 0.21 s ahead.
    rig.advance(1);
    // The heard time is 1001 - 990 = 11. An offset of 0.25 s calls for a jump, where the 0.1 s in
    // TrimsTheRateProportionally was still made up by the rate.
    rig.player->time = 11 + 0.25;
    rig.sync->tick();
    ASSERT_EQ(rig.player->timedStarts.size(), 2u);
    EXPECT_EQ(rig.player->timedStarts[1].host, rig.now + HostClock::ticks(0.21));

    // The third in a row rebuilds the looper instead of seeking.
    const int placed = rig.player->itemsPlaced;
    rig.advance(1);
    rig.player->time = 12 + 0.3;
    rig.sync->tick();
    EXPECT_EQ(rig.player->timedStarts.size(), 2u);
    EXPECT_EQ(rig.player->itemsPlaced, placed + 1);
}

TEST(VideoSync, AResyncAimsWhereTheSoundWillBeThoughTheHeardClockSeesOnlyWhatTheDeviceTook) {
    // The heard clock cannot run past the 20 ms the device has taken: asked about later
    // instants, it answers with the last of them.
    struct Case {
        std::optional<std::pair<double, double>> loop;
        double heard;
        double rate;
        double target;
    };
    // The target is the heard time plus the lead of 0.15 s times the rate: 10 + 0.15 * 1.5 =
    // 10.225. In the loop, 14.9 + 0.15 = 15.05 passes the end at 15 and comes out at 5.05.
    for (const Case& c : {Case{std::nullopt, 10, 1, 10.15}, Case{std::nullopt, 10, 1.5, 10.225},
                          Case{std::pair{5.0, 15.0}, 14.9, 1, 5.05}}) {
        Rig rig;
        loaded(rig);
        rig.sound.rate = c.rate;
        rig.sound.startHost = rig.now - HostClock::ticks(1);
        const HostClock::Ticks origin = rig.now;
        const HostClock::Ticks takenUntil = origin + HostClock::ticks(0.02);
        rig.sound.heardAt = [c, origin, takenUntil](HostClock::Ticks host) {
            const double heard = c.heard + c.rate * HostClock::seconds(std::min(host, takenUntil) - origin);
            // With the cap at 20 ms the loop case gets no further than 14.92 here, so the wrap to
            // 5.05 has to come from the synchroniser.
            return c.loop ? c.loop->first + std::fmod(heard - c.loop->first, c.loop->second - c.loop->first)
                          : heard;
        };
        rig.sync->start(c.heard, c.loop);
        rig.player->seeks.back().completion(true);
        rig.sync->tick(); // already audible: a resync
        ASSERT_EQ(rig.player->timedStarts.size(), 1u);
        EXPECT_EQ(rig.player->timedStarts[0].host, rig.now + HostClock::ticks(0.15));
        EXPECT_NEAR(*rig.player->timedStarts[0].time, c.target, 1e-6) << "heard " << c.heard << " at " << c.rate;
    }
}

TEST(VideoSync, LearnsTheLapHoldWithinItsLimits) {
    for (double measuredDiff : {-5.0, 0.0, 5.0}) {
        // Each round starts with nothing learned, or the hold from the round before would carry
        // over.
        QSettings().remove("videoLapHold");
        Rig rig;
        loaded(rig);
        rig.sound.startHost = rig.now - HostClock::ticks(1);
        rig.sound.heardAt = [](HostClock::Ticks) { return 11.0; };
        rig.sync->start(11, std::pair{10.0, 12.0});
        rig.player->seeks.back().completion(true);
        rig.sync->tick();
        // The looper hands over to the next lap; the picture shows its start.
        rig.advance(0.5);
        // The id changes without a new placement, which is how a lap's end looks from outside the
        // player.
        rig.player->itemId += 1;
        rig.player->time = 10.05;
        // Puts the picture measuredDiff ahead of the sound: for -5 the sound is heard at 15.05.
        // Such extremes must still leave a hold between 0 and 0.15 s.
        rig.sound.heardAt = [measuredDiff](HostClock::Ticks) { return 10.05 - measuredDiff; };
        rig.sync->tick();
        const double hold = VideoSync::lapHold();
        EXPECT_GE(hold, 0.0);
        EXPECT_LE(hold, 0.15);
    }
    QSettings().remove("videoLapHold");
    EXPECT_EQ(VideoSync::lapHold(), 0);
}

TEST(VideoSync, AfterARateChangeThePictureFollowsTheHeardClock) {
    Rig rig;
    loaded(rig);
    // The sound plays at 1 from song time 10; the change to 1.5 is heard from 0.1 s after the
    // request on.
    const HostClock::Ticks origin = rig.now;
    // The request comes at origin + 1 s, below, and is heard 0.1 s later.
    const HostClock::Ticks audible = origin + HostClock::ticks(1.1);
    rig.sound.startHost = origin - HostClock::ticks(1);
    rig.sound.heardAt = [origin, audible](HostClock::Ticks host) {
        if (host <= audible)
            return 10 + HostClock::seconds(host - origin);
        // Carries on from 11.1, the value the first branch reaches at audible, so the heard time
        // bends but does not jump.
        return 11.1 + 1.5 * HostClock::seconds(host - audible);
    };
    rig.sync->start(10, std::nullopt);
    rig.player->seeks.back().completion(true);
    rig.sync->tick(); // already audible: a resync
    rig.advance(1);
    rig.player->time = 11.003;
    rig.player->playerRate = 1;
    rig.sync->tick(); // in step at rate 1: nothing moves
    EXPECT_TRUE(rig.player->adjustments.empty());

    // The sound reports the new rate at once, while the heard clock keeps the old one for another
    // 0.1 s.
    rig.sound.rate = 1.5;
    rig.advance(0.05);
    rig.player->time = 11.053;
    rig.sync->tick();
    ASSERT_EQ(rig.player->adjustments.size(), 1u);
    // The rate expected is the one at which the heard time moves, not the 1.5 the sound already
    // reports.
    EXPECT_NEAR(rig.player->adjustments[0].rate, 1, 1e-6) << "still heard at the old rate";
    EXPECT_NEAR(rig.player->adjustments[0].time, 11.05, 1e-9) << "onto the heard time";
    EXPECT_EQ(rig.player->adjustments[0].host, rig.now);

    rig.advance(0.1);
    rig.player->time = 11.16;
    rig.sync->tick();
    ASSERT_EQ(rig.player->adjustments.size(), 2u);
    EXPECT_NEAR(rig.player->adjustments[1].rate, 1.5, 1e-6) << "the new rate, once it is heard";
    // Now is 0.05 s past audible: 11.1 + 1.5 * 0.05 = 11.175.
    EXPECT_NEAR(rig.player->adjustments[1].time, 11.175, 1e-9);
    EXPECT_TRUE(rig.player->timedStarts.size() == 1) << "no seek";

    // Half a second on, the rate trim takes over again.
    rig.advance(0.5);
    // The heard time is 11.1 + 1.5 * 0.55 = 11.925, so the picture is 0.01 s ahead and the rate
    // becomes 1.5 * 0.96 = 1.44.
    rig.player->time = 11.925 + 0.01;
    rig.sync->tick();
    EXPECT_EQ(rig.player->adjustments.size(), 2u);
    EXPECT_NEAR(rig.player->playerRate, 1.5 * (1 - 4 * 0.01), 1e-6);
}

TEST(VideoSync, AnAudioSongDropsThePictureAtOnce) {
    Rig rig;
    loaded(rig);
    rig.sync->setZoom(QRectF(0.1, 0.1, 0.5, 0.5));
    // An empty path stands for a song without a video; picture and zoom are gone when the call
    // returns, with no tick in between.
    rig.sync->load(QString(), 0);
    EXPECT_FALSE(rig.sync->hasVideo());
    EXPECT_FALSE(rig.sync->zoom());
    rig.sync->start(3, std::nullopt);
    rig.sync->show(4);
    // Seeks made before show(4) may still be on the list; only one to 4 would mean a picture was
    // asked for.
    EXPECT_TRUE(rig.player->seeks.empty() || rig.player->seeks.back().time != 4) << "no picture, nothing to show";
}
