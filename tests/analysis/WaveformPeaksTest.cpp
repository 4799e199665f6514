/*
 * Checks the waveform's peaks against a plain calculation of the same definition. Each column must
 * hold the largest magnitude among the samples of all channels that fall into it, and columns
 * without frames must stay 0. The sample functions are built so that a frame in the wrong column,
 * a lost channel or a clamped value changes the result. waveformOf writes such a function as a WAV
 * and reads it back, while expectedPeaks takes its values straight from the function. The last
 * test covers the reduction of finished peaks to a coarser row.
 */
#include "analysis/WaveformPeaks.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString path(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

// A different value for every frame and channel, of both signs, exactly representable as float.
float distinct(int channel, qint64 frame) {
    // The magnitude is a whole number of 1/65536 below 1, which fits the 24-bit precision of a
    // float. 7919 is odd, so the magnitudes of one channel repeat only after 65,536 frames. Frame
    // 3 of channel 0 gives 23757 / 65536, about 0.3625, and its sign is turned because 3 is a
    // multiple of 3.
    const float value = static_cast<float>((frame * 7919 + channel * 104729) % 65536) / 65536.0f;
    return (frame + channel) % 3 == 0 ? -value : value;
}

// The peaks by the definition: frame f of every channel goes to column floor(f × columns / length).
QVector<float> expectedPeaks(const Fixtures::SampleFunction& sample, int channels, qint64 length,
                             qint64 columns) {
    QVector<float> peaks(columns, 0.0f);
    // With length 0 the loop does not run, so the division by length is not reached.
    for (qint64 f = 0; f < length; ++f)
        for (int c = 0; c < channels; ++c) {
            // The multiplication comes first so that the integer division drops only the final
            // fraction. It needs 64 bits: 44,099 × 2,097,152 is over 92 billion.
            float& peak = peaks[f * columns / length];
            // The order of the arguments matters for NaN: std::max returns its first argument
            // unless that is less than the second, and a comparison with NaN is false. The peak so
            // far therefore stays; with the arguments swapped, NaN would replace it.
            peak = std::max(peak, std::abs(sample(c, f)));
        }
    return peaks;
}

Result<Waveform> waveformOf(const QString& name, AudioFormat format, qint64 frames,
                            const Fixtures::SampleFunction& sample, qint64 columns) {
    const QString file = path(name);
    Fixtures::writeWav(file, format, frames, sample);
    return makeWaveform(file, columns);
}

} // namespace

TEST(WaveformPeaks, FewerFramesThanColumnsLeaveColumnsEmpty) {
    // Every frame gets a value of its own, so a frame in the wrong column shows.
    const auto sample = [](int, qint64 frame) { return static_cast<float>(frame + 1) / 65536.0f; };
    const qint64 columns = 2'097'152;
    const Result<Waveform> waveform =
        waveformOf(QStringLiteral("second.wav"), {44100, 1}, 44100, sample, columns);
    ASSERT_TRUE(waveform.ok()) << waveform.error().message.toStdString();
    EXPECT_EQ(waveform->duration, 1.0);
    ASSERT_EQ(waveform->peaks.size(), columns);
    EXPECT_EQ(waveform->peaks, expectedPeaks(sample, 1, 44100, columns));
    // Frames lie about 47.55 columns apart, so no two share a column: frame 1 goes to column 47.
    // Exactly 44,100 columns are filled and 2,053,052 stay 0.
    EXPECT_EQ(std::count(waveform->peaks.cbegin(), waveform->peaks.cend(), 0.0f), columns - 44100);
}

TEST(WaveformPeaks, ColumnsHoldTheLargestMagnitudeOfTheirFrames) {
    struct Case {
        qint64 frames;
        int channels;
        qint64 columns;
    };
    // The last cases have very few frames. Five stereo frames put all ten samples into one column,
    // and a single frame in five columns fills column 0 and leaves four at 0.
    for (const Case& c : {
             Case{20000, 2, 7},     // long runs across chunk ends
             Case{20000, 1, 3001},  // uneven runs of 6 and 7 frames
             Case{8193, 2, 8192},   // the last column holds two frames
             Case{30000, 3, 30000}, // one frame per column
             Case{5, 2, 1},
             Case{1, 1, 5},
             Case{17, 1, 1000},
         }) {
        const QString name = QStringLiteral("distinct-%1-%2.wav").arg(c.frames).arg(c.columns);
        const Result<Waveform> waveform =
            waveformOf(name, {48000, c.channels}, c.frames, distinct, c.columns);
        ASSERT_TRUE(waveform.ok()) << waveform.error().message.toStdString();
        EXPECT_EQ(waveform->peaks, expectedPeaks(distinct, c.channels, c.frames, c.columns))
            << c.frames << " frames of " << c.channels << " channels in " << c.columns << " columns";
        EXPECT_DOUBLE_EQ(waveform->duration, c.frames / 48000.0);
    }
}

TEST(WaveformPeaks, NaNIsPassedOverInRunsOfAnyLength) {
    // NaN, infinity and negative zero among distinct values; columns are chosen so that a column
    // holds 2, 4 to 6, 10 to 12 and 30 samples of all channels.
    const auto awkward = [](int channel, qint64 frame) {
        // 97 is prime, so in each channel every special value returns once in 97 frames. In
        // channel 0 the infinity is at frame 3, the NaN at frame 34 and the negative zero at frame
        // 69. Neighbouring channels have different remainders, so one frame never holds NaN in two
        // channels and each column keeps at least one number.
        switch ((frame * 3 + channel) % 97) {
        case 5:
            return std::numeric_limits<float>::quiet_NaN();
        case 9:
            return -std::numeric_limits<float>::infinity();
        case 13:
            return -0.0f;
        default:
            return distinct(channel, frame);
        }
    };
    struct Case {
        int channels;
        qint64 columns;
    };
    for (const Case& c : {Case{2, 20000}, Case{1, 4000}, Case{2, 3500}, Case{3, 2000}}) {
        const QString name = QStringLiteral("awkward-%1-%2.wav").arg(c.channels).arg(c.columns);
        const Result<Waveform> waveform = waveformOf(name, {44100, c.channels}, 20000, awkward, c.columns);
        ASSERT_TRUE(waveform.ok()) << waveform.error().message.toStdString();
        // Columns that contain the infinity must hold positive infinity, since the magnitude
        // counts.
        EXPECT_EQ(waveform->peaks, expectedPeaks(awkward, c.channels, 20000, c.columns))
            << c.channels << " channels in " << c.columns << " columns";
    }
}

TEST(WaveformPeaks, ALoudSampleOnOneChannelSetsItsColumn) {
    // The left channel is steadily quieter; the right one has a single loud negative sample.
    const auto sample = [](int channel, qint64 frame) {
        if (channel == 0)
            return 0.3f;
        return frame == 5050 ? -0.9f : 0.0f;
    };
    const Result<Waveform> waveform = waveformOf(QStringLiteral("right.wav"), {44100, 2}, 10000, sample, 100);
    ASSERT_TRUE(waveform.ok());
    // Each column spans 100 frames, and frame 5050 falls into 5050 × 100 / 10000 = 50. Averaging
    // the channels would fail on the other columns, which would drop from 0.3 to 0.15.
    for (qsizetype column = 0; column < 100; ++column)
        EXPECT_EQ(waveform->peaks[column], column == 50 ? 0.9f : 0.3f) << "column " << column;
}

TEST(WaveformPeaks, FloatSourcesAreNotClamped) {
    // Both signs occur in each column of ten frames, and both lie beyond full scale.
    const auto sample = [](int channel, qint64 frame) { return frame % 2 == 0 ? 1.5f : -1.5f; };
    const Result<Waveform> waveform = waveformOf(QStringLiteral("hot.wav"), {44100, 2}, 4410, sample, 441);
    ASSERT_TRUE(waveform.ok());
    EXPECT_EQ(waveform->peaks, QVector<float>(441, 1.5f));
}

TEST(WaveformPeaks, EmptyFilesAndNoColumns) {
    const QString empty = path(QStringLiteral("empty.wav"));
    Fixtures::writeWav(empty, {44100, 2}, 0, distinct);
    const Result<Waveform> zeros = makeWaveform(empty, 1000);
    ASSERT_TRUE(zeros.ok()) << zeros.error().message.toStdString();
    // An empty file still gives the number of columns asked for, all 0, and not an empty vector.
    EXPECT_EQ(zeros->peaks, QVector<float>(1000, 0.0f));
    EXPECT_EQ(zeros->duration, 0.0);

    const QString sound = path(QStringLiteral("sound.wav"));
    Fixtures::writeWav(sound, {48000, 1}, 66150, distinct);
    const Result<Waveform> noColumns = makeWaveform(sound, 0);
    ASSERT_TRUE(noColumns.ok()) << noColumns.error().message.toStdString();
    EXPECT_TRUE(noColumns->peaks.isEmpty());
    // The duration does not depend on the columns: 66,150 / 48,000 = 1.378125 seconds.
    EXPECT_EQ(noColumns->duration, 1.378125);
}

TEST(WaveformPeaks, MissingFilesPassLibsndfilesErrorOn) {
    const Result<Waveform> waveform = makeWaveform(path(QStringLiteral("missing.wav")), 100);
    ASSERT_FALSE(waveform.ok());
    EXPECT_EQ(waveform.error().domain, QStringLiteral("libsndfile"));
    EXPECT_FALSE(waveform.error().message.isEmpty());
}

TEST(WaveformPeaks, ReducingKeepsTheLargestOfEachGroup) {
    // 2,097,152 columns in groups of 32 make 65,536 entries. Stepping by 997 checks 66 of them,
    // spread over the whole row.
    QVector<float> fine(2'097'152);
    for (qsizetype i = 0; i < fine.size(); ++i)
        fine[i] = static_cast<float>((i * 37) % 1000);
    const QVector<float> overview = reducePeaks(fine, 32);
    ASSERT_EQ(overview.size(), 65'536);
    for (qsizetype j = 0; j < overview.size(); j += 997)
        EXPECT_EQ(overview[j], *std::max_element(fine.cbegin() + 32 * j, fine.cbegin() + 32 * (j + 1))) << j;

    // The last entry comes from the 4 columns 96 to 99 only.
    QVector<float> hundred(100, 0.25f);
    // Column 95 is the last of the third group, 64 to 95, so a group boundary that is off by one
    // would move the 0.9 into the fourth entry.
    hundred[95] = 0.9f;
    hundred[99] = 0.5f;
    EXPECT_EQ(reducePeaks(hundred, 32), (QVector<float>{0.25f, 0.25f, 0.9f, 0.5f}));

    // Factors of 1 and 0 both return the peaks unchanged, and empty input stays empty.
    EXPECT_EQ(reducePeaks(hundred, 1), hundred);
    EXPECT_EQ(reducePeaks(hundred, 0), hundred);
    EXPECT_TRUE(reducePeaks({}, 32).isEmpty());
}
