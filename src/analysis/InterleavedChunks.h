#pragma once

#include "platform/AudioFile.h"
#include "platform/Error.h"

#include <QtGlobal>

#include <functional>
#include <stop_token>

// Reading a sound file from its start in chunks of interleaved frames through one reused buffer,
// for the passes that take every channel of every frame: tempo and waveform.
namespace InterleavedChunks {

// Frames per read: a multiple of the tempo's 512-frame blocks, so that no block straddles two
// chunks, and small enough to stay in the processor's cache while it is worked on.
constexpr qint64 chunkFrames = 16384;
// Floats of room after every chunk: folds may load whole vector lanes past its last frame.
constexpr qint64 slack = 8;

// frames = frames in the chunk; `samples` holds frames × channel count floats and `slack` more.
using ChunkHandler = std::function<void(const float* samples, qint64 frames)>;

// Hands the file's frames from its current position to `take`, chunk by chunk, until `frames`
// frames have arrived or the file ends. Fails with the read's error, with `noBuffer` when no
// buffer can be had, or with Error::cancelled() once `cancel` asks to stop.
Result<void> read(AudioFile& file, qint64 frames, const Error& noBuffer, const ChunkHandler& take,
                  const std::stop_token& cancel = {});

} // namespace InterleavedChunks
