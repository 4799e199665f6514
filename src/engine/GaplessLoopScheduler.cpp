#include "engine/GaplessLoopScheduler.h"

#include "platform/AudioFile.h"
#include "platform/PlayerNode.h"

#include <algorithm>
#include <cmath>

GaplessLoopScheduler::GaplessLoopScheduler(PlayerNode& player, std::shared_ptr<AudioFile> file,
                                           qint64 firstFrame, quint32 frameCount)
    : m_player(player), m_file(std::move(file)), m_firstFrame(firstFrame),
      m_frameCount(std::max<quint32>(frameCount, 1)),
      m_shortestCopy(
          static_cast<qint64>(std::ceil(m_file->processingFormat().sampleRate * shortestCopySeconds))) {}

void GaplessLoopScheduler::enqueue(quint32 skipping) {
    std::lock_guard lock(m_lock);
    // A file that cannot be read would be queued again at once for ever; the model reports it.
    if (!m_active || m_player.readError())
        return;
    // The rest of this lap, then whole laps up to the shortest copy.
    const qint64 rest = m_frameCount - skipping;
    const qint64 laps = std::max<qint64>((m_shortestCopy - rest + m_frameCount - 1) / m_frameCount, 0);
    const std::weak_ptr<GaplessLoopScheduler> scheduler = weak_from_this();
    m_player.scheduleLoopSegment(m_file, m_firstFrame, m_frameCount, skipping, rest + laps * m_frameCount,
                                 PlayerNode::CompletionType::DataConsumed, [scheduler] {
                                     if (const auto alive = scheduler.lock())
                                         alive->enqueue(0);
                                 });
}

void GaplessLoopScheduler::deactivate() {
    std::lock_guard lock(m_lock);
    m_active = false;
}
