/*
 * Tests the key analysis both on whole files and stage by stage. Helpers synthesise short cadences
 * in C major and A minor and write them as WAV files in the test home directory; the analyzer
 * tests then compare the estimate with the key and tuning the material was built from, or feed
 * windows to an analyzer directly. The later tests take the stages below on their own: the power
 * spectrum against a directly computed transform, the block plan against numbers worked out by
 * hand, and the window reader against known sample values.
 */
#include "analysis/SongKeyAnalyzer.h"
#include "analysis/HannPowerSpectrum.h"
#include "analysis/KeyAnalysisWindows.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
const SongKey cMajor{0, false};
const SongKey aMinor{9, true};

using Chord = std::vector<int>; // MIDI notes
// C, F, G and C major, each a bass note with three notes above it.
const std::vector<Chord> majorCadence = {
    {48, 60, 64, 67}, {41, 60, 65, 69}, {43, 59, 62, 67}, {48, 60, 64, 67}};
// A minor, D minor, E major and A minor. The G♯ (68) in the third chord is the only note outside C
// major, so it is what sets the two keys apart.
const std::vector<Chord> minorCadence = {
    {45, 60, 64, 69}, {50, 62, 65, 69}, {40, 59, 64, 68}, {45, 60, 64, 69}};

// What analysed audio without any tonal window gives: a tuning, but no offset and no key.
SongKeyEstimate atonalEstimate() {
    SongKeyEstimate estimate;
    estimate.tuning = ReferenceTuning{};
    return estimate;
}

// Sets the flag and gives no tuning, unlike atonalEstimate(), so comparing whole estimates tells a
// file that could not be read from one without a key.
SongKeyEstimate unreadableEstimate() {
    SongKeyEstimate estimate;
    estimate.unreadable = true;
    return estimate;
}

// Note 69 is 440 Hz and 100 cents are a semitone: note 60 gives 261.6 Hz, and 8 cents raise a
// frequency by about 0.46 %.
double noteFrequency(int midi, double cents) {
    return 440 * std::pow(2.0, (midi - 69 + cents / 100) / 12);
}

// The chords one after another, each as an instrument might play it: every note with four softer
// harmonics, a short attack, a slow decay and a release so that chords do not click into each other.
std::vector<float> synthesise(const std::vector<Chord>& chords, double secondsPerChord, double sampleRate,
                              double cents = 0) {
    const auto chordFrames = static_cast<qint64>(secondsPerChord * sampleRate);
    std::vector<float> samples(static_cast<std::size_t>(chordFrames) * chords.size());
    for (std::size_t c = 0; c < chords.size(); ++c) {
        for (int note : chords[c]) {
            const double frequency = noteFrequency(note, cents);
            for (int harmonic = 1; harmonic <= 4; ++harmonic) {
                // A harmonic at or above half the sample rate would fold back to a wrong, lower
                // pitch. The later ones are higher still, so the loop can end.
                if (frequency * harmonic >= sampleRate / 2)
                    break;
                const double step = 2 * pi * frequency * harmonic / sampleRate;
                for (qint64 i = 0; i < chordFrames; ++i) {
                    const double t = i / sampleRate;
                    // Rises over 30 ms and falls to zero over the last 100 ms, so neighbouring
                    // chords meet near silence; in between, a chord of 4 s decays to about 37 %.
                    const double envelope = std::min(1.0, t / 0.03) *
                                            std::min(1.0, (secondsPerChord - t) / 0.1) * std::exp(-0.25 * t);
                    // Harmonics weaken as 1/n, so four notes peak at no more than 4 × 0.05 × 2.08,
                    // about 0.42, well below full scale.
                    samples[c * chordFrames + i] +=
                        static_cast<float>(0.05 / harmonic * envelope * std::sin(step * i));
                }
            }
        }
    }
    return samples;
}

QString scratchPath(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

// Writes mono material onto the listed channels of a file; the others stay silent.
QString writeChannels(const QString& name, const std::vector<float>& material, int channelCount,
                      std::vector<int> soundingChannels, double sampleRate = 44100) {
    const QString path = scratchPath(name);
    // Channels are numbered from 0, and each sounding one gets the same samples.
    Fixtures::writeWav(path, {sampleRate, channelCount}, static_cast<qint64>(material.size()),
                       [&](int channel, qint64 frame) {
                           const bool sounding = std::find(soundingChannels.begin(), soundingChannels.end(),
                                                           channel) != soundingChannels.end();
                           return sounding ? material[frame] : 0.0f;
                       });
    return path;
}

QString writeStereo(const QString& name, const std::vector<float>& material, double sampleRate = 44100) {
    return writeChannels(name, material, 2, {0, 1}, sampleRate);
}

} // namespace

TEST(SongKeyAnalyzer, NamesTheKeyAndTuningOfTriadProgressions) {
    struct Case {
        const char* name;
        const std::vector<Chord>& chords;
        double cents;
        SongKey key;
    };
    // The second case raises all notes by 8 cents: the key has to stay C major while the tuning
    // offset follows.
    for (const Case& c : {
             Case{"c-major.wav", majorCadence, 0, cMajor},
             Case{"c-major-sharp.wav", majorCadence, 8, cMajor},
             Case{"a-minor.wav", minorCadence, 0, aMinor},
         }) {
        SCOPED_TRACE(c.name);
        // Four chords of 4 s make 16 s of audio, far more than the six windows a firm key needs.
        const auto estimate =
            SongKeyAnalyzer::estimate({writeStereo(c.name, synthesise(c.chords, 4, 44100, c.cents))});
        ASSERT_TRUE(estimate.key.has_value());
        EXPECT_EQ(*estimate.key, c.key);
        // The value has to be present and false; it is unset when no key was found.
        EXPECT_EQ(estimate.tentative, std::optional<bool>(false));
        EXPECT_FALSE(estimate.unreadable.has_value());
        // The offset is dereferenced below, so both optionals must hold a value first.
        ASSERT_TRUE(estimate.tuning && estimate.tuning->offsetCents);
        // Harmonics sit slightly off the equal-tempered grid (the fifth +2, the third −14 cents),
        // which may pull the estimate by a fraction of a cent.
        EXPECT_NEAR(*estimate.tuning->offsetCents, c.cents, 1.0);
    }
}

TEST(SongKeyAnalyzer, CallsAKeyFromFewerThanSixWindowsTentative) {
    // One window at the analysis rate holding the whole cadence, added again and again.
    const auto cadence = synthesise(majorCadence, 2048 / 11025.0, 11025);
    const std::vector<double> window(cadence.begin(), cadence.end());
    // Four chords of 2,048 frames have to fill the window exactly. The conversion from seconds to
    // frames truncates, so a rounding error would cost a frame per chord and show here.
    ASSERT_EQ(window.size(), std::size_t{SongKeyAnalyzer::windowSize});
    struct Case {
        int windows;
        bool keyFound;
        bool tentative;
        bool hasOffset;
    };
    // One or two windows give neither key nor offset, three to five give a tentative key with an
    // offset, and from six on the key is firm.
    for (const Case& c : {Case{1, false, false, false}, Case{2, false, false, false},
                          Case{3, true, true, true}, Case{4, true, true, true}, Case{5, true, true, true},
                          Case{6, true, false, true}, Case{8, true, false, true}}) {
        SCOPED_TRACE(c.windows);
        SongKeyAnalyzer analyzer;
        for (int i = 0; i < c.windows; ++i)
            analyzer.add(window, 11025);
        const auto estimate = analyzer.estimate();
        EXPECT_EQ(estimate.key, c.keyFound ? std::optional(cMajor) : std::nullopt);
        EXPECT_EQ(estimate.tentative, c.keyFound ? std::optional(c.tentative) : std::nullopt);
        // The tuning itself is present even when too few windows leave it without an offset.
        ASSERT_TRUE(estimate.tuning.has_value());
        EXPECT_EQ(estimate.tuning->offsetCents.has_value(), c.hasOffset);
    }
}

TEST(SongKeyAnalyzer, IgnoresWindowsOfAnotherLengthOrWithoutARate) {
    const auto cadence = synthesise(majorCadence, 2048 / 11025.0, 11025);
    std::vector<double> window(cadence.begin(), cadence.end());
    struct Case {
        std::size_t length;
        double rate;
    };
    // The lengths 8,191 and 8,193 miss the window size by one on either side. NaN has its own row
    // because it fails every comparison, so a test such as "rate <= 0" alone would let it pass.
    for (const Case& c : {Case{8191, 11025}, Case{8193, 11025}, Case{0, 11025}, Case{8192, 0},
                          Case{8192, -11025}, Case{8192, std::nan("")}}) {
        SCOPED_TRACE(testing::Message() << c.length << " samples at " << c.rate << " Hz");
        window.resize(c.length, 0.0);
        SongKeyAnalyzer analyzer;
        for (int i = 0; i < 8; ++i)
            analyzer.add(window, c.rate);
        EXPECT_EQ(analyzer.estimate(), atonalEstimate());
    }
}

TEST(SongKeyAnalyzer, SilenceHasNoKeyAndNoTuningOffset) {
    // The file can be read, so ten seconds of zeros have to give the atonal estimate and not the
    // unreadable one.
    const std::vector<float> silence(10 * 44100, 0.0f);
    EXPECT_EQ(SongKeyAnalyzer::estimate({writeStereo("silence.wav", silence)}), atonalEstimate());
}

TEST(SongKeyAnalyzer, IsUnreadableOnlyWhenNothingCouldBeRead) {
    const QString missing = scratchPath("missing.wav");
    const QString notAudio = scratchPath("not-audio.wav");
    QFile text(notAudio);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is not a sound file.\n");
    text.close();
    const QString empty = scratchPath("empty.wav");
    // A WAV file without a single frame counts as unreadable, just like a missing one.
    Fixtures::writeWav(empty, {44100, 2}, 0, [](int, qint64) { return 0.0f; });

    const SongKeyEstimate unreadable = unreadableEstimate();
    EXPECT_EQ(SongKeyAnalyzer::estimate({}), unreadable);
    EXPECT_EQ(SongKeyAnalyzer::estimate({missing}), unreadable);
    EXPECT_EQ(SongKeyAnalyzer::estimate({missing, notAudio, empty}), unreadable);

    // A readable file among unreadable ones is analysed as if it were alone.
    const QString song = writeStereo("readable.wav", synthesise(majorCadence, 4, 44100));
    const auto estimate = SongKeyAnalyzer::estimate({missing, song, notAudio});
    // Comparing whole estimates also shows that the two failed files leave no trace, neither in
    // the tuning nor in the unreadable flag.
    EXPECT_EQ(estimate, SongKeyAnalyzer::estimate({song}));
    EXPECT_EQ(estimate.key, cMajor);
}

TEST(SongKeyAnalyzer, AnalysesOnlyTheFirstTwoChannels) {
    const auto cadence = synthesise(majorCadence, 4, 44100);
    const auto front = SongKeyAnalyzer::estimate({writeChannels("front.wav", cadence, 4, {0, 1})});
    EXPECT_EQ(front.key, cMajor);
    // The first two channels are silent here, so the result is the same as for silence although
    // the cadence sounds on the other two.
    const auto rear = SongKeyAnalyzer::estimate({writeChannels("rear.wav", cadence, 4, {2, 3})});
    EXPECT_EQ(rear, atonalEstimate());
}

TEST(SongKeyAnalyzer, LowRateRecordingsUseTheWholeSpectrum) {
    // At 4 kHz the analysed bins reach the Nyquist frequency, so peak tests there look at bins
    // beyond it; a faint tone just below Nyquist makes sure such a peak exists.
    constexpr double rate = 4000;
    auto material = synthesise(majorCadence, 4, rate);
    // Half the sample rate is 2,000 Hz. Bins are 4000 / 8192, about 0.49 Hz apart, so 1,998 Hz
    // falls about four bins below bin 4096. At 0.002 the tone is far weaker than the notes and
    // should not change the key.
    for (std::size_t i = 0; i < material.size(); ++i)
        material[i] += static_cast<float>(0.002 * std::sin(2 * pi * 1998 * i / rate));
    const auto estimate = SongKeyAnalyzer::estimate({writeStereo("low-rate.wav", material, rate)});
    EXPECT_EQ(estimate.key, cMajor);
    EXPECT_FALSE(estimate.unreadable.has_value());
}

TEST(HannPowerSpectrum, MatchesADirectTransformOfTheWeightedSamples) {
    constexpr int size = HannPowerSpectrum::size;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<double> samples(size);
    for (double& sample : samples)
        sample = noise(random);
    auto spectrum = std::make_unique<HannPowerSpectrum>();
    spectrum->compute(std::span<const double, size>(samples.data(), size));

    // The direct sum costs 8,192 steps per bin, so only a few bins are checked: the lowest, some
    // in between, those around the middle bin 4096, and upper ones, which mirror the lower half
    // because the samples are real (8191 mirrors 1).
    for (int k : {0, 1, 2, 37, 1000, 4095, 4096, 4097, 5000, 8191}) {
        SCOPED_TRACE(k);
        double real = 0;
        double imaginary = 0;
        for (int n = 0; n < size; ++n) {
            // The Hann weight divides by size - 1, which makes it zero at both the first and the
            // last sample. Dividing by size would give slightly different powers and fail the
            // comparison.
            const double weighted = samples[n] * (0.5 - 0.5 * std::cos(2 * pi * n / (size - 1)));
            real += weighted * std::cos(-2 * pi * k * n / size);
            imaginary += weighted * std::sin(-2 * pi * k * n / size);
        }
        const double power = real * real + imaginary * imaginary;
        // The tolerance is relative for powers above 1 and absolute below, where a relative one
        // would become too strict near zero.
        EXPECT_NEAR((*spectrum)[k], power, 1e-9 * std::max(power, 1.0));
    }
}

TEST(KeyWindowPlan, AveragesHigherRatesDownToAbout11kHz) {
    struct Case {
        double rate;
        int decimation;
    };
    // The decimation is the rate over 11,025, rounded, and at least 1: 16,537.5 is exactly 1.5
    // times and gives 2, 16,000 is 1.45 times and gives 1, and 96,000 is 8.7 times and gives 9.
    for (const Case& c : {Case{44100, 4}, Case{48000, 4}, Case{22050, 2}, Case{16537.5, 2}, Case{16000, 1},
                          Case{8000, 1}, Case{96000, 9}, Case{768000, 70}}) {
        SCOPED_TRACE(c.rate);
        const auto plan = KeyWindowPlan::forFile(c.rate, 44100);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->decimation, c.decimation);
        EXPECT_DOUBLE_EQ(plan->analysisRate, c.rate / c.decimation);
        EXPECT_EQ(plan->blockFrames, 8192 * c.decimation);
    }
    // 768,001 lies just above the highest rate accepted in the table before; a length of zero
    // frames gives no plan either.
    for (const auto& [rate, length] : std::vector<std::pair<double, qint64>>{
             {0, 44100}, {-44100, 44100}, {768001, 44100}, {std::nan(""), 44100}, {44100, 0}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << length << " frames");
        EXPECT_FALSE(KeyWindowPlan::forFile(rate, length).has_value());
    }
}

TEST(KeyWindowPlan, SpreadsUpTo72BlocksFromTheStartToTheLastFullBlock) {
    struct Case {
        qint64 length;
        int count;
        std::vector<std::pair<int, qint64>> starts; // block index, first frame
    };
    // At 44.1 kHz a block is 32,768 frames and blocks may overlap by half.
    constexpr qint64 threeMinutes = 180 * 44100;
    // The start of the last block that still fits, 7,905,232. The 72 blocks have 71 gaps between
    // them, so block i starts at i times this over 71, rounded down: block 1 at 111,341.
    constexpr qint64 lastBlock = threeMinutes - 32768;
    // A file shorter than a block still gets one. In the fifth case 100 spare frames are too few
    // for a fourth block, so they widen the spacing instead: the last start is 32,868 and the
    // middle one half of it, 16,434. In the last case index times last start exceeds 64 bits, so
    // start() must not form that product directly.
    for (const Case& c : {
             Case{
                 threeMinutes, 72, {{0, 0}, {1, lastBlock / 71}, {70, 70 * lastBlock / 71}, {71, lastBlock}}},
             Case{20000, 1, {{0, 0}}},
             Case{32768, 1, {{0, 0}}},
             Case{32768 + 16384, 2, {{0, 0}, {1, 16384}}},
             Case{32768 + 2 * 16384 + 100, 3, {{0, 0}, {1, 16434}, {2, 32868}}},
             // What a damaged header may claim.
             Case{std::numeric_limits<qint64>::max(),
                  72,
                  {{1, (std::numeric_limits<qint64>::max() - 32768) / 71},
                   {71, std::numeric_limits<qint64>::max() - 32768}}},
         }) {
        SCOPED_TRACE(c.length);
        const auto plan = KeyWindowPlan::forFile(44100, c.length);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->count, c.count);
        for (const auto& [index, start] : c.starts)
            EXPECT_EQ(plan->start(index), start) << "block " << index;
    }
}

TEST(KeyAnalysisWindows, AveragesGroupsOfFramesAndPadsShortBlocksWithZeros) {
    // 20,000 frames at 44.1 kHz: one block, whose 5,000 means of four frames fill the window's front.
    const auto ramp = [](int, qint64 frame) { return static_cast<float>(0.1 + 0.001 * (frame % 1000)); };
    const QString path = scratchPath("ramp.wav");
    // The ramp runs from 0.1 to about 1.1 and is nowhere zero, so signal and padding cannot be
    // confused.
    Fixtures::writeWav(path, {44100, 1}, 20000, ramp);

    int windows = 0;
    EXPECT_TRUE(KeyAnalysisWindows::read(path, [&](std::span<const double> window, double rate) {
        ++windows;
        EXPECT_EQ(rate, 11025);
        // A failed ASSERT inside the callback leaves only the callback, not the test.
        ASSERT_EQ(window.size(), std::size_t{8192});
        for (int l = 0; l < 5000; ++l) {
            double sum = 0;
            for (int i = 0; i < 4; ++i)
                sum += ramp(0, 4 * l + i);
            // The tolerance is far finer than a 16-bit step (about 0.00003), so the samples have
            // to survive writing and reading at float precision.
            ASSERT_NEAR(window[l], sum / 4, 1e-9) << "sample " << l;
        }
        for (std::size_t l = 5000; l < window.size(); ++l)
            ASSERT_EQ(window[l], 0.0) << "sample " << l;
    }));
    // Shows that the callback ran exactly once; without a call, none of the checks inside it would
    // have run.
    EXPECT_EQ(windows, 1);
}

TEST(KeyAnalysisWindows, ReadsEachPlannedBlockOfTheFirstTwoChannels) {
    // Every channel holds its own level, so each window shows which channel it came from.
    const QString path = scratchPath("levels.wav");
    constexpr qint64 length = 100000;
    Fixtures::writeWav(path, {44100, 4}, length, [](int channel, qint64) { return 0.1f * (channel + 1); });
    const auto plan = KeyWindowPlan::forFile(44100, length);
    ASSERT_TRUE(plan.has_value());
    // Half-block steps fit (100,000 - 32,768) / 16,384 = 4.1 times, which makes four steps and
    // five blocks.
    ASSERT_EQ(plan->count, 5);

    std::vector<double> levels;
    EXPECT_TRUE(KeyAnalysisWindows::read(path, [&](std::span<const double> window, double) {
        levels.push_back(window[0]);
        // The last block ends exactly at the last frame, so no window is padded and its first and
        // last samples hold the same level.
        EXPECT_FLOAT_EQ(window[0], window[8191]);
    }));
    // Five blocks with two windows each, one per channel.
    ASSERT_EQ(levels.size(), std::size_t{10});
    // The two channels of a block come one after the other, so even windows hold 0.1 and odd ones
    // 0.2. A level of 0.3 or 0.4 would mean that a later channel was read.
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_FLOAT_EQ(levels[i], i % 2 == 0 ? 0.1 : 0.2) << "window " << i;
}
