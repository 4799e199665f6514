/*
 * Reads frames in a loop into one buffer and passes each chunk on before the next read overwrites
 * it, so a handler must copy what it wants to keep.
 */
#include "analysis/InterleavedChunks.h"

#include <algorithm>
#include <new>
#include <vector>

namespace InterleavedChunks {

Result<void> read(AudioFile& file, qint64 frames, const Error& noBuffer, const ChunkHandler& take,
                  const std::stop_token& cancel) {
    const qint64 channels = file.processingFormat().channelCount;
    std::vector<float> samples;
    try {
        // For stereo this is 16,384 × 2 + 8 = 32,776 floats.
        samples.resize(static_cast<std::size_t>(chunkFrames * channels + slack));
    } catch (const std::bad_alloc&) {
        return noBuffer;
    }
    for (qint64 done = 0; done < frames;) {
        if (cancel.stop_requested())
            return Error::cancelled();
        const Result<qint64> read =
            file.readInterleaved(samples.data(), std::min(chunkFrames, frames - done));
        if (!read)
            return read.error();
        // The file ended before `frames` was reached, which counts as success; without this the
        // loop would never finish.
        if (*read == 0)
            break;
        take(samples.data(), *read);
        done += *read;
    }
    return {};
}

} // namespace InterleavedChunks
