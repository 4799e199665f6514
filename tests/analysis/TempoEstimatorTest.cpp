/*
 * Checks the tempo estimate on generated files whose right answer can be worked out by hand. The
 * estimator counts blocks of 512 frames and answers with 60 × rate / 512 / lag, rounded to one
 * decimal, where the lag is a whole number of blocks. The tests therefore expect values from that
 * grid and not the exact tempo of the clicks. The other tests cover the least audio needed, the
 * limit of 90 seconds, the channel count and errors from opening the file. Most go through
 * estimateOf, which writes a WAV and estimates it at once.
 */
#include "analysis/TempoEstimator.h"
#include "platform/AudioFile.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

QString path(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

float silence(int, qint64) {
    return 0.0f;
}

// Clicks of 64 frames at the given tempo, starting at `firstFrame`; silence before it.
Fixtures::SampleFunction clicks(double bpm, double sampleRate, qint64 firstFrame = 0) {
    // The period may be a fraction, as at 97 BPM with about 27,278.35 frames. Taking the remainder
    // in double keeps the clicks from drifting, which a period rounded to whole frames would
    // cause.
    const double period = sampleRate * 60 / bpm;
    return [=](int, qint64 frame) {
        if (frame < firstFrame)
            return 0.0f;
        return std::fmod(static_cast<double>(frame - firstFrame), period) < 64 ? 0.9f : 0.0f;
    };
}

Result<double> estimateOf(const QString& name, AudioFormat format, qint64 frames,
                          const Fixtures::SampleFunction& sample) {
    const QString file = path(name);
    Fixtures::writeWav(file, format, frames, sample);
    return estimateBPM(file);
}

} // namespace

TEST(TempoEstimator, ResultsLieOnTheLagGrid) {
    struct Case {
        const char* name;
        AudioFormat format;
        qint64 frames;
        Fixtures::SampleFunction sample;
        double bpm;
    };
    // At 44.1 kHz the dividend is 5,167.96875: lag 25 gives 206.7 and lag 43 gives 120.2. At 48
    // kHz it is 5,625, and the shortest lag of 28 gives 200.9. At 192 kHz it is 22,500, and 22,500
    // / 112 gives 200.9 again.
    for (const Case& c : {
             // Silence scores 0 everywhere, so the shortest lag wins.
             Case{"silence-44k.wav", {44100, 1}, 441000, silence, 206.7},
             Case{"silence-48k.wav", {48000, 2}, 480000, silence, 200.9},
             // Lag 43; the true lag of 43.07 blocks does not exist.
             Case{"clicks-120.wav", {44100, 1}, 30 * 44100, clicks(120, 44100), 120.2},
             // Fewest blocks that hold a lag at 192 kHz: 224 blocks, lags 112 to 112.
             Case{"silence-192k.wav", {192000, 1}, 114688, silence, 200.9},
         }) {
        const Result<double> bpm = estimateOf(QString::fromLatin1(c.name), c.format, c.frames, c.sample);
        ASSERT_TRUE(bpm.ok()) << c.name << ": " << bpm.error().message.toStdString();
        EXPECT_EQ(*bpm, c.bpm) << c.name;
    }
}

TEST(TempoEstimator, FastTempiStayWithinTheGridAt48k) {
    // These beats are shorter than the shortest lag of 28 blocks; at 300 BPM one lasts 18.75. The
    // estimate has to settle on a longer lag, so only the ends of the grid are checked: 5,625 / 28
    // = 200.9 and 5,625 / 93 = 60.5.
    for (const double tempo : {210.0, 240.0, 300.0}) {
        const Result<double> bpm = estimateOf(QStringLiteral("fast-%1.wav").arg(tempo), {48000, 1},
                                              20 * 48000, clicks(tempo, 48000));
        ASSERT_TRUE(bpm.ok());
        EXPECT_LE(*bpm, 200.9) << tempo;
        EXPECT_GE(*bpm, 60.5) << tempo;
    }
}

TEST(TempoEstimator, ShortFilesFailWithTheirCode) {
    struct Case {
        AudioFormat format;
        qint64 frames;
        int code;
        const char* text;
    };
    // The two codes meet between 8192 and 8193 frames: up to 8192 the file is too short, above
    // that it lacks blocks. At 44.1 kHz 129 blocks are needed, and 60,000 frames hold 117. At 192
    // kHz 100,000 frames hold 195 blocks, and 114,687 are one frame short of the 224th.
    for (const Case& c : {
             Case{{44100, 1}, 8192, 1, "Audio is too short."},
             Case{{44100, 2}, 100, 1, "Audio is too short."},
             Case{{44100, 1}, 8193, 3, "Not enough audio."},
             Case{{44100, 1}, 60000, 3, "Not enough audio."},
             // 128 blocks and 511 frames.
             Case{{44100, 1}, 66047, 3, "Not enough audio."},
             // Enough blocks, but at 192 kHz even the shortest lag (112) needs 224 of them.
             Case{{192000, 2}, 100000, 3, "Not enough audio."},
             Case{{192000, 1}, 114687, 3, "Not enough audio."},
         }) {
        const QString name = QStringLiteral("short-%1-%2.wav").arg(c.format.sampleRate).arg(c.frames);
        const Result<double> bpm = estimateOf(name, c.format, c.frames, clicks(120, c.format.sampleRate));
        ASSERT_FALSE(bpm.ok()) << c.frames << " frames at " << c.format.sampleRate;
        EXPECT_EQ(bpm.error().domain, QStringLiteral("Lorvane"));
        EXPECT_EQ(bpm.error().code, c.code) << c.frames << " frames";
        EXPECT_EQ(bpm.error().message, QString::fromUtf8(c.text)) << c.frames << " frames";
    }
}

TEST(TempoEstimator, ExactlyOneHundredTwentyNineBlocksSucceed) {
    // 129 blocks allow lags 25 to 64 at 44.1 kHz; silence picks 25.
    const Result<double> bpm = estimateOf(QStringLiteral("blocks-129.wav"), {44100, 1}, 66048, silence);
    ASSERT_TRUE(bpm.ok()) << bpm.error().message.toStdString();
    EXPECT_EQ(*bpm, 206.7);
}

TEST(TempoEstimator, OnlyTheFirstNinetySecondsCount) {
    // Clicks that start right at 90 seconds would give 120.2 if they were read.
    const qint64 ninetySeconds = 90 * 44100;
    // With only silence inside the limit, the answer is that of a silent file, the shortest lag.
    const Result<double> bpm = estimateOf(QStringLiteral("late-clicks.wav"), {44100, 1},
                                          ninetySeconds + 30 * 44100, clicks(120, 44100, ninetySeconds));
    ASSERT_TRUE(bpm.ok());
    EXPECT_EQ(*bpm, 206.7);

    // Clicks just before the limit are read (the last block ends at frame 3,968,512).
    const Result<double> early =
        estimateOf(QStringLiteral("early-clicks.wav"), {44100, 1}, ninetySeconds + 30 * 44100,
                   clicks(120, 44100, ninetySeconds - 30 * 44100));
    ASSERT_TRUE(early.ok());
    // The clicks cover only the last 30 of the 90 seconds that are read, and that is enough to
    // find their lag.
    EXPECT_EQ(*early, 120.2);
}

TEST(TempoEstimator, MonoAndStereoOfTheSameContentAgree) {
    // Clicks at 97 BPM over a quiet hum, so that several lags score and the choice is not trivial.
    const auto clickTrack = clicks(97, 44100);
    const auto hum = Fixtures::sine(110, 44100, 0.05f);
    // Capturing by reference works because both functions outlive the two calls below, which
    // finish their writing before they return.
    const auto content = [&](int channel, qint64 frame) {
        return clickTrack(channel, frame) + hum(channel, frame);
    };
    const Result<double> mono = estimateOf(QStringLiteral("mono.wav"), {44100, 1}, 40 * 44100, content);
    const Result<double> stereo = estimateOf(QStringLiteral("stereo.wav"), {44100, 2}, 40 * 44100, content);
    ASSERT_TRUE(mono.ok());
    ASSERT_TRUE(stereo.ok());
    EXPECT_EQ(*mono, *stereo);
    EXPECT_EQ(*mono, 97.5) << "5,167.96875 / 53: the beat is 53.28 blocks long";
}

TEST(TempoEstimator, UnreadableFilesPassLibsndfilesErrorOn) {
    QFile text(path(QStringLiteral("notes.wav")));
    // The text has to be closed before it is read, or its bytes may still sit in QFile's buffer.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not samples");
    text.close();

    for (const QString& file : {text.fileName(), path(QStringLiteral("missing.wav"))}) {
        const Result<double> bpm = estimateBPM(file);
        ASSERT_FALSE(bpm.ok()) << file.toStdString();
        // Opening the file directly gives the expected message, so the test does not depend on the
        // wording of the installed libsndfile.
        const Result<AudioFile> opened = AudioFile::openForReading(file);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(bpm.error().domain, QStringLiteral("libsndfile"));
        EXPECT_EQ(bpm.error().message, opened.error().message);
    }
}
