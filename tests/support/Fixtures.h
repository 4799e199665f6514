#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioFile.h"
#include "platform/VideoFrame.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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

// A video whose every picture shows its own number, counted from 0 in presentation order, as a
// 4 × 3 grid of 32-pixel blocks (bit 0 top left, then along the rows; white for a set bit), a code
// that survives any codec. `filters` follow the drawing in the filter chain (e.g. for variable
// timing); `encoding` holds further inputs (a sound) and the codec, container and muxer options.
void numberedVideo(const QString& path, double seconds, int rate, const QStringList& encoding,
                   const QString& filters = {});

// The number a picture of a numbered video shows, read at the middle of each block wherever the
// picture has been scaled to; -1 for no picture.
int pictureNumber(const VideoFrame& frame);

// The earliest start of any of the file's streams in its own timestamps, as ffprobe reads it: the
// song's time 0.
double timelineStart(const QString& path);

// A picture of the first video stream as ffprobe reads it: its time on the song's timeline (the
// file's timestamps less the earliest start of any of its streams) and whether it is a keyframe.
struct PictureTiming {
    double time = 0;
    bool key = false;
};

// Every picture of the file's first video stream, in presentation order.
std::vector<PictureTiming> pictureTimings(const QString& path);

// The index of the last picture at or before song time `time` (the first one when none is).
int pictureAt(const std::vector<PictureTiming>& pictures, double time);

// Something a user can pick that is not a regular file.
struct NotRegularFile {
    QString kind;
    QString path;
};

// Made in `folder`: a FIFO, a socket, a folder and a link to /dev/zero, named as songs (the socket
// without an extension); fails the current test when one cannot be made.
std::vector<NotRegularFile> notRegularFiles(const QString& folder);

} // namespace Fixtures
