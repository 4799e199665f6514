#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Fixtures {

void writeWav(const QString& path, AudioFormat format, qint64 frames, const SampleFunction& sample,
              AudioFile::SampleFormat sampleFormat) {
    auto file = AudioFile::createWav(path, format, sampleFormat);
    ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
    AudioBuffer buffer(format, 8192);
    for (qint64 start = 0; start < frames; start += buffer.frameCapacity()) {
        const qint64 count = std::min(buffer.frameCapacity(), frames - start);
        for (int c = 0; c < format.channelCount; ++c) {
            float* out = buffer.channel(c);
            for (qint64 i = 0; i < count; ++i)
                out[i] = sample(c, start + i);
        }
        buffer.setFrameLength(count);
        const auto written = file->write(buffer);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }
    ASSERT_TRUE(file->close().ok());
}

SampleFunction sine(double frequency, double sampleRate, float amplitude) {
    return [=](int, qint64 frame) {
        return amplitude *
               static_cast<float>(std::sin(2 * std::numbers::pi * frequency * frame / sampleRate));
    };
}

void ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    ASSERT_TRUE(process.waitForFinished(300000)) << "ffmpeg did not finish";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void toneVideo(const QString& path, int seconds, const QString& size) {
    ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=330:duration=%1").arg(seconds), "-f", "lavfi",
            "-i", QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds), "-shortest",
            "-c:v", "libx264", "-g", "25", "-c:a", "aac", path});
}

} // namespace Fixtures
