/*
 * Drives the loading of a song from the outside, through the practice model and through the
 * analysis beneath it, on small sound and video files that are made on the spot. A model test
 * calls load, checks what load has set before it returns, then pumps the event loop until the
 * model is no longer busy and checks the results. Two tests call the analysis directly and collect
 * its reports through callbacks. The song files are kept in the test home under fixed names, and
 * the two longest are written once and shared, so a test must leave them unchanged. Tests that
 * restore settings start from one record and alter single fields.
 */
#include "analysis/SongKeyAnalyzer.h"
#include "analysis/TempoEstimator.h"
#include "analysis/WaveformPeaks.h"
#include "engine/SongAnalysis.h"
#include "engine/TempoModel.h"
#include "media/AppFolders.h"
#include "media/AudioExtractor.h"
#include "platform/BackgroundWork.h"
#include "platform/NumberText.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <stop_token>
#include <vector>

namespace {

// The path depends on the name alone: two tests that use the same name get the same file.
QString scratch(const QString& name) { return TestEnvironment::home() + QLatin1Char('/') + name; }

// Runs the event loop until the model has finished loading.
void waitUntilLoaded(TempoModel& model) {
    // In milliseconds: two minutes, so that a load that hangs fails the test instead of blocking
    // the whole run.
    const QDeadlineTimer deadline(120'000);
    // A test runs no event loop of its own, so anything queued for the model is delivered only
    // while this loop pumps it.
    while (model.busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // ASSERT_FALSE returns from this helper only, which is why the helper must return void; the
    // calling test goes on.
    ASSERT_FALSE(model.busy()) << "loading did not finish";
}

// Every status text the model shows, in order.
struct StatusLog {
    QStringList texts;
    // The connection holds this object's address, so a log must stay where it was built. It has to
    // be made before load, or it misses the text that load sets at once.
    explicit StatusLog(TempoModel& model) {
        QObject::connect(&model, &TempoModel::statusChanged, &model, [this, &model] { texts << model.status(); });
    }
};

// A 200-second song at a low rate, so its analysis is quick: soft clicks on a steady beat.
const QString& twoHundredSecondSong() {
    // The static local writes the file on the first call and hands the same path to later callers.
    static const QString path = [] {
        const QString file = scratch("two hundred seconds.wav");
        // 1,600,000 frames at 8,000 Hz make exactly 200 s, the duration that several tests compare
        // with. A click of 40 frames (5 ms) every 4,000 frames comes twice a second, which is 120
        // BPM.
        Fixtures::writeWav(file, {8000, 1}, 200 * 8000, [](int, qint64 frame) {
            return frame % 4000 < 40 ? 0.8f : 0.0f;
        });
        return file;
    }();
    return path;
}

// Three hours of stereo at 44.1 kHz: clicks at 120 BPM for 20 seconds, then silence that takes no
// disk space. Its tempo and waveform pass reads 1.9 GB; its key, 72 short windows.
const QString& threeHourSong() {
    static const QString path = [] {
        const QString file = scratch("three hours.wav");
        // The frame count is worked out in int: 3 × 3,600 × 44,100 is 476,280,000, which fits.
        // From about 13.5 hours on it would overflow.
        Fixtures::writeLongWav(file, {44100, 2}, 3 * 3600 * 44100, 20 * 44100,
                               [](int, qint64 frame) { return frame % 22050 < 64 ? 0.8f : 0.0f; });
        return file;
    }();
    return path;
}

// Clicks every 30 blocks of 512 frames at 44.1 kHz: about 172 BPM, above the halving threshold.
QString fastClickTrack() {
    const QString file = scratch("fast clicks.wav");
    // 882,000 frames are exactly 20 s. The click period is 15,360 frames or 0.348 s, and 60 /
    // 0.348 gives the 172 BPM.
    Fixtures::writeWav(file, {44100, 2}, 44100 * 20, [](int, qint64 frame) {
        return frame % (30 * 512) < 64 ? 0.9f : 0.0f;
    });
    return file;
}

// Four seconds of a 330 Hz tone under a test picture. The content is the same for every name, so
// tests that must not share a file pass different names.
QString smallVideo(const QString& name) {
    const QString file = scratch(name);
    Fixtures::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=4", "-f", "lavfi", "-i",
                      "testsrc=size=64x48:rate=10:duration=4", "-shortest", "-c:v", "libx264", "-c:a", "aac", file});
    return file;
}

// 100 seconds and a few frames of stereo at 11,025 Hz, longer than the tempo's 90 seconds and
// not a whole number of its blocks: a C–F–G–C progression on the left, a beat of 100 BPM on both.
QString progressionWithABeat() {
    const QString file = scratch("progression.wav");
    constexpr double rate = 11025;
    // Frequencies in Hz, three to a chord, in equal temperament with A at 440 Hz.
    const std::vector<std::vector<double>> chords = {{261.63, 329.63, 392.00},
                                                     {349.23, 440.00, 523.25},
                                                     {392.00, 493.88, 587.33},
                                                     {261.63, 329.63, 392.00}};
    // The extra 123 frames make the length an odd 1,102,623 frames, so the analyses must also
    // agree on an incomplete last block.
    Fixtures::writeWav(file, {rate, 2}, 100 * 11025 + 123, [&](int channel, qint64 frame) {
        const double t = frame / rate;
        // Seconds since the last beat, from 0 up to 0.6; 60 / 0.6 gives the 100 BPM.
        const double sinceBeat = std::fmod(t, 0.6);
        // A 90 Hz thump that dies away before the next one: after 0.6 s its envelope is down to
        // exp(-18).
        double sample = 0.4 * std::exp(-30 * sinceBeat) * std::sin(2 * std::numbers::pi * 90 * sinceBeat);
        // With the chords on one channel only, the two channels differ. The left one peaks at 0.4
        // + 3 × 0.12 = 0.76 at most, so nothing is clipped.
        if (channel == 0) {
            // A chord lasts 3 s and the progression 12 s: at t = 10 the index is 3, at t = 13 it
            // is 4 % 4 = 0 and the progression starts over.
            for (double frequency : chords[static_cast<std::size_t>(t / 3) % chords.size()])
                sample += 0.12 * std::sin(2 * std::numbers::pi * frequency * t);
        }
        return static_cast<float>(sample);
    });
    return file;
}

// The first column in which the two peak arrays differ bit for bit, or -1.
qsizetype firstDifference(const QVector<float>& a, const QVector<float>& b) {
    // Different lengths count as a difference in column 0, so -1 also vouches for equal lengths.
    if (a.size() != b.size())
        return 0;
    // Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits
    // are equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i;
    return -1;
}

// A saved state that is valid as it stands; fields not set here keep their defaults. A target of
// 96 against the source tempo of 120 means playing at 0.8 of the speed.
PracticeState record(double target, double semitones) {
    PracticeState state;
    state.sourceBPM = 120;
    state.targetBPM = target;
    state.semitones = semitones;
    return state;
}

} // namespace

TEST(SongLoading, AnAudioFileIsAnalysedInPlace) {
    const QString song = fastClickTrack();
    TempoModel model;
    StatusLog log(model);
    model.load(song);
    // Checked before any event is processed: load itself sets the busy flag, the name and the
    // first status, and leaves the analysis to run on.
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.fileName(), QStringLiteral("fast clicks.wav"));
    EXPECT_EQ(model.status(), QStringLiteral("Analyzing tempo…"));
    waitUntilLoaded(model);

    EXPECT_EQ(model.sourceURL(), song) << "a WAV plays where it is, without a cache copy";
    EXPECT_EQ(model.waveform().size(), SongAnalysis::waveformColumns);
    EXPECT_EQ(model.waveformOverview().size(), SongAnalysis::waveformColumns / SongAnalysis::overviewFactor);
    EXPECT_DOUBLE_EQ(model.duration(), 20.0);
    EXPECT_DOUBLE_EQ(model.loopEnd(), 20.0);
    ASSERT_TRUE(model.keyEstimate());

    // The detected tempo keeps its full value of about 172, while the source tempo is folded to
    // half of it, about 86. Below 160 the next check would not be about folding, so the test stops
    // here.
    ASSERT_GE(model.detectedBPM(), 160.0) << "the fixture is meant to be fast";
    EXPECT_EQ(model.sourceBPM(), model.detectedBPM() * 0.5);
    EXPECT_EQ(model.targetBPM(), model.sourceBPM());
    EXPECT_EQ(log.texts.last(),
              numberText("Estimated tempo: %.1f BPM. Verify by listening; half/double time can be ambiguous.",
                         model.sourceBPM()));
}

TEST(SongLoading, TheAnalysisOfOneReadEqualsTheSeparateAnalyses) {
    const QString song = progressionWithABeat();
    QStringList reported;
    SongKeyEstimate key;
    AnalysedSong analysed;
    SongAnalysisReports reports;
    reports.keyEstimated = [&](const SongKeyEstimate& estimate) {
        reported << QStringLiteral("key");
        key = estimate;
    };
    reports.analysisFailed = [&](const Error& error) {
        reported << QStringLiteral("failed: ") + error.message;
    };
    reports.analysed = [&](const AnalysedSong& result) {
        reported << QStringLiteral("analysed");
        analysed = result;
    };
    // The call returns after its last report, so the callbacks can fill locals by reference and
    // the list can be compared without waiting.
    SongAnalysis::analyseSound(song, reports);
    // The order matters as well as the content: the key comes first. On a failure the structs
    // below would be unfilled, hence ASSERT.
    ASSERT_EQ(reported, (QStringList{"key", "analysed"}));

    const SongKeyEstimate separateKey = SongKeyAnalyzer::estimate({song});
    EXPECT_EQ(key, separateKey);
    EXPECT_TRUE(separateKey.key && separateKey.tuning && separateKey.tuning->offsetCents)
        << "the fixture is meant to have a key and a tuning";

    const Result<double> bpm = estimateBPM(song);
    ASSERT_TRUE(bpm.ok());
    // At 100 BPM there is nothing to halve, so the raw and the folded tempo must both equal the
    // separate estimate exactly.
    EXPECT_EQ(analysed.rawBPM, *bpm);
    EXPECT_EQ(analysed.foldedBPM, *bpm);

    // The column count must be the one the combined analysis uses, or the peaks could not be
    // compared one by one.
    const Result<Waveform> waveform = makeWaveform(song, SongAnalysis::waveformColumns);
    ASSERT_TRUE(waveform.ok());
    EXPECT_EQ(analysed.duration, waveform->duration);
    EXPECT_EQ(firstDifference(analysed.peaks, waveform->peaks), -1);
    EXPECT_EQ(firstDifference(analysed.overview, reducePeaks(waveform->peaks, SongAnalysis::overviewFactor)),
              -1);
}

// The key's readout does not wait for the pass over the whole file: stopped from the key's report,
// that pass had not ended and reports nothing.
TEST(SongLoading, TheKeyIsReportedWhileTheLongPassStillRuns) {
    std::stop_source stop;
    // Guards the list in case reports come from different threads. The final check needs no lock,
    // since the analysis has returned by then.
    std::mutex lock;
    QStringList reported;
    const auto note = [&](const QString& report) {
        const std::lock_guard guard(lock);
        reported << report;
    };
    SongAnalysisReports reports;
    // The stop is requested inside the report, while the analysis is still running, so the outcome
    // does not hang on the timing of a second thread.
    reports.keyEstimated = [&](const SongKeyEstimate&) {
        note(QStringLiteral("key"));
        stop.request_stop();
    };
    reports.analysisFailed = [&](const Error& error) { note(QStringLiteral("failed: ") + error.message); };
    reports.analysed = [&](const AnalysedSong&) { note(QStringLiteral("analysed")); };
    SongAnalysis::analyseSound(threeHourSong(), reports, stop.get_token());
    // The single entry also shows that a requested stop is not reported as a failure.
    EXPECT_EQ(reported, QStringList{"key"});
}

TEST(SongLoading, AVideosSoundIsReadFirst) {
    const QString video = smallVideo("clip.mp4");
    TempoModel model;
    StatusLog log(model);
    model.load(video);
    EXPECT_EQ(model.status(), QStringLiteral("Reading the video’s sound…"));
    waitUntilLoaded(model);
    // Guards the two indexed reads below, which would otherwise run past the end of a short list.
    ASSERT_GE(log.texts.size(), 3);
    EXPECT_EQ(log.texts[0], QStringLiteral("Reading the video’s sound…"));
    EXPECT_EQ(log.texts[1], QStringLiteral("Analyzing tempo…"));
    EXPECT_TRUE(log.texts.last().startsWith(QStringLiteral("Estimated tempo: ")));
    EXPECT_NE(model.sourceURL(), video);
    EXPECT_TRUE(model.sourceURL().endsWith(QStringLiteral(".wav")));
    // The margin leaves room for the AAC encoder, which stores sound in whole frames and so may
    // change the length by some milliseconds.
    EXPECT_NEAR(model.duration(), 4.0, 0.05);
}

// Quitting destroys the practice model: an extraction it started ends at once, without leaving
// its unfinished file or its lock in the sound cache.
TEST(SongLoading, DestroyingTheModelEndsItsExtraction) {
    // A shell script takes the place of ffmpeg. It finds its output among its arguments by the
    // ending .partial.wav, writes a few bytes there, then sleeps 3,000 × 0.02 s, which is a
    // minute.
    const QString resources = scratch("held ffmpeg");
    // Writes its output, then takes a minute before it fails.
    Fixtures::writeExecutable(resources + "/Tools/ffmpeg",
                              "#!/bin/sh\nfor a; do case $a in *.partial.wav) out=$a;; esac; done\necho partial > \"$out\"\n"
                              "for i in $(seq 3000); do sleep 0.02; done\nexit 1\n");
    // Must be set before the load, so that the extraction starts the script; the old value comes
    // back at the end of the scope.
    const TestEnvironment::ScopedVariable heldFfmpeg("LORVANE_RESOURCES", resources);
    const QString video = scratch("held.mp4");
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("read by nobody");
    }
    // What a running extraction keeps in the cache, which other tests' entries share.
    const QDir cache(AppFolders::audioCache());
    // Hidden is asked for because a directory listing otherwise leaves out names that begin with a
    // dot.
    const auto extractionFiles = [&] {
        return cache.entryList({"*.partial.wav", "*.lock"}, QDir::Files | QDir::Hidden);
    };

    // On the heap, so that the test can choose the moment of destruction.
    auto model = std::make_unique<TempoModel>();
    model->load(video);
    const QDeadlineTimer deadline(60'000);
    // Sleeps without processing events: the extraction has to start and write its file without
    // help from this thread.
    while (!extractionFiles().join(' ').contains(".partial.wav") && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_FALSE(deadline.hasExpired()) << "the extraction did not start";

    model.reset();
    // Twenty seconds are well under the script's minute, so work that is done by then was cut
    // short and did not just run out.
    EXPECT_TRUE(backgroundWork().waitForDone(20'000)) << "the extraction goes on";
    EXPECT_EQ(extractionFiles(), QStringList());
}

TEST(SongLoading, AFileThatCannotBeOpenedLeavesNothingPlayable) {
    const QString fake = scratch("notes.mp4");
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are notes, not a video");
    file.close();

    TempoModel model;
    model.setDetectedBPM(120); // left from an earlier song
    model.load(fake);
    // Checked before waiting: load itself clears the old tempo, so there is no moment at which the
    // new song has it.
    EXPECT_EQ(model.detectedBPM(), 0) << "the old tempo must not make the new song playable";
    waitUntilLoaded(model);
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Could not open: "))) << model.status();
    EXPECT_TRUE(model.sourceURL().isEmpty());
    EXPECT_EQ(model.detectedBPM(), 0);
    // A song that cannot be opened still gets an estimate, one marked as unreadable, rather than
    // none.
    ASSERT_TRUE(model.keyEstimate());
    EXPECT_EQ(model.keyEstimate()->unreadable, true) << "the key readout shows the song could not be read";
}

// The sound extracted from a video lives in a cache the user never sees: a failure to analyse it
// names the video.
TEST(SongLoading, AnalysisFailureNamesTheVideoNotItsCachedSound) {
    const QString video = smallVideo("damaged sound.mp4");
    // The damaged file is put where the model looks for this video's extracted sound. The load
    // takes it as already extracted, so the failure comes from the analysis and not from the
    // extraction.
    const QString cached = AudioExtractor::cachedWAV(video);
    // The cache folder may not exist yet when this test runs first or alone.
    QDir().mkpath(AppFolders::audioCache());
    {
        QFile damaged(cached);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("RIFF and nothing a WAV file holds");
    }
    TempoModel model;
    model.load(video);
    waitUntilLoaded(model);
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Could not analyze: "))) << model.status();
    EXPECT_TRUE(model.status().contains(video)) << model.status();
    EXPECT_FALSE(model.status().contains(cached)) << model.status();
}

TEST(SongLoading, AnalysisFailureKeepsTheSoundFile) {
    const QString tiny = scratch("tiny.wav");
    // 8,000 frames at 44,100 Hz are 0.18 s: a readable file, but too short for a tempo.
    Fixtures::writeWav(tiny, {44100, 1}, 8000, Fixtures::sine(440, 44100));
    TempoModel model;
    model.load(tiny);
    waitUntilLoaded(model);
    EXPECT_EQ(model.status(), QStringLiteral("Could not analyze: Audio is too short."));
    // Unlike a file that cannot be opened, this one stays as the source; only the results of the
    // analysis are missing.
    EXPECT_EQ(model.sourceURL(), tiny);
    EXPECT_EQ(model.duration(), 0);
    EXPECT_TRUE(model.waveform().isEmpty());
}

TEST(SongLoading, OnlyTheLatestLoadCounts) {
    const QString first = smallVideo("first.mp4");
    const QString second = twoHundredSecondSong();
    TempoModel model;
    model.load(first);
    // The connections are made after the first load, so they record only what happens from here
    // on.
    QList<double> durations;
    int busyEnds = 0;
    QObject::connect(&model, &TempoModel::durationChanged, &model, [&] { durations << model.duration(); });
    // Counts just the changes that leave the model idle; a change to busy adds 0.
    QObject::connect(&model, &TempoModel::busyChanged, &model, [&] { busyEnds += model.busy() ? 0 : 1; });
    model.load(second);
    waitUntilLoaded(model);
    // Let the superseded run finish too; none of its results may land.
    const QDeadlineTimer deadline(3000);
    // Keeps pumping for the full three seconds, since a late result of the first run would arrive
    // through the event loop.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(model.openedURL(), second);
    EXPECT_EQ(model.sourceURL(), second);
    // A result of the first song would add a second entry of about 4 s.
    EXPECT_EQ(durations, (QList<double>{200.0}));
    EXPECT_EQ(busyEnds, 1) << "busy ends once, with the second song";
}

TEST(SongLoading, ReopeningTheSameFileAppliesOnlyTheNewestRun) {
    const QString song = twoHundredSecondSong();
    TempoModel model;
    // Both runs have the same path, so the path cannot tell an old result from a new one. The
    // settings can: the first run would bring a target of 96 and -2 semitones.
    model.load(song, record(96, -2));
    model.load(song); // dropped again and reopened at once, without saved settings
    waitUntilLoaded(model);
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Estimated tempo: "))) << model.status();
    EXPECT_NE(model.targetBPM(), 96);
    EXPECT_EQ(model.semitones(), 0);
}

TEST(SongLoading, RestoreKeepsSettingsInRange) {
    const QString song = twoHundredSecondSong();
    struct Case {
        double semitones;
        double fineCents;
        double expectedSemitones;
        double expectedCents;
        const char* status;
    };
    // Semitones are rounded to whole numbers, halves away from zero (2.5 to 3, -2.5 to -3), and
    // limited to 6; cents keep their fraction and are limited to 100 either way. The status leaves
    // out a shift that rounds to 0, as 0.4 does.
    for (const Case& c : {Case{2.5, 0, 3, 0, "Reopened with your settings: 96 BPM, +3 semitones."},
                          Case{-2.5, -250, -3, -100, "Reopened with your settings: 96 BPM, -3 semitones."},
                          Case{9, 250, 6, 100, "Reopened with your settings: 96 BPM, +6 semitones."},
                          Case{0.4, 12.5, 0, 12.5, "Reopened with your settings: 96 BPM."}}) {
        TempoModel model;
        PracticeState state = record(96, c.semitones);
        state.fineCents = c.fineCents;
        model.load(song, state);
        waitUntilLoaded(model);
        EXPECT_EQ(model.semitones(), c.expectedSemitones);
        EXPECT_EQ(model.fineCents(), c.expectedCents);
        EXPECT_EQ(model.targetBPM(), 96);
        EXPECT_EQ(model.status(), QString::fromUtf8(c.status));
    }
}

TEST(SongLoading, RestoreChecksLoopPositionAndZoom) {
    const QString song = twoHundredSecondSong();
    struct Case {
        std::optional<double> loopStart;
        std::optional<double> loopEnd;
        double position;
        std::optional<QVector<double>> zoom;
        double expectedStart;
        double expectedEnd;
        bool expectedLoop;
        double expectedPlayhead;
        bool zoomApplied;
    };
    // Four numbers that are accepted. The rejected variants below have one number too few, or a
    // zero in third place.
    const QVector<double> goodZoom{0.25, 0.25, 0.5, 0.5};
    for (const Case& c : {
             // The song lasts 200 s. A loop end of 200.005 is close enough to be pulled back to
             // 200, but 200.02 is not, and then the whole loop is dropped. So is a loop without a
             // start, or one of no length (40 to 40). Positions are limited to the song, 500 to
             // 200 and -3 to 0, and NaN becomes 0. Each field is judged by itself: a bad loop does
             // not cost the position 12.
             Case{30, 200.005, 500, goodZoom, 30, 200, true, 200, true},
             Case{30, 200.02, -3, QVector<double>{0.25, 0.25, 0.5}, 0, 200, false, 0, false},
             Case{std::nullopt, 20, 12, QVector<double>{0.25, 0.25, 0, 0.5}, 0, 200, false, 12, false},
             Case{40, 40, std::nan(""), std::nullopt, 0, 200, false, 0, false},
         }) {
        TempoModel model;
        PracticeState state = record(120, 0);
        // On in every case, so a loop that is off afterwards was turned off by the check.
        state.loopEnabled = true;
        state.loopStart = c.loopStart;
        state.loopEnd = c.loopEnd;
        state.position = c.position;
        state.videoZoom = c.zoom;
        model.load(song, state);
        waitUntilLoaded(model);
        EXPECT_DOUBLE_EQ(model.loopStart(), c.expectedStart);
        EXPECT_DOUBLE_EQ(model.loopEnd(), c.expectedEnd);
        EXPECT_EQ(model.loopEnabled(), c.expectedLoop);
        EXPECT_EQ(model.locatorsSetByUser(), c.expectedLoop);
        EXPECT_DOUBLE_EQ(model.playhead(), c.expectedPlayhead);
        EXPECT_EQ(model.video().zoom().has_value(), c.zoomApplied);
    }
}

TEST(SongLoading, AnOlderRecordOfALateStartingRecordingIsMovedOntoTheSongsTimeline) {
    // Five seconds recorded at 1:00:00, as DVB recordings have their timestamps.
    const QString recording = scratch("broadcast.ts");
    Fixtures::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=5", "-f", "lavfi", "-i",
                      "testsrc=size=64x48:rate=25:duration=5", "-c:v", "libx264", "-c:a", "aac",
                      "-output_ts_offset", "3600", recording});
    // Measured, not assumed: the first timestamp lies somewhat beyond the offset of 3,600 s asked
    // for.
    const double start = Fixtures::timelineStart(recording);
    ASSERT_GT(start, 3600);
    struct Case {
        const char* name;
        bool marked;
        double offset;
    };
    // Saved before: the file's own timestamps. Saved now: the song's.
    for (const Case& c : {Case{"saved before", false, start}, Case{"saved now", true, 0}}) {
        SCOPED_TRACE(c.name);
        PracticeState state = record(120, 0);
        state.timesFromSongStart = c.marked;
        state.loopEnabled = true;
        state.loopStart = c.offset + 1;
        state.loopEnd = c.offset + 3;
        state.position = c.offset + 2;
        TempoModel model;
        model.load(recording, state);
        waitUntilLoaded(model);
        EXPECT_NEAR(model.duration(), 5, 0.1) << "no hour of silence";
        EXPECT_NEAR(model.loopStart(), 1, 1e-6);
        EXPECT_NEAR(model.loopEnd(), 3, 1e-6);
        EXPECT_TRUE(model.loopEnabled());
        EXPECT_NEAR(model.playhead(), 2, 1e-6);
        EXPECT_TRUE(model.captureState().timesFromSongStart) << "what is saved next is marked";
    }
}

TEST(SongLoading, AnInvalidRecordIsIgnoredAsAWhole) {
    TempoModel model;
    PracticeState state = record(96, 3);
    // This one field makes the record invalid. The target of 96 and the 3 semitones are fine in
    // themselves and still must not be applied.
    state.sourceBPM = 0;
    model.load(twoHundredSecondSong(), state);
    waitUntilLoaded(model);
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Estimated tempo: ")));
    EXPECT_EQ(model.semitones(), 0);
}

TEST(SongLoading, ResetKeepsThePlayersOwnChoices) {
    TempoModel model;
    model.setSemitones(2);
    model.setVolume(0.4);
    model.setLoopEnabled(true);
    SongKeyEstimate estimate;
    estimate.tuning = ReferenceTuning{10.0};
    model.setKeyEstimate(estimate);
    // Sets the fine tuning to cancel the 10 cents of the estimate. The model has to remember that
    // this value came from the tuning and not from the player, which decides what the next load
    // does with it.
    model.tuneTo440();
    ASSERT_EQ(model.fineCents(), -10);
    SoundSettings sound;
    sound.lowerCentre = 1;
    model.setSound(sound);
    model.setSoundChannels(2);

    model.load(twoHundredSecondSong());
    // These checks come before the wait: load itself drops what belonged to the old song.
    EXPECT_EQ(model.fineCents(), 0) << "a tuning correction belongs to the old song";
    EXPECT_EQ(model.sound(), SoundSettings{}) << "so do the sound filters";
    EXPECT_EQ(model.soundChannels(), 0) << "unknown until analysed";
    EXPECT_EQ(model.semitones(), 2);
    EXPECT_EQ(model.volume(), 0.4);
    waitUntilLoaded(model);
    EXPECT_EQ(model.soundChannels(), 1) << "a mono song";
    EXPECT_TRUE(model.loopEnabled()) << "the loop stays on, now over the whole song";
    EXPECT_EQ(model.loopStart(), 0);
    EXPECT_EQ(model.loopEnd(), 200);

    // The same setting as before, but chosen by the player, so the next load keeps it.
    model.setFineCents(7); // by hand
    model.load(twoHundredSecondSong());
    EXPECT_EQ(model.fineCents(), 7);
    // Lets the second load finish here, so that the model is not destroyed in the middle of it.
    waitUntilLoaded(model);
}
