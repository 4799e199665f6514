/*
 * Makes the media and odd files the tests need, and reads back what a video holds. WAV files are
 * written directly, while videos come from the ffmpeg program and their timings from ffprobe, so
 * both must be on the PATH. numberedVideo and pictureNumber form a pair: one draws each picture's
 * number as a grid of cells, the other reads it from a decoded frame. Helpers that return nothing
 * stop at a failed ASSERT, but their caller carries on.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Fixtures {

// Works in blocks of up to 8,192 frames and passes `sample` the frame number within the whole
// file, so a wave runs on smoothly across blocks. For 160,000 frames that is 19 full blocks and
// one of 4,352.
void writeWav(const QString& path, AudioFormat format, qint64 frames, const SampleFunction& sample,
              AudioFile::SampleFormat sampleFormat) {
    auto file = AudioFile::createWav(path, format, sampleFormat, frames);
    ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
    AudioBuffer buffer(format, 8192);
    for (qint64 start = 0; start < frames; start += buffer.frameCapacity()) {
        const qint64 count = std::min(buffer.frameCapacity(), frames - start);
        for (int c = 0; c < format.channelCount; ++c) {
            float* out = buffer.channel(c);
            for (qint64 i = 0; i < count; ++i)
                out[i] = sample(c, start + i);
        }
        // The last block may be shorter; without this, samples left from the block before would be
        // written too.
        buffer.setFrameLength(count);
        const auto written = file->write(buffer);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }
    ASSERT_TRUE(file->close().ok());
}

// Writes the header and the first `soundFrames` by hand, then stretches the file to its full
// length. The added bytes read as zeros, which is silence in 16-bit PCM, so a very long song costs
// little time or memory. `soundFrames` must not exceed `frames`, or the resize would cut sound
// off.
void writeLongWav(const QString& path, AudioFormat format, qint64 frames, qint64 soundFrames,
                  const SampleFunction& sample) {
    const int channels = format.channelCount;
    const qint64 blockAlign = 2 * channels;
    const qint64 dataBytes = frames * blockAlign;
    // The RIFF size field has 32 bits and counts 36 header bytes besides the data.
    ASSERT_LE(dataBytes + 36, qint64{0xFFFFFFFF}) << "too long for a plain WAV file";
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto rate = static_cast<quint32>(format.sampleRate);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << rate << quint32(rate * blockAlign)
        << quint16(blockAlign) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(dataBytes);
    for (qint64 frame = 0; frame < soundFrames; ++frame) {
        for (int c = 0; c < channels; ++c)
            out << qint16(std::lround(std::clamp(sample(c, frame), -1.0f, 1.0f) * 32767));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.resize(44 + dataBytes));
}

// The lambda captures by value, so it may outlive this call. It ignores the channel, so all
// channels carry the same tone.
SampleFunction sine(double frequency, double sampleRate, float amplitude) {
    return [=](int, qint64 frame) {
        return amplitude *
               static_cast<float>(std::sin(2 * std::numbers::pi * frequency * frame / sampleRate));
    };
}

void writeExecutable(const QString& path, const QByteArray& script) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(script);
    // Closing flushes the script, and Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// "-y" overwrites an existing file instead of asking. If ffmpeg can't be started, waitForFinished
// returns false, so that is also reported as not finishing.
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

// Splits the 128x96 picture into 32-pixel cells, four across and three down, and paints cell k
// white if bit k of the picture number N is set. Picture 5 has cells 0 and 2 of the top row white.
// Twelve cells hold numbers up to 4,095, after which they repeat.
void numberedVideo(const QString& path, double seconds, int rate, const QStringList& encoding,
                   const QString& filters) {
    QString chain = QStringLiteral("color=black:s=128x96:r=%1:d=%2,format=gray,"
                                   "geq=lum='255*bitand(floor(N/pow(2\\,floor(X/32)+4*floor(Y/32)))\\,1)'")
                        .arg(rate)
                        .arg(seconds);
    if (!filters.isEmpty())
        chain += QLatin1Char(',') + filters;
    ffmpeg(QStringList{"-f", "lavfi", "-i", chain} + encoding + QStringList{"-pix_fmt", "yuv420p", path});
}

// Samples the centre of each cell in proportion to the frame's size, so a scaled picture reads the
// same. At 128x96, bit 5 is read at x = 48, y = 48. A null frame gives -1, which no picture can
// have.
int pictureNumber(const VideoFrame& frame) {
    if (frame.isNull())
        return -1;
    int number = 0;
    for (int bit = 0; bit < 12; ++bit) {
        const int x = (2 * (bit % 4) + 1) * frame.width / 8;
        const int y = (2 * (bit / 4) + 1) * frame.height / 6;
        const auto* row = reinterpret_cast<const std::uint32_t*>(frame.pixels.get() + y * frame.bytesPerLine);
        // The cells are grey, so one colour channel is enough, and the middle threshold tolerates
        // the blur of lossy coding.
        if (((row[x] >> 8) & 0xff) > 128)
            number |= 1 << bit;
    }
    return number;
}

namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failure the
// output may be empty, which timelineStart turns into 0.
QString ffprobe(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << "ffprobe did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

double timelineStart(const QString& path) {
    return ffprobe({"-show_entries", "format=start_time", "-of", "csv=p=0", path}).trimmed().toDouble();
}

// Times are counted from the container's start: with a start of 0.08, the line "1,0.480000"
// becomes a key frame at 0.4.
std::vector<PictureTiming> pictureTimings(const QString& path) {
    const double start = timelineStart(path);
    const QString frames = ffprobe({"-select_streams", "v:0", "-show_entries",
                                    "frame=key_frame,best_effort_timestamp_time", "-of", "csv=p=0", path});
    std::vector<PictureTiming> pictures;
    for (const QString& line : frames.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        if (fields.size() >= 2)
            pictures.push_back({fields[1].toDouble() - start, fields[0] == QLatin1String("1")});
    }
    return pictures;
}

// Gives the index of the last picture that has begun by `time`: with pictures at 0, 0.04 and 0.08,
// time 0.05 gives 1. The small margin absorbs rounding. The result is also 0 for an empty list or
// a time before the first picture.
int pictureAt(const std::vector<PictureTiming>& pictures, double time) {
    int found = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].time <= time + 1e-6)
            found = static_cast<int>(i);
    }
    return found;
}

// The folder must not hold these names yet, since mkfifo and bind both fail on an existing one.
std::vector<NotRegularFile> notRegularFiles(const QString& folder) {
    EXPECT_TRUE(QDir().mkpath(folder));
    const QDir dir(folder);
    std::vector<NotRegularFile> made = {{"FIFO", dir.filePath("pipe.mp4")},
                                        {"socket", dir.filePath("socket")},
                                        {"folder", dir.filePath("folder.mkv")},
                                        {"link to /dev/zero", dir.filePath("zeros.wav")}};
    EXPECT_EQ(::mkfifo(QFile::encodeName(made[0].path).constData(), 0600), 0) << made[0].path;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(made[1].path);
    // sun_path is a short fixed array, so a deeply nested folder would not fit.
    EXPECT_LT(static_cast<std::size_t>(socketPath.size()), sizeof(address.sun_path)) << made[1].path;
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(socket, 0);
    // The socket's name stays in the folder after the socket is closed.
    EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << made[1].path;
    ::close(socket);

    EXPECT_TRUE(dir.mkpath(made[2].path));
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), made[3].path));
    return made;
}

} // namespace Fixtures
