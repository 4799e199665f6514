/*
 * Runs beat and chord detection through TempoModel on synthetic songs whose beats are known in
 * advance. A song is written as a WAV of clicks and loaded, and the event loop is pumped until
 * both the analysis and the beat search that follows it have ended. The results are then compared
 * with the known beats, with the file kept in the cache, or with the beats of a song loaded just
 * before. The cache tests rely on a path derived from the song, so a planted file has to be
 * written before the load.
 */
#include "engine/SongBeatsAndChords.h"
#include "analysis/BeatsAndChordsFile.h"
#include "engine/TempoModel.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cmath>
#include <numbers>

namespace {

// Clicks at the given tempo from 0.5 s on, every fourth one louder and with a low thump: the
// first beat of each bar of four.
QString barsOfClicks(const QString& name, double bpm) {
    const QString file = TestEnvironment::home() + QLatin1Char('/') + name;
    constexpr double rate = 11025;
    const double period = 60 / bpm;
    // 20 seconds of mono. At 120 BPM beats fall at 0.5, 1.0 … 19.5 s, which makes 39 beats and 10
    // bars of four; the tests ask for one less of each.
    Fixtures::writeWav(file, {rate, 1}, static_cast<qint64>(20 * rate), [=](int, qint64 frame) {
        const double t = frame / rate - 0.5;
        if (t < 0)
            return 0.0f;
        // Truncation numbers the beats from 0. At 2.6 s and 120 BPM, t is 2.1, so this is beat 4,
        // 0.1 s after its onset, and a downbeat because 4 % 4 is 0.
        const auto beat = static_cast<long>(t / period);
        const double since = t - beat * period;
        const bool downbeat = beat % 4 == 0;
        double sample =
            (downbeat ? 0.8 : 0.3) * std::exp(-since * 300) * std::sin(2 * std::numbers::pi * 1500 * since);
        if (downbeat)
            sample += 0.6 * std::exp(-since * 20) * std::sin(2 * std::numbers::pi * 60 * since);
        return static_cast<float>(sample);
    });
    return file;
}

// Loads the song and runs the event loop until its beats and chords are settled.
void loadBeatsAndChords(TempoModel& model, const QString& song) {
    model.load(song);
    const QDeadlineTimer deadline(120'000);
    // Both flags are needed, as the beat search begins when the analysis ends. It has to be under
    // way by the time busy turns false, or this loop would leave between the two.
    while ((model.busy() || model.findingBeatsAndChords()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A fatal assertion leaves this helper but not the calling test, which goes on to its own
    // checks.
    ASSERT_FALSE(model.busy() || model.findingBeatsAndChords()) << "loading did not finish";
}

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

TEST(SongBeatsAndChords, FoundAfterLoadingKeptAndFollowTheBarLength) {
    const QString song = barsOfClicks("bars of clicks.wav", 120);
    TempoModel model;
    bool findingWhenAnalysed = false;
    // Sampled inside the signal, at the moment busy ends; once the load helper returns, the search
    // is over and could not be observed.
    QObject::connect(&model, &TempoModel::busyChanged, &model, [&] {
        if (!model.busy())
            findingWhenAnalysed = model.findingBeatsAndChords();
    });
    loadBeatsAndChords(model, song);
    EXPECT_TRUE(findingWhenAnalysed) << "the beats are looked for once the song is analysed";

    ASSERT_GE(model.beats().size(), 38);
    EXPECT_NEAR(model.gridBPM(), 120, 0.2);
    EXPECT_EQ(model.beatsPerBar(), 4);
    ASSERT_GE(model.downbeats().size(), 9);
    // The remainder is taken to the nearest multiple of the 2 s bar, so an early downbeat counts
    // as a small error too: 4.49 gives -0.01, where fmod would give 1.99.
    for (double downbeat : model.downbeats())
        EXPECT_NEAR(std::remainder(downbeat - 0.5, 2.0), 0, 0.02) << "downbeat at " << downbeat;
    EXPECT_FALSE(model.chordSegments().isEmpty());

    QFile kept(SongBeatsAndChords::cacheFile(song));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "kept beside the sound cache";
    const auto decoded = BeatsAndChordsFile::decode(kept.readAll());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->grid, model.beatGrid());
    EXPECT_EQ(decoded->chords, model.chordSegments());

    int downbeatChanges = 0;
    QObject::connect(&model, &TempoModel::downbeatsChanged, &model, [&] { ++downbeatChanges; });
    model.setBeatsPerBar(5);
    EXPECT_EQ(downbeatChanges, 0) << "only the offered bar lengths";
    // Three beats of 0.5 s make bars of 1.5 s, regrouped from the same beats without another load.
    model.setBeatsPerBar(3);
    EXPECT_EQ(downbeatChanges, 1);
    ASSERT_GE(model.downbeats().size(), 12);
    for (qsizetype i = 1; i < model.downbeats().size(); ++i)
        EXPECT_NEAR(model.downbeats()[i] - model.downbeats()[i - 1], 1.5, 0.02) << "bar " << i;
}

TEST(SongBeatsAndChords, KeptResultsServeUntilTheAnalysisChanges) {
    const QString song = barsOfClicks("kept clicks.wav", 120);
    const QString kept = SongBeatsAndChords::cacheFile(song);
    BeatsAndChords planted;
    // Three beats at 60 BPM are nothing the detector would find in 20 seconds of clicks at 120, so
    // seeing them in the model proves that the file was read.
    planted.grid.beats = {1, 2, 3};
    planted.grid.accents = {1, 0, 0};
    planted.grid.bpm = 60;
    planted.chords = {{1, 4, {2, ChordQuality::Minor7}}};
    QByteArray text = BeatsAndChordsFile::encode(planted);
    writeFile(kept, text);

    TempoModel model;
    loadBeatsAndChords(model, song);
    EXPECT_EQ(model.beats(), planted.grid.beats) << "results of this version are read back, not made again";
    EXPECT_EQ(model.gridBPM(), 60);
    EXPECT_EQ(model.chordSegments(), planted.chords);

    const QByteArray version = "\"version\":" + QByteArray::number(BeatsAndChords::algorithmVersion);
    // Guards the edit below: if the encoder wrote the version differently, the replacement would
    // change nothing and the file would still count as current.
    ASSERT_TRUE(text.contains(version));
    text.replace(version, "\"version\":" + QByteArray::number(BeatsAndChords::algorithmVersion - 1));
    writeFile(kept, text);
    loadBeatsAndChords(model, song);
    EXPECT_GE(model.beats().size(), 38) << "results of another version are made anew";
    QFile rewritten(kept);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    const auto decoded = BeatsAndChordsFile::decode(rewritten.readAll());
    ASSERT_TRUE(decoded) << "and kept in the current version";
    EXPECT_EQ(decoded->grid, model.beatGrid());
}

TEST(SongBeatsAndChords, ANewerSongDropsTheOlderSongsBeats) {
    const QString first = barsOfClicks("first clicks.wav", 120);
    const QString second = barsOfClicks("second clicks.wav", 90);
    TempoModel model;
    model.load(first);
    const QDeadlineTimer analysed(120'000);
    // Waits for the analysis alone, in short 5 ms turns, so that the second load comes while the
    // first song's beats are still being looked for.
    while (model.busy() && !analysed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(model.findingBeatsAndChords());
    loadBeatsAndChords(model, second);
    // Two more seconds of events give a late result of the first song the chance to arrive; it
    // would turn the 90 BPM into 120.
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NEAR(model.gridBPM(), 90, 0.2);
}
