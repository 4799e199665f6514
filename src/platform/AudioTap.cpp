/*
 * Gathers frames in a buffer kept between feed() calls and hands it on each time it is full. The
 * mutex guards only the collector pointer; once installed, the buffer is touched by feed() alone.
 */
#include "platform/AudioTap.h"

#include <algorithm>
#include <cstring>

void AudioTap::install(AudioFormat format, quint32 frames, Block block) {
    auto collector = std::make_shared<Collector>();
    collector->block = std::move(block);
    collector->buffer = AudioBuffer(format, std::max<qint64>(frames, 1));
    std::lock_guard lock(m_mutex);
    m_collector = std::move(collector);
}

void AudioTap::remove() {
    std::lock_guard lock(m_mutex);
    m_collector.reset();
}

void AudioTap::feed(const float* const* channels, qint64 frames, qint64 firstFrame, const Stamper& stamp) {
    std::shared_ptr<Collector> collector;
    {
        std::lock_guard lock(m_mutex);
        // The copy keeps the collector alive if remove() or install() runs meanwhile, so the block
        // may still be called after remove() returns.
        collector = m_collector;
    }
    if (!collector)
        return;
    AudioBuffer& buffer = collector->buffer;
    for (qint64 done = 0; done < frames;) {
        if (buffer.frameLength() == 0)
            collector->firstFrame = firstFrame + done;
        // With capacity 1024, 1000 frames held and 500 fed, takes 24, hands the buffer on, then
        // starts anew with 476, counted from firstFrame + 24.
        const qint64 take = std::min(frames - done, buffer.frameCapacity() - buffer.frameLength());
        for (int c = 0; c < buffer.channelCount(); ++c)
            std::memcpy(buffer.channel(c) + buffer.frameLength(), channels[c] + done,
                        static_cast<std::size_t>(take) * sizeof(float));
        buffer.setFrameLength(buffer.frameLength() + take);
        done += take;
        if (buffer.frameLength() == buffer.frameCapacity()) {
            collector->block(buffer, stamp(collector->firstFrame));
            buffer.setFrameLength(0);
        }
    }
}
