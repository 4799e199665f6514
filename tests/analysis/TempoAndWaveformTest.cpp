/*
 * Compares the combined read of tempo and waveform with the two separate reads of the same file.
 * Successful results must agree exactly, down to the bits of the peaks, and failures must carry
 * the same message as the tempo estimate alone. Each case writes its own WAV into the test home
 * before reading it.
 */
#include "analysis/TempoAndWaveform.h"
#include "analysis/TempoEstimator.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

QString path(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

// Clicks at 120 BPM from `firstFrame` on, silence before.
Fixtures::SampleFunction clicksFrom(qint64 firstFrame) {
    // The comparison with firstFrame has to come first: std::fmod keeps the sign of its dividend,
    // so earlier frames would give values below 64 and sound as one long click. The period of
    // 22050 frames is half a second at 44.1 kHz.
    return [=](int, qint64 frame) {
        return frame >= firstFrame && std::fmod(static_cast<double>(frame - firstFrame), 22050.0) < 64 ? 0.9f
                                                                                                       : 0.0f;
    };
}

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal and NaN as different from
// itself.
bool sameBits(const QVector<float>& a, const QVector<float>& b) {
    // memcmp must not see the null data of an empty vector, even for no bytes.
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp(a.constData(), b.constData(), a.size() * sizeof(float)) == 0);
}

} // namespace

TEST(TempoAndWaveform, GivesExactlyWhatTheSeparateReadsGive) {
    struct Case {
        const char* name;
        AudioFormat format;
        qint64 frames;
        Fixtures::SampleFunction sample;
        qint64 columns;
    };
    const qint64 ninetySeconds = 90 * 44100;
    // The first file is 110 seconds long, so the waveform must go on reading after the tempo has
    // all it needs. The second has a frame count that 1000 columns do not divide evenly, and the
    // third asks for a tempo but no peaks.
    for (const Case& c : {
             // Clicks that start at 90 seconds lie outside the tempo's span.
             Case{"late-clicks.wav",
                  {44100, 1},
                  ninetySeconds + 20 * 44100,
                  clicksFrom(ninetySeconds),
                  2'097'152},
             Case{"three-channels.wav", {48000, 3}, 100'003, Fixtures::sine(440, 48000), 1000},
             Case{"no-columns.wav", {44100, 2}, 70'000, Fixtures::sine(440, 44100), 0},
         }) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        Fixtures::writeWav(file, c.format, c.frames, c.sample);
        const Result<TempoAndWaveform> together = estimateTempoAndWaveform(file, c.columns);
        ASSERT_TRUE(together.ok()) << together.error().message.toStdString();
        const Result<double> bpm = estimateBPM(file);
        const Result<Waveform> waveform = makeWaveform(file, c.columns);
        // Both separate results are dereferenced below, which needs them to hold a value.
        ASSERT_TRUE(bpm.ok() && waveform.ok());
        EXPECT_EQ(together->bpm, *bpm);
        EXPECT_EQ(together->waveform.duration, waveform->duration);
        EXPECT_TRUE(sameBits(together->waveform.peaks, waveform->peaks));
    }
}

TEST(TempoAndWaveform, FailsAsTheTempoEstimateFails) {
    struct Case {
        const char* name;
        qint64 frames;
        int code;
    };
    // 8192 frames are the longest input that still counts as too short. 60,000 frames pass that
    // limit but make only 117 whole blocks of 512, too few for a tempo, although a waveform could
    // be drawn from them.
    for (const Case& c : {Case{"too-short.wav", 8192, 1}, Case{"not-enough.wav", 60'000, 3}}) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        Fixtures::writeWav(file, {44100, 2}, c.frames, clicksFrom(0));
        const Result<TempoAndWaveform> together = estimateTempoAndWaveform(file, 1000);
        ASSERT_FALSE(together.ok());
        EXPECT_EQ(together.error().domain, QStringLiteral("Lorvane"));
        EXPECT_EQ(together.error().code, c.code);
        EXPECT_EQ(together.error().message, estimateBPM(file).error().message);
    }

    // A file that cannot be opened keeps the domain of the library that refused it, so callers can
    // tell it from audio that is too short.
    const QString missing = path(QStringLiteral("missing.wav"));
    const Result<TempoAndWaveform> together = estimateTempoAndWaveform(missing, 1000);
    ASSERT_FALSE(together.ok());
    EXPECT_EQ(together.error().domain, QStringLiteral("libsndfile"));
    EXPECT_EQ(together.error().message, estimateBPM(missing).error().message);
}
