/*
 * Checks the model's tempo, pitch, tuning, volume and saved state without starting any playback.
 * Two fakes take the place of the time-pitch unit and the mixer, and are attached straight to the
 * model's pointers; what a setter passes on is then read from them. Several tests depend on which
 * setter applies its value at once and which waits for an update call.
 */
#include "engine/TempoModel.h"
#include "platform/AudioControls.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace {

// Keeps the last rate and pitch received. The call counter tells one application from several,
// which the value alone could not show. Rate steps are dropped, as no test here plays a loop.
struct FakeTimePitch : TimePitchControl {
    float currentRate = 1;
    float currentPitch = 0;
    int pitchCalls = 0;
    void setRate(float rate) override { currentRate = rate; }
    float rate() const override { return currentRate; }
    void setRateSteps(const RateSteps&) override {}
    void setPitch(float cents) override {
        currentPitch = cents;
        ++pitchCalls;
    }
    float pitch() const override { return currentPitch; }
};

// The volume starts at -1, a value no test sets, so a mixer that was never written to can be told
// from one set to 0.
struct FakeMixer : GainControl {
    float volume = -1;
    void setOutputVolume(float gain) override { volume = gain; }
    float outputVolume() const override { return volume; }
};

// The key is present and not tentative in each estimate, so the offset alone decides whether
// tuning is accepted. An empty offset still gives a tuning, but one without a reading.
SongKeyEstimate estimateWithOffset(std::optional<double> offset) {
    SongKeyEstimate estimate;
    estimate.key = SongKey{0, false};
    estimate.tentative = false;
    estimate.tuning = ReferenceTuning{offset};
    return estimate;
}

} // namespace

// Stands in for the audio engine: attaches the controls a running playback graph would have.
struct TempoModelGraphAccess {
    static void attach(TempoModel& model, TimePitchControl* unit, GainControl* mixer) {
        model.m_timePitch = unit;
        model.m_mainMixer = mixer;
    }
};

TEST(TempoModel, StartsAsAnEmptyWindowShowsIt) {
    TempoModel model;
    EXPECT_EQ(model.fileName(), QStringLiteral("No video loaded"));
    EXPECT_EQ(model.status(), QStringLiteral("Open a video or download one from YouTube to begin."));
    EXPECT_EQ(model.sourceBPM(), 120);
    EXPECT_EQ(model.targetBPM(), 120);
    EXPECT_EQ(model.volume(), 0.8);
    EXPECT_FALSE(model.playing());
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(model.video().model(), &model);
    EXPECT_FALSE(model.heardPlayhead(HostClock::now()));
}

TEST(TempoModel, RateIsTargetOverSourceWithinLimits) {
    struct Case {
        double source;
        double target;
        float rate;
    };
    // The ratio is held between 0.25 and 4: 200 / 40 = 5 becomes 4, and 20 / 120 becomes 0.25. A
    // source under 1 counts as 1, so 0.5 and 3 give 3 rather than 6, and 0 and 0 do not divide by
    // zero. A target that is not a number falls to the lower limit.
    for (const Case& c : {Case{120, 90, 0.75f}, Case{40, 200, 4.0f}, Case{120, 20, 0.25f}, Case{0.5, 3, 3.0f},
                          Case{120, 480, 4.0f}, Case{120, 30, 0.25f}, Case{0, 0, 0.25f}, Case{120, std::nan(""), 0.25f}}) {
        EXPECT_EQ(practiceRate(c.source, c.target), c.rate) << c.source << " → " << c.target;
    }
}

TEST(TempoModel, RateAndPitchReachOnlyARunningUnit) {
    TempoModel model;
    model.setTargetBPM(90);
    model.updateRate(); // harmless without a graph
    model.updatePitch();

    FakeTimePitch unit;
    FakeMixer mixer;
    TempoModelGraphAccess::attach(model, &unit, &mixer);
    model.updateRate();
    EXPECT_EQ(unit.rate(), 0.75f);

    // Semitones count 100 cents each, so 2 with -13.7 fine cents gives 186.3.
    model.setSemitones(2);
    model.setFineCents(-13.7);
    EXPECT_EQ(unit.pitch(), static_cast<float>(186.3)) << "the fine-cents change applies the pitch";
    EXPECT_EQ(model.pitchCents(), static_cast<float>(2 * 100 + -13.7));

    model.setSemitones(3);
    EXPECT_EQ(unit.pitch(), static_cast<float>(186.3)) << "semitones alone wait for updatePitch()";
    model.updatePitch();
    EXPECT_EQ(unit.pitch(), static_cast<float>(286.3));
}

TEST(TempoModel, TuneTo440LifeCycle) {
    TempoModel model;
    // A song 12 cents sharp is corrected by -12.
    model.setKeyEstimate(estimateWithOffset(12.0));
    model.tuneTo440();
    EXPECT_EQ(model.fineCents(), -12);
    EXPECT_TRUE(model.tunedToReference());

    model.setFineCents(-11); // the user moves the slider
    EXPECT_FALSE(model.tunedToReference());

    model.tuneTo440();
    EXPECT_TRUE(model.tunedToReference());
    model.setFineCents(model.fineCents()); // even writing the same value ends the correction
    EXPECT_FALSE(model.tunedToReference());
}

TEST(TempoModel, TuneTo440RefusesWithoutAUsableTuning) {
    SongKeyEstimate noTuning;
    noTuning.key = SongKey{0, false};
    noTuning.tentative = false;
    // In turn: no estimate, an estimate without tuning, a tuning without an offset, and an offset
    // of 60 that is too large to be corrected.
    for (const std::optional<SongKeyEstimate>& estimate :
         {std::optional<SongKeyEstimate>(), std::optional<SongKeyEstimate>(noTuning),
          std::optional<SongKeyEstimate>(estimateWithOffset(std::nullopt)),
          std::optional<SongKeyEstimate>(estimateWithOffset(60.0))}) {
        TempoModel model;
        // A starting value other than 0 shows that a refusal leaves the slider alone instead of
        // resetting it.
        model.setFineCents(7);
        model.setKeyEstimate(estimate);
        model.tuneTo440();
        EXPECT_EQ(model.fineCents(), 7);
        EXPECT_FALSE(model.tunedToReference());
    }
}

TEST(TempoModel, ResetTuningClearsSemitonesBeforeFineCents) {
    TempoModel model;
    FakeTimePitch unit;
    FakeMixer mixer;
    TempoModelGraphAccess::attach(model, &unit, &mixer);
    model.setSemitones(4);
    model.setKeyEstimate(estimateWithOffset(-20.0));
    model.tuneTo440();
    ASSERT_TRUE(model.tunedToReference());

    // Counts only the calls that the reset makes, not those of the setup.
    unit.pitchCalls = 0;
    // Only the fine-cents change applies the pitch. Were it cleared first, the unit would be sent
    // the 4 semitones still set, 400 cents, and would stay there, as clearing the semitones sends
    // nothing.
    model.resetTuning();
    EXPECT_EQ(model.semitones(), 0);
    EXPECT_EQ(model.fineCents(), 0);
    EXPECT_FALSE(model.tunedToReference());
    EXPECT_EQ(unit.pitchCalls, 1);
    EXPECT_EQ(unit.pitch(), 0.0f) << "the one pitch applied already has the semitones at 0";
}

TEST(TempoModel, GainFollowsVolumeAndMuteOnlyWithAMixer) {
    TempoModel model;
    model.toggleMute(); // stopped: only the flag flips
    EXPECT_TRUE(model.isMuted());

    FakeTimePitch unit;
    FakeMixer mixer;
    TempoModelGraphAccess::attach(model, &unit, &mixer);
    model.setVolume(0.5);
    EXPECT_EQ(mixer.volume, 0.0f) << "muted stays silent whatever the volume";
    model.toggleMute();
    EXPECT_EQ(mixer.volume, 0.5f);
    model.setVolume(0.3);
    EXPECT_EQ(mixer.volume, 0.3f);

    // Puts a mark in the mixer, since a repeated 0.3 could not otherwise be seen to arrive.
    mixer.volume = -1;
    model.setVolume(0.3); // an assignment of the same value still reaches the mixer
    EXPECT_EQ(mixer.volume, 0.3f);
}

TEST(TempoModel, PropertiesNotifyOnlyOnChange) {
    TempoModel model;
    // A new model already has a target of 120, so the first assignment below is no change.
    QSignalSpy spy(&model, &TempoModel::targetBPMChanged);
    model.setTargetBPM(120);
    EXPECT_EQ(spy.count(), 0);
    model.setTargetBPM(96);
    EXPECT_EQ(spy.count(), 1);
}

TEST(TempoModel, CaptureStateSavesOnlyTheUsersMarkers) {
    TempoModel model;
    model.setSourceBPM(120);
    model.setTargetBPM(90);
    model.setSemitones(-2);
    model.setFineCents(5.25);
    model.setDuration(200);
    model.setLoopStart(87.5); // placed by the zoom only
    model.setLoopEnd(112.5);
    model.setPlayhead(42);

    // The markers are set but neither marked as the user's nor part of an active loop, so they are
    // saved as absent rather than as 87.5 and 112.5.
    PracticeState state = model.captureState();
    EXPECT_EQ(state.sourceBPM, 120);
    EXPECT_EQ(state.targetBPM, 90);
    EXPECT_EQ(state.semitones, -2);
    EXPECT_EQ(state.fineCents, 5.25);
    EXPECT_FALSE(state.loopEnabled);
    EXPECT_FALSE(state.loopStart);
    EXPECT_FALSE(state.loopEnd);
    EXPECT_EQ(state.position, 42) << "stopped: the stored playhead";
    EXPECT_FALSE(state.videoZoom);

    model.setLocatorsSetByUser(true);
    state = model.captureState();
    EXPECT_EQ(state.loopStart, 87.5);
    EXPECT_EQ(state.loopEnd, 112.5);

    // An active loop is enough by itself: its markers are saved even when they are not marked as
    // the user's.
    model.setLocatorsSetByUser(false);
    model.setLoopEnabled(true);
    state = model.captureState();
    EXPECT_TRUE(state.loopEnabled);
    EXPECT_EQ(state.loopStart, 87.5);
}

TEST(TempoModel, CaptureStateWritesTheZoomAsXYWidthHeight) {
    TempoModel model;
    model.video().setZoom(QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(model.captureState().videoZoom, (QVector<double>{0.1, 0.2, 0.3, 0.4}));
}
