#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioFile.h"

#include <QString>
#include <QStringList>

#include <functional>

// Test fixtures made by code at test time: sound files from a sample function, media files
// from ffmpeg's generated sources.
namespace Fixtures {

// sample(channel, frame) gives one sample.
using SampleFunction = std::function<float(int channel, qint64 frame)>;

// Writes a WAV file of `frames` frames; fails the current test when it cannot.
void writeWav(const QString& path, AudioFormat format, qint64 frames, const SampleFunction& sample,
              AudioFile::SampleFormat sampleFormat = AudioFile::SampleFormat::Float32);

// Writes a 16-bit WAV file of `frames` frames whose first `soundFrames` come from `sample` and
// whose rest is silence that takes no disk space: a song hours long, made at once.
void writeLongWav(const QString& path, AudioFormat format, qint64 frames, qint64 soundFrames,
                  const SampleFunction& sample);

// A sine of the given frequency and amplitude on every channel.
SampleFunction sine(double frequency, double sampleRate, float amplitude = 0.5f);

// Writes a shell script and makes it executable, creating its folder; fails the current test when
// it cannot.
void writeExecutable(const QString& path, const QByteArray& script);

// Runs the system ffmpeg with the arguments (after "-hide_banner -loglevel error -y");
// fails the current test when ffmpeg fails.
void ffmpeg(const QStringList& arguments);

// An H.264 and AAC video of a 330 Hz tone over ffmpeg's test pattern at 25 pictures a second,
// whose sound and picture share the file's timeline, with a keyframe every second.
void toneVideo(const QString& path, int seconds, const QString& size);

} // namespace Fixtures
