/*
 * Checks how a key's tonic, mode and pitch shift turn into the text a player reads, how a tuning
 * offset becomes a correction and a frequency, and which message the readout picks. The tests run
 * tables of inputs against whole results, with the texts decoded as UTF-8 because they hold ♯, ♭
 * and ¢. The readout test builds on the naming rules: its practice text is the detected key moved
 * by the given semitones and cents.
 */
#include "analysis/PracticeKeyReadout.h"
#include "analysis/SongKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The tonic counts semitones above C and the flag is true for minor, so 9 with true is A minor.
const SongKey cMajor{0, false};
const SongKey aMinor{9, true};

} // namespace

TEST(SongKey, NamesUseTheModesSpelling) {
    struct Case {
        SongKey key;
        int shift;
        const char* name;
    };
    // The shifted tonic wraps at the octave in both directions: 0 - 1 gives 11, B, and 3 - 27 =
    // -24 gives 0, C. Pitch 8 is A♭ in major but G♯ in minor, so the mode has to take part in the
    // spelling.
    for (const Case& c : {
             Case{cMajor, 0, "C major"},
             Case{cMajor, -1, "B major"},
             Case{cMajor, 1, "D♭ major"},
             Case{SongKey{11, true}, 1, "C minor"},
             Case{SongKey{6, false}, 12, "F♯ major"},
             Case{SongKey{1, true}, 0, "C♯ minor"},
             Case{SongKey{8, true}, 0, "G♯ minor"},
             Case{SongKey{8, false}, 0, "A♭ major"},
             Case{SongKey{3, true}, -27, "C minor"},
         }) {
        EXPECT_EQ(c.key.name(c.shift), QString::fromUtf8(c.name)) << c.key.tonic << " shift " << c.shift;
    }
}

TEST(SongKey, PracticeNameCarriesTheLeftoverCents) {
    struct Case {
        SongKey key;
        double semitones;
        double cents;
        const char* name;
    };
    // Semitones and cents are added before rounding to the nearest key: 0.4 semitones and 9 cents
    // make 49 cents, still C. Exactly 50 goes up, to D♭ with -50 left over. 1e12 does not fit a
    // 32-bit integer; its remainder by 12 is 4, E. NaN counts as no shift.
    for (const Case& c : {
             Case{cMajor, 2, 30, "D major (+30¢)"},
             Case{cMajor, -1, 0, "B major"},
             Case{cMajor, 0, 50, "D♭ major (-50¢)"},
             Case{cMajor, 0, 0, "C major"},
             Case{aMinor, 0, -60, "G♯ minor (+40¢)"},
             Case{cMajor, 0.4, 9, "C major (+49¢)"},
             Case{cMajor, 0.5, 0, "D♭ major (-50¢)"},
             Case{cMajor, 1e12, 0, "E major"},
             Case{cMajor, std::nan(""), 0, "C major"},
         }) {
        EXPECT_EQ(c.key.practiceName(c.semitones, c.cents), QString::fromUtf8(c.name))
            << c.semitones << " st " << c.cents << " cents";
    }
}

TEST(ReferenceTuning, ValidOffsetsGiveCorrectionAndFrequency) {
    const ReferenceTuning sharp{12.0};
    EXPECT_EQ(sharp.correctionCents(), -12.0);
    EXPECT_NEAR(*sharp.hertz(0), 440 * std::pow(2.0, 12.0 / 1200), 1e-9);
    // Shifting by the correction cancels the offset, 12 - 12 = 0 cents. Unshifted, the reference
    // is about 443.06 Hz.
    EXPECT_TRUE(sharp.isAt440(-12));
    EXPECT_FALSE(sharp.isAt440(0));

    // −3.9 + 4 cents is 440.025 Hz, which shows as 440.0.
    const ReferenceTuning slightlyFlat{-3.9};
    EXPECT_NEAR(*slightlyFlat.hertz(4), 440.025, 0.001);
    EXPECT_TRUE(slightlyFlat.isAt440(4));

    // Both ends of the range, -50 and 50, still count as valid.
    EXPECT_TRUE(ReferenceTuning{50.0}.hasValidOffset());
    EXPECT_TRUE(ReferenceTuning{-50.0}.hasValidOffset());
}

TEST(ReferenceTuning, InvalidOffsetsGiveNothing) {
    // NaN needs its own entry because it compares false with both limits, so a check for "too
    // small or too large" would let it through.
    for (const std::optional<double>& offset :
         {std::optional<double>(), std::optional<double>(60.0), std::optional<double>(-50.01),
          std::optional<double>(std::numeric_limits<double>::infinity()), std::optional<double>(std::nan(""))}) {
        const ReferenceTuning tuning{offset};
        EXPECT_FALSE(tuning.hasValidOffset());
        EXPECT_FALSE(tuning.correctionCents());
        EXPECT_FALSE(tuning.hertz(0));
        EXPECT_FALSE(tuning.isAt440(0));
    }
}

TEST(PracticeKeyReadout, FirstMatchingRowWins) {
    SongKeyEstimate keyed;
    keyed.key = SongKey{2, false};
    keyed.tentative = false;
    SongKeyEstimate tentative = keyed;
    tentative.tentative = true;
    SongKeyEstimate unreadable;
    unreadable.unreadable = true;
    SongKeyEstimate noKey;
    noKey.tuning = ReferenceTuning{};

    struct Case {
        std::optional<SongKeyEstimate> estimate;
        bool hasAudio;
        const char* original;
        const char* practice;
    };
    // The order of the rows decides: a key is shown even without audio, while an estimate without
    // a key reads "Open a song" until there is audio. D moved by 2 semitones is E, and the 30
    // cents stay as the remainder.
    for (const Case& c : {
             Case{std::nullopt, false, "Open a song", "—"},
             Case{noKey, false, "Open a song", "—"},
             Case{std::nullopt, true, "Detecting…", "—"},
             Case{unreadable, true, "Couldn’t read audio", "—"},
             Case{noKey, true, "No clear key", "—"},
             Case{keyed, true, "D major", "E major (+30¢)"},
             Case{keyed, false, "D major", "E major (+30¢)"},
             Case{tentative, true, "Likely D major", "Likely E major (+30¢)"},
         }) {
        const PracticeKeyReadout readout(c.estimate, c.hasAudio, 2, 30);
        EXPECT_EQ(readout.original, QString::fromUtf8(c.original));
        EXPECT_EQ(readout.practice, QString::fromUtf8(c.practice));
    }
}
