/*
 * Compares the beat and chord analysis with material whose right answers are known because the
 * tests make it themselves. Two tests synthesise a WAV file in the test home directory, run
 * analyseBeatsAndChords() on it and hold the beats or chords found against those played. The
 * others pass short hand-written lists straight to the accent, grid and chord-naming functions,
 * without audio. The noise has a constant seed, so repeated runs analyse the same samples.
 */
#include "analysis/BeatsAndChords.h"
#include "analysis/BarAccents.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

QString scratch(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

// Clicks whose tempo drifts from `fromBPM` to `toBPM` and back within the track, so the beat
// period changes all the time; each click a 5 ms burst of a 2 kHz tone over a little noise.
struct DriftingClicks {
    std::vector<double> times;
    QString path;
};

// Each gap follows from the tempo at the click before it, along half a sine wave over the track.
// For 40 seconds from 100 to 125 BPM, the click near 20 s is followed by a gap of about 0.48 s,
// those near the ends by almost 0.6 s. The first second and the last half second stay free of
// clicks.
DriftingClicks driftingClicks(double seconds, double fromBPM, double toBPM) {
    constexpr double rate = 22050;
    DriftingClicks clicks;
    double t = 1.0;
    while (t < seconds - 0.5) {
        clicks.times.push_back(t);
        const double phase = t / seconds;
        const double bpm = fromBPM + (toBPM - fromBPM) * std::sin(pi * phase);
        t += 60 / bpm;
    }
    clicks.path = scratch("drifting clicks.wav");
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0f);
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> spread(-0.01f, 0.01f);
    for (float& s : samples)
        s = spread(noise);
    for (double click : clicks.times) {
        const auto first = static_cast<std::size_t>(std::llround(click * rate));
        // At 22,050 Hz, 110 samples are 5 ms; the burst falls by a factor of e every 30 samples,
        // so it has almost died away when it is cut off.
        for (std::size_t i = 0; i < 110 && first + i < samples.size(); ++i)
            samples[first + i] += 0.8f * static_cast<float>(std::sin(2 * pi * 2000 * i / rate) *
                                                            std::exp(-static_cast<double>(i) / 30));
    }
    Fixtures::writeWav(clicks.path, {rate, 1}, static_cast<qint64>(samples.size()),
                       [&](int, qint64 frame) { return samples[frame]; });
    return clicks;
}

// An empty list gives 1e9, so a check against a tolerance fails instead of passing unnoticed.
double distanceToNearest(const std::vector<double>& times, double t) {
    double best = 1e9;
    for (double other : times)
        best = std::min(best, std::abs(other - t));
    return best;
}

// A chord as the test plays it and expects it back.
struct PlayedChord {
    int root;
    ChordQuality quality;
};

// Semitones above the root. NoChord gives an empty list.
std::vector<int> intervalsOf(ChordQuality quality) {
    switch (quality) {
    case ChordQuality::Major:
        return {0, 4, 7};
    case ChordQuality::Minor:
        return {0, 3, 7};
    case ChordQuality::Dominant7:
        return {0, 4, 7, 10};
    case ChordQuality::Minor7:
        return {0, 3, 7, 10};
    case ChordQuality::Major7:
        return {0, 4, 7, 11};
    case ChordQuality::Diminished:
        return {0, 3, 6};
    case ChordQuality::Suspended4:
        return {0, 5, 7};
    case ChordQuality::NoChord:
        break;
    }
    return {};
}

// A progression at 120 BPM, two beats a chord, struck anew on every beat: each note of the chord
// (from the G below middle C up) and the root an octave or two below, every note made of four
// sine partials of falling strength.
struct Progression {
    std::vector<PlayedChord> chords;
    double firstBeat = 0.5;
    double secondsPerChord = 1.0;
    QString path;
};

// Sums all notes into one mono track: half a second of silence, one second per chord, then a
// second of tail. Thirty chords make 31.5 seconds.
Progression progression(const std::vector<PlayedChord>& chords) {
    constexpr double rate = 22050;
    Progression p;
    p.chords = chords;
    p.path = scratch("progression.wav");
    const double seconds = p.firstBeat + chords.size() * p.secondsPerChord + 1.0;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0f);
    for (std::size_t c = 0; c < chords.size(); ++c) {
        std::vector<double> notes;
        for (int interval : intervalsOf(chords[c].quality)) {
            // Moves the pitch class into the octave from 55 to 66. The remainder of a negative
            // number is negative in C++, hence the added 12: for root 0 and interval 0, -55 % 12
            // is -7, which becomes 5 and gives note 60.
            int midi = 55 + ((chords[c].root + interval - 55) % 12 + 12) % 12; // G3 … F♯4
            notes.push_back(midi);
        }
        // Roots 0 to 11 land on notes 36 to 47, below all the chord notes.
        notes.push_back(36 + chords[c].root); // the root in the bass
        for (int beat = 0; beat < 2; ++beat) {
            const double start = p.firstBeat + c * p.secondsPerChord + beat * 0.5;
            const auto first = static_cast<std::size_t>(start * rate);
            for (double note : notes) {
                const double frequency = 440 * std::pow(2.0, (note - 69) / 12);
                // A stroke lasts exactly one beat, so it ends where the next one starts and
                // strokes do not overlap.
                for (std::size_t i = 0;
                     i < static_cast<std::size_t>(0.5 * rate) && first + i < samples.size(); ++i) {
                    const double t = i / rate;
                    double value = 0;
                    for (int h = 1; h <= 4; ++h)
                        value += std::sin(2 * pi * frequency * h * t) / h;
                    // A linear rise over 5 ms avoids a click, and the decay leaves about 22 %
                    // after half a second. Even five notes with all partials at their peak reach
                    // only 5 × 0.08 × 2.08, about 0.83, so the sum stays below full scale.
                    samples[first + i] +=
                        static_cast<float>(0.08 * value * std::exp(-3 * t) * std::min(1.0, t / 0.005));
                }
            }
        }
    }
    Fixtures::writeWav(p.path, {rate, 1}, static_cast<qint64>(samples.size()),
                       [&](int, qint64 frame) { return samples[frame]; });
    return p;
}

// A segment includes its start but not its end, so a time on a boundary belongs to the later
// segment. A time outside them all gives a default label.
ChordLabel labelAt(const QVector<ChordSegment>& segments, double t) {
    for (const ChordSegment& segment : segments) {
        if (t >= segment.start && t < segment.end)
            return segment.label;
    }
    return {};
}

bool isSeventh(ChordQuality quality) {
    return quality == ChordQuality::Dominant7 || quality == ChordQuality::Minor7 ||
           quality == ChordQuality::Major7;
}

} // namespace

TEST(BeatsAndChords, BeatsFollowAClickTrackWhoseTempoDrifts) {
    const DriftingClicks clicks = driftingClicks(40, 100, 125);
    const auto result = analyseBeatsAndChords(clicks.path, {110, 0});
    ASSERT_TRUE(result.ok()) << result.error().message;
    const std::vector<double> beats(result->grid.beats.begin(), result->grid.beats.end());
    // Stops here with one clear message; otherwise each click below would report its own failure.
    ASSERT_FALSE(beats.empty());
    for (double click : clicks.times)
        EXPECT_LT(distanceToNearest(beats, click), 0.020) << "click at " << click;
    // The reverse check catches surplus beats: one halfway between two clicks would be at least
    // 0.24 s from either, far beyond the 20 ms allowed.
    for (double beat : beats)
        EXPECT_LT(distanceToNearest(clicks.times, beat), 0.020) << "beat at " << beat;
    // The grid has a single tempo although the clicks drift, so it only has to lie between the two
    // extremes.
    EXPECT_GT(result->grid.bpm, 100);
    EXPECT_LT(result->grid.bpm, 125);
}

TEST(BeatsAndChords, ChordsOfAProgressionAreRecognisedFrameByFrame) {
    using Q = ChordQuality;
    const Progression p = progression({
        {0, Q::Major},  {9, Q::Minor},   {5, Q::Major},     {7, Q::Dominant7},   {2, Q::Minor7},
        {7, Q::Major},  {0, Q::Major7},  {4, Q::Minor},     {10, Q::Major},      {3, Q::Major},
        {8, Q::Major7}, {1, Q::Minor},   {6, Q::Major},     {11, Q::Minor},      {4, Q::Dominant7},
        {9, Q::Minor7}, {2, Q::Major},   {5, Q::Minor},     {11, Q::Diminished}, {7, Q::Suspended4},
        {0, Q::Major},  {10, Q::Minor7}, {3, Q::Dominant7}, {8, Q::Major},       {6, Q::Minor7},
        {1, Q::Major},  {5, Q::Major7},  {9, Q::Dominant7}, {2, Q::Minor},       {0, Q::Major},
    });
    const auto result = analyseBeatsAndChords(p.path, {120, 0});
    ASSERT_TRUE(result.ok()) << result.error().message;
    std::map<bool, std::pair<int, int>> hits; // seventh or not → right, all
    for (std::size_t c = 0; c < p.chords.size(); ++c) {
        // Looks at the chord every 10 ms, from its start up to just before the next one.
        for (int step = 0; step < 100; ++step) {
            const double t = p.firstBeat + (c + step / 100.0) * p.secondsPerChord;
            const ChordLabel found = labelAt(result->chords, t);
            const PlayedChord& played = p.chords[c];
            // These two chords are played as part of the progression but count neither as hits nor
            // in the totals.
            if (played.quality == Q::Diminished || played.quality == Q::Suspended4)
                continue;
            auto& [right, all] = hits[isSeventh(played.quality)];
            // Root and quality must both match: a plain triad found for a seventh chord on the
            // same root is a miss.
            right += found.root == played.root && found.quality == played.quality;
            ++all;
        }
    }
    const double triads = static_cast<double>(hits[false].first) / hits[false].second;
    const double sevenths = static_cast<double>(hits[true].first) / hits[true].second;
    // The 17 counted triads give 1,700 looks, of which 170 may miss; the 11 sevenths give 1,100,
    // of which 330 may miss.
    EXPECT_GE(triads, 0.90);
    EXPECT_GE(sevenths, 0.70);
}

TEST(BeatsAndChords, DownbeatsFollowTheAccentsForEveryBarLength) {
    // A pickup beat, then bars whose first beat is accented and whose middle beat a little.
    std::vector<float> fours = {0.1f};
    for (int bar = 0; bar < 8; ++bar)
        fours.insert(fours.end(), {2.0f, -0.5f, 0.5f, -0.6f});
    // The pickup takes index 0, so the bars start at 1, 5, 9 and so on up to 29.
    std::vector<int> expected;
    for (int bar = 0; bar < 8; ++bar)
        expected.push_back(1 + 4 * bar);
    EXPECT_EQ(BarAccents::downbeats(fours, 4), expected);

    // The accent is the second of each three values, so the first value is a pickup and the bars
    // start at 1, 4, 7 up to 22.
    std::vector<float> threes;
    for (int bar = 0; bar < 8; ++bar)
        threes.insert(threes.end(), {-0.4f, 1.8f, -0.3f});
    std::vector<int> waltz;
    for (int bar = 0; bar < 8; ++bar)
        waltz.push_back(1 + 3 * bar);
    EXPECT_EQ(BarAccents::downbeats(threes, 3), waltz) << "bars may start with a pickup of any length";

    // An added half bar moves the downbeats after it.
    std::vector<float> shifted;
    std::vector<int> shiftedBars;
    // Each bar's start is noted before its beats are added. Bar 6 has only two beats, so the
    // starts run 0, 4, … 24, then 26, 30, … 46.
    for (int bar = 0; bar < 13; ++bar) {
        shiftedBars.push_back(static_cast<int>(shifted.size()));
        if (bar == 6)
            shifted.insert(shifted.end(), {2.0f, -1.0f});
        else
            shifted.insert(shifted.end(), {2.0f, -1.0f, 0.5f, -1.0f});
    }
    EXPECT_EQ(BarAccents::downbeats(shifted, 4), shiftedBars);

    // In bars of one beat every beat is a downbeat, whatever its accent.
    EXPECT_EQ(BarAccents::downbeats({0.5f, 0.2f, 0.1f}, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(BarAccents::downbeats({}, 4).empty());
}

TEST(BeatsAndChords, GridHelpersFindBeatsAndBars) {
    const QVector<double> beats = {1.0, 1.5, 2.0, 2.5, 3.0, 3.52, 4.0, 4.5, 5.0};
    // The beat at 3.52 makes one gap 0.52 s and the next 0.48 s; the mean and the median of the
    // gaps are still 0.5 s, which is 120 BPM.
    EXPECT_NEAR(gridTempo(beats), 120, 0.01);
    EXPECT_EQ(gridTempo({1.0}), 0);
    // Times before the first or after the last beat give that end beat; between beats the smaller
    // distance wins, so 1.7 goes to 1.5 (0.2 away) and not to 2.0 (0.3 away).
    EXPECT_EQ(nearestBeat(beats, 0.2), 1.0);
    EXPECT_EQ(nearestBeat(beats, 1.7), 1.5);
    EXPECT_EQ(nearestBeat(beats, 1.8), 2.0);
    EXPECT_EQ(nearestBeat(beats, 9.0), 5.0);
    EXPECT_FALSE(nearestBeat({}, 1.0));

    const QVector<double> downbeats = {1.0, 3.0, 5.0};
    // The number is the count of downbeats at or before the time, so 0 means before the first bar.
    EXPECT_EQ(barNumberAt(downbeats, 0.5), 0);
    EXPECT_EQ(barNumberAt(downbeats, 1.0), 1);
    EXPECT_EQ(barNumberAt(downbeats, 4.9), 2);
    EXPECT_EQ(barNumberAt(downbeats, 6.0), 3);
    using Span = std::optional<std::pair<double, double>>;
    // The last two arguments are the number of bars and the latest end allowed. With bars of 2 s,
    // four bars from 3.0 would reach 11.0 and are cut at 10, while two bars end at 7.0, inside the
    // limit of 8.
    EXPECT_EQ(barsFrom(downbeats, 3.5, 1, 10), (Span{{3.0, 5.0}}));
    EXPECT_EQ(barsFrom(downbeats, 0.2, 2, 10), (Span{{1.0, 5.0}})) << "before the first bar: from the first";
    EXPECT_EQ(barsFrom(downbeats, 3.5, 4, 10), (Span{{3.0, 10.0}}))
        << "past the last bar the bar length goes on";
    EXPECT_EQ(barsFrom(downbeats, 3.5, 2, 8), (Span{{3.0, 7.0}}));
    EXPECT_FALSE(barsFrom({}, 3.5, 2, 8));
    EXPECT_FALSE(barsFrom(downbeats, 3.5, 0, 8));
}

TEST(BeatsAndChords, ChordNamesFollowTheKeyAndTheTransposition) {
    using Q = ChordQuality;
    const SongKey eFlatMajor{3, false};
    const SongKey aMinor{9, true};
    // Roots count semitones up from C, so 3 is E♭. Semitones and cents are added before rounding
    // to a whole step, and the root wraps at the octave: 11 + 13 = 24 gives C.
    const struct {
        ChordLabel chord;
        std::optional<SongKey> key;
        double semitones;
        double cents;
        const char* name;
    } cases[] = {
        {{3, Q::Minor7}, eFlatMajor, 0, 0, "E♭m7"},
        {{3, Q::Minor7}, eFlatMajor, 2, 0, "Fm7"},
        {{1, Q::Major}, eFlatMajor, 0, 0, "D♭"},
        {{1, Q::Major}, aMinor, 0, 0, "C♯"},
        {{8, Q::Diminished}, aMinor, 0, 0, "G♯dim"},
        {{8, Q::Diminished}, aMinor, 2, 0, "B♭dim"},
        {{6, Q::Major7}, std::nullopt, -1, 0, "Fmaj7"},
        {{7, Q::Suspended4}, eFlatMajor, 0.4, 9, "Gsus4"},  // 49 cents stay on the song's own pitch
        {{7, Q::Suspended4}, eFlatMajor, 0.5, 0, "A♭sus4"}, // 50 cents round up, as the key readout does
        {{11, Q::Dominant7}, eFlatMajor, 13, 0, "C7"},
        {{0, Q::NoChord}, eFlatMajor, 2, 0, "N.C."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.chord.practiceName(c.key, c.semitones, c.cents), QString::fromUtf8(c.name))
            << c.name << " at " << c.semitones << " semitones";
    }
    EXPECT_EQ(ChordLabel({3, Q::Minor7}).name(eFlatMajor), QStringLiteral("E♭m7")) << "the original name";
}
