/*
 * Reads and writes sound files through libsndfile, converting between its interleaved samples and
 * the separate channels of an AudioBuffer. A file comes from openForReading() or createWav() and
 * owns its libsndfile handle until close(); a null handle marks it as closed, and reads, writes
 * and seeks then return an error. Position and length are kept here and follow each successful
 * transfer. Closing a written file opens it once more to compare the length it holds with the
 * length written.
 */
#include "platform/AudioFile.h"

#include "platform/NumberText.h"

#include <sndfile.h>

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

// Frames moved per pass; the interleaved scratch buffer is sized for exactly this many, so no pass
// may exceed it.
constexpr qint64 transferFrames = 4096;
// A plain WAV file's 32-bit size fields count the bytes after its first eight, header included.
constexpr qint64 plainWavCapacity = 0xFFFFFFFF - 1024;

int bytesPerSample(AudioFile::SampleFormat format) {
    return format == AudioFile::SampleFormat::Int24 ? 3 : 4;
}

// A null handle is allowed: libsndfile then reports why the last open failed.
Error sndfileError(SNDFILE* handle, const QString& path) {
    return {QStringLiteral("libsndfile"), sf_error(handle),
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sf_strerror(handle)), path)};
}

// A misuse of the file object rather than a failure of libsndfile.
Error usageError(const QString& text, const QString& path) {
    return {QStringLiteral("libsndfile"), -1, QStringLiteral("%1 (%2)").arg(text, path)};
}

// Plain left and right count as the front pair. Positions without a counterpart become Unknown, so
// the layout keeps one entry per channel.
Speaker speakerOf(int position) {
    switch (position) {
    case SF_CHANNEL_MAP_MONO:
        return Speaker::Mono;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
        return Speaker::FrontLeft;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
        return Speaker::FrontRight;
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
        return Speaker::FrontCenter;
    case SF_CHANNEL_MAP_REAR_CENTER:
        return Speaker::BackCenter;
    case SF_CHANNEL_MAP_REAR_LEFT:
        return Speaker::BackLeft;
    case SF_CHANNEL_MAP_REAR_RIGHT:
        return Speaker::BackRight;
    case SF_CHANNEL_MAP_LFE:
        return Speaker::LowFrequency;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        return Speaker::FrontLeftOfCenter;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        return Speaker::FrontRightOfCenter;
    case SF_CHANNEL_MAP_SIDE_LEFT:
        return Speaker::SideLeft;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
        return Speaker::SideRight;
    case SF_CHANNEL_MAP_TOP_CENTER:
        return Speaker::TopCenter;
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        return Speaker::TopFrontLeft;
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        return Speaker::TopFrontRight;
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
        return Speaker::TopFrontCenter;
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        return Speaker::TopBackLeft;
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        return Speaker::TopBackRight;
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
        return Speaker::TopBackCenter;
    default:
        return Speaker::Unknown;
    }
}

// The channel map the file holds, or the order usual for its format: Ogg (Vorbis, Opus) has its
// own; WAV without a channel mask, FLAC and the rest follow WAVE order.
ChannelLayout layoutOf(SNDFILE* handle, const SF_INFO& info) {
    // The command wants room for exactly one int per channel.
    std::vector<int> map(static_cast<std::size_t>(info.channels));
    if (sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_TRUE) {
        ChannelLayout layout;
        for (int position : map)
            layout.speakers.push_back(speakerOf(position));
        return layout;
    }
    // The format field also carries the sample encoding and byte order, hence the mask.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
        return ChannelLayout::vorbisOrder(info.channels);
    return ChannelLayout::waveOrder(info.channels);
}

} // namespace

// Takes over the handle. The layout starts in WAVE order, which openForReading() replaces with the
// file's own.
AudioFile::AudioFile(sf_private_tag* handle, QString path, AudioFormat format, qint64 length, bool writing)
    : m_handle(handle), m_path(std::move(path)), m_format(format),
      m_layout(ChannelLayout::waveOrder(format.channelCount)), m_length(length), m_writing(writing) {}

// Emptying the other's handle keeps its destructor from closing the same libsndfile file twice.
AudioFile::AudioFile(AudioFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_format(other.m_format), m_layout(std::move(other.m_layout)), m_length(other.m_length),
      m_position(other.m_position), m_writing(other.m_writing), m_interleaved(std::move(other.m_interleaved)) {}

AudioFile& AudioFile::operator=(AudioFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed first, or its handle would leak; the check for
        // self-assignment keeps it from closing the very handle it is to keep.
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_format = other.m_format;
        m_layout = std::move(other.m_layout);
        m_length = other.m_length;
        m_position = other.m_position;
        m_writing = other.m_writing;
        m_interleaved = std::move(other.m_interleaved);
    }
    return *this;
}

AudioFile::~AudioFile() { close(); }

Result<AudioFile> AudioFile::openForReading(const QString& path) {
    // libsndfile expects a zeroed format when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* handle = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!handle)
        return sndfileError(nullptr, path);
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(handle);
        return usageError(QStringLiteral("The file has no channels or no sample rate"), path);
    }
    // From here on the object closes the handle, so later returns need no sf_close().
    AudioFile file(handle, path, {static_cast<double>(info.samplerate), info.channels},
                   std::max<sf_count_t>(info.frames, 0));
    file.m_layout = layoutOf(handle, info);
    return file;
}

Result<AudioFile> AudioFile::createWav(const QString& path, AudioFormat format, SampleFormat sampleFormat,
                                       std::optional<qint64> expectedFrames) {
    // The size is judged before anything is written. Stereo Int24 takes 6 bytes a frame, so by
    // default 715,827,711 frames still fit plain WAV, a little over four hours at 48000 Hz. A
    // longer or unknown length gets RF64, which has 64-bit sizes.
    const bool fitsPlainWav =
        expectedFrames &&
        *expectedFrames * format.channelCount * bytesPerSample(sampleFormat) <= plainWavLimitBytes();
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.sampleRate);
    info.channels = format.channelCount;
    info.format = (fitsPlainWav ? SF_FORMAT_WAV : SF_FORMAT_RF64) |
                  (sampleFormat == SampleFormat::Int24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
    SNDFILE* handle = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!handle)
        return sndfileError(nullptr, path);
    // With the length unknown, libsndfile turns the RF64 file into plain WAV on closing if it
    // stayed small enough. This must be set before the first samples are written.
    if (!expectedFrames)
        sf_command(handle, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    return AudioFile(handle, path, format, 0, true);
}

qint64 AudioFile::plainWavLimitBytes() {
    bool set = false;
    const qint64 limit = qEnvironmentVariable("LORVANE_WAV_LIMIT_BYTES").toLongLong(&set);
    // A value that is negative or not a number falls back to the built-in limit. Zero is accepted
    // and sends even a file of one expected frame to RF64.
    return set && limit >= 0 ? limit : plainWavCapacity;
}

Error AudioFile::lastError() const { return sndfileError(m_handle, m_path); }

Result<void> AudioFile::seek(qint64 frame) {
    if (!m_handle)
        return usageError(QStringLiteral("The file is closed"), m_path);
    if (sf_seek(m_handle, frame, SEEK_SET) < 0)
        return lastError();
    // Changed only once libsndfile has accepted the seek, so a failed one leaves the old position.
    m_position = frame;
    return {};
}

// Fills the buffer from its start with at most its capacity. Reaching the end of the file is no
// error: the buffer just comes back shorter, or empty. After a failure its length is 0, even if
// earlier chunks had arrived.
Result<void> AudioFile::read(AudioBuffer& buffer, qint64 frames) {
    buffer.setFrameLength(0);
    if (!m_handle)
        return usageError(QStringLiteral("The file is closed"), m_path);
    if (buffer.channelCount() != m_format.channelCount)
        return usageError(QStringLiteral("The buffer's channel count does not match the file"), m_path);
    const int channels = m_format.channelCount;
    const qint64 wanted = std::clamp<qint64>(frames, 0, buffer.frameCapacity());
    m_interleaved.resize(static_cast<std::size_t>(transferFrames * channels));
    qint64 done = 0;
    while (done < wanted) {
        // A request for 10,000 frames goes in passes of 4096, 4096 and 1808.
        const qint64 chunk = std::min(transferFrames, wanted - done);
        const sf_count_t got = sf_readf_float(m_handle, m_interleaved.data(), chunk);
        // Zero frames can mean the end of the file or a failure; only libsndfile's error state
        // tells them apart.
        if (got < 0 || (got == 0 && sf_error(m_handle) != SF_ERR_NO_ERROR))
            return lastError();
        for (int c = 0; c < channels; ++c) {
            float* out = buffer.channel(c) + done;
            const float* in = m_interleaved.data() + c;
            for (sf_count_t i = 0; i < got; ++i)
                out[i] = in[i * channels];
        }
        done += got;
        // A short chunk means the file has ended, so no further read is tried.
        if (got < chunk)
            break;
    }
    m_position += done;
    buffer.setFrameLength(done);
    return {};
}

// Reads straight into the caller's memory, which needs room for `frames` times the channel count;
// a negative count reads nothing.
Result<qint64> AudioFile::readInterleaved(float* samples, qint64 frames) {
    if (!m_handle)
        return usageError(QStringLiteral("The file is closed"), m_path);
    const sf_count_t got = sf_readf_float(m_handle, samples, std::max<qint64>(frames, 0));
    if (got < 0 || (got == 0 && sf_error(m_handle) != SF_ERR_NO_ERROR))
        return lastError();
    m_position += got;
    return static_cast<qint64>(got);
}

Result<void> AudioFile::write(const AudioBuffer& buffer) {
    if (!m_handle)
        return usageError(QStringLiteral("The file is closed"), m_path);
    if (buffer.channelCount() != m_format.channelCount)
        return usageError(QStringLiteral("The buffer's channel count does not match the file"), m_path);
    const int channels = m_format.channelCount;
    m_interleaved.resize(static_cast<std::size_t>(transferFrames * channels));
    for (qint64 done = 0; done < buffer.frameLength();) {
        const qint64 chunk = std::min(transferFrames, buffer.frameLength() - done);
        for (int c = 0; c < channels; ++c) {
            const float* in = buffer.channel(c) + done;
            float* out = m_interleaved.data() + c;
            for (qint64 i = 0; i < chunk; ++i)
                out[i * channels] = in[i];
        }
        // Anything less than the whole chunk is a failure, such as a full disk.
        if (sf_writef_float(m_handle, m_interleaved.data(), chunk) != chunk)
            return lastError();
        done += chunk;
    }
    // checkReadsBack() later holds the file against this total. Writing appends, so the position
    // is the new end.
    m_length += buffer.frameLength();
    m_position = m_length;
    return {};
}

Result<void> AudioFile::close() {
    if (!m_handle)
        return {};
    // The handle is gone after this call whatever it returns, so it is cleared first and the error
    // text comes from the status number. A second close() finds null and succeeds.
    const int status = sf_close(std::exchange(m_handle, nullptr));
    if (status != 0)
        return Error{QStringLiteral("libsndfile"), status, QString::fromUtf8(sf_error_number(status))};
    // Checked only now because libsndfile completes the header's sizes when it closes the file.
    return m_writing ? checkReadsBack() : Result<void>();
}

// A size field too small for what was written would silently cut the file short.
Result<void> AudioFile::checkReadsBack() const {
    SF_INFO info{};
    SNDFILE* handle = sf_open(QFile::encodeName(m_path).constData(), SFM_READ, &info);
    if (!handle)
        return sndfileError(nullptr, m_path);
    sf_close(handle);
    if (info.frames == m_length)
        return {};
    // Frames become seconds for the message: 480,000 held of 960,000 written at 48000 Hz reads as
    // 10.0 of 20.0 seconds.
    const double rate = m_format.sampleRate;
    return readsBackShort(m_path, double(info.frames) / rate, double(m_length) / rate);
}

Error AudioFile::readsBackShort(const QString& path, double heldSeconds, double writtenSeconds) {
    return Error::lorvane(
        22, numberText("The file holds only %.1f of the %.1f seconds written", heldSeconds, writtenSeconds) +
                QStringLiteral(" (%1)").arg(path));
}
