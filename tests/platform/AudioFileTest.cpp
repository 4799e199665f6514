/*
 * Checks sound files by round trips: a test writes a WAV into the test home through Fixtures,
 * opens it again with AudioFile and compares the samples with the function that generated them. As
 * that function depends on nothing but channel and frame, a read from the middle can be checked as
 * strictly as one from the start. Failures are checked as results without a value.
 */
#include "platform/AudioFile.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

namespace {

QString path(const char* name) { return TestEnvironment::home() + QLatin1Char('/') + QLatin1String(name); }

// Left channel counts frames, right channel counts them negatively, scaled to stay in range.
float ramp(int channel, qint64 frame) { return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(frame % 1000) / 1000.0f; }

} // namespace

TEST(AudioFile, ReadsDeinterleavedFromAnyPosition) {
    const QString file = path("ramp.wav");
    Fixtures::writeWav(file, {48000, 2}, 20000, ramp);

    auto opened = AudioFile::openForReading(file);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->processingFormat(), (AudioFormat{48000, 2}));
    EXPECT_EQ(opened->length(), 20000);

    // Three limits meet in the read below: 6000 frames of room, 10000 asked for, and 20000 - 15500
    // = 4500 left in the file. The smallest wins.
    AudioBuffer buffer(opened->processingFormat(), 6000);
    ASSERT_TRUE(opened->seek(15500).ok());
    ASSERT_TRUE(opened->read(buffer, 10000).ok());
    EXPECT_EQ(buffer.frameLength(), 4500) << "the read stops at the end of the file";
    EXPECT_FLOAT_EQ(buffer.channel(0)[0], ramp(0, 15500));
    EXPECT_FLOAT_EQ(buffer.channel(1)[4499], ramp(1, 19999));
    EXPECT_EQ(opened->framePosition(), 20000);

    // At the end a read still succeeds, with zero frames; that is how the end differs from an
    // error.
    ASSERT_TRUE(opened->read(buffer, 100).ok());
    EXPECT_EQ(buffer.frameLength(), 0);
}

TEST(AudioFile, ReadsInterleavedFramesAsTheyLieInTheFile) {
    const QString file = path("ramp-interleaved.wav");
    Fixtures::writeWav(file, {48000, 2}, 20000, ramp);

    auto opened = AudioFile::openForReading(file);
    ASSERT_TRUE(opened.ok());
    // The filler of -9 lies outside the ramp's range of -1 to 1, so an untouched sample can be
    // told from a written one.
    std::vector<float> samples(2 * 6000, -9.0f);
    ASSERT_TRUE(opened->seek(15500).ok());
    const Result<qint64> read = opened->readInterleaved(samples.data(), 6000);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, 4500) << "the read stops at the end of the file";
    for (qint64 frame : {0, 1, 4499}) {
        EXPECT_FLOAT_EQ(samples[2 * frame], ramp(0, 15500 + frame)) << frame;
        EXPECT_FLOAT_EQ(samples[2 * frame + 1], ramp(1, 15500 + frame)) << frame;
    }
    EXPECT_EQ(samples[2 * 4500], -9.0f) << "nothing is written past the frames read";
    EXPECT_EQ(opened->framePosition(), 20000);

    const Result<qint64> atEnd = opened->readInterleaved(samples.data(), 100);
    ASSERT_TRUE(atEnd.ok());
    EXPECT_EQ(*atEnd, 0);
}

TEST(AudioFile, Writes24BitWavThatReadsBack) {
    const QString file = path("deep.wav");
    Fixtures::writeWav(file, {44100, 1}, 1000, Fixtures::sine(441, 44100, 0.9f), AudioFile::SampleFormat::Int24);

    auto opened = AudioFile::openForReading(file);
    ASSERT_TRUE(opened.ok());
    AudioBuffer buffer(opened->processingFormat(), 1000);
    ASSERT_TRUE(opened->read(buffer, 1000).ok());
    ASSERT_EQ(buffer.frameLength(), 1000);
    const auto expected = Fixtures::sine(441, 44100, 0.9f);
    // A 24-bit step is about 1.2e-7 of full scale. The sine repeats every 100 frames, and a stride
    // of 37 lands on changing phases of it.
    for (qint64 i = 0; i < 1000; i += 37)
        EXPECT_NEAR(buffer.channel(0)[i], expected(0, i), 1e-6);
}

TEST(AudioFile, FailuresCarryLibsndfilesMessage) {
    const auto missing = AudioFile::openForReading(path("missing.wav"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().domain, QStringLiteral("libsndfile"));
    EXPECT_FALSE(missing.error().message.isEmpty());

    // This file exists and has a WAV name, but its content is plain text.
    QFile text(path("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not samples");
    text.close();
    EXPECT_FALSE(AudioFile::openForReading(text.fileName()).ok());

    EXPECT_FALSE(AudioFile::createWav(path("no/such/folder/out.wav"), {44100, 2}, AudioFile::SampleFormat::Int24).ok());
}
