#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioTimeStamp.h"

#include <functional>
#include <memory>
#include <mutex>

// A tap on a node's output: collects rendered frames into buffers of exactly the requested size
// and hands each one, with the time stamp of its first frame, to a block. Installed and removed
// from any thread; fed on the render thread, where the block runs without any lock held.
class AudioTap {
public:
    using Block = std::function<void(const AudioBuffer&, const AudioTimeStamp&)>;
    // Gives the stamp of a frame of the node's output, counted from the start of playback.
    using Stamper = std::function<AudioTimeStamp(qint64 outputFrame)>;

    void install(AudioFormat format, quint32 frames, Block block);
    void remove();

    // Render thread: `frames` frames of every channel, the first being output frame `firstFrame`.
    void feed(const float* const* channels, qint64 frames, qint64 firstFrame, const Stamper& stamp);

private:
    struct Collector {
        Block block;
        AudioBuffer buffer;
        qint64 firstFrame = 0;
    };

    std::mutex m_mutex;
    std::shared_ptr<Collector> m_collector;
};
