#pragma once

#include "platform/AudioBuffer.h"
#include "platform/ChannelLayout.h"
#include "platform/Error.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

// A sound file read as deinterleaved 32-bit float at its own rate and channel count, or written
// as WAV. Any format libsndfile reads opens (WAV and RF64, AIFF, FLAC, Ogg, MP3 …). Errors carry
// libsndfile's own message. Not thread-safe: give each thread its own AudioFile.
class AudioFile {
public:
    enum class SampleFormat { Int24, Float32 };

    static Result<AudioFile> openForReading(const QString& path);
    // Creates or replaces a WAV file (little-endian PCM) in the given format. A plain WAV file
    // holds at most 4 GB: sound that will pass plainWavLimitBytes() is written as RF64, the WAV
    // form with 64-bit sizes, and so is sound of unknown length, which becomes a plain WAV file
    // again at close() when it stayed small enough.
    static Result<AudioFile> createWav(const QString& path, AudioFormat format, SampleFormat sampleFormat,
                                       std::optional<qint64> expectedFrames = std::nullopt);
    // The most bytes of sound a file createWav() makes holds as a plain WAV file: 4 GiB less room
    // for the header, or LORVANE_WAV_LIMIT_BYTES when set (tests lower it to see the switch).
    static qint64 plainWavLimitBytes();
    // The failure of a file that reads back shorter than what was written into it (Lorvane 22).
    static Error readsBackShort(const QString& path, double heldSeconds, double writtenSeconds);

    AudioFile(AudioFile&&) noexcept;
    AudioFile& operator=(AudioFile&&) noexcept;
    ~AudioFile();

    const QString& path() const { return m_path; }
    // Sample rate and channel count of the buffers read from or written to the file.
    const AudioFormat& processingFormat() const { return m_format; }
    // Length in frames.
    qint64 length() const { return m_length; }
    // Where each channel is meant to be heard: as the file says (a WAV file's channel mask), else
    // in the order usual for its format.
    const ChannelLayout& channelLayout() const { return m_layout; }

    qint64 framePosition() const { return m_position; }
    Result<void> seek(qint64 frame);

    // Reads up to `frames` frames (at most the buffer's capacity) from the current position into
    // the buffer, whose channel count must match, and advances the position. The buffer's frame
    // length tells how many arrived; 0 at the end of the file.
    Result<void> read(AudioBuffer& buffer, qint64 frames);

    // Reads up to `frames` frames from the current position as they lie in the file, the
    // channels' samples of one frame side by side, into `samples` (room for frames × channel
    // count floats), and advances the position. Gives how many frames arrived; 0 at the end of
    // the file. Without the deinterleaving of read(), for passes that take every channel at once.
    Result<qint64> readInterleaved(float* samples, qint64 frames);

    // Appends the buffer's frames, converted to the file's sample format.
    Result<void> write(const AudioBuffer& buffer);

    // Writes pending data and closes the file; a later use fails. A file that was written is read
    // back: one that does not hold every frame written fails.
    Result<void> close();

private:
    AudioFile(sf_private_tag* handle, QString path, AudioFormat format, qint64 length, bool writing = false);
    Error lastError() const;
    Result<void> checkReadsBack() const;

    sf_private_tag* m_handle = nullptr;
    QString m_path;
    AudioFormat m_format;
    ChannelLayout m_layout;
    qint64 m_length = 0;
    qint64 m_position = 0;
    bool m_writing = false;
    std::vector<float> m_interleaved;
};
