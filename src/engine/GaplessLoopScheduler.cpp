#include "engine/GaplessLoopScheduler.h"

#include "platform/PlayerNode.h"

#include <algorithm>

GaplessLoopScheduler::GaplessLoopScheduler(PlayerNode& player, std::shared_ptr<AudioFile> file, qint64 firstFrame,
                                           quint32 frameCount)
    : m_player(player), m_file(std::move(file)), m_firstFrame(firstFrame), m_frameCount(std::max<quint32>(frameCount, 1)) {}

void GaplessLoopScheduler::enqueue(quint32 skipping) {
    std::lock_guard lock(m_lock);
    // A file that cannot be read would be queued again at once for ever; the model reports it.
    if (!m_active || m_player.readError())
        return;
    const std::weak_ptr<GaplessLoopScheduler> scheduler = weak_from_this();
    m_player.scheduleSegment(m_file, m_firstFrame + skipping, m_frameCount - skipping,
                             PlayerNode::CompletionType::DataConsumed, [scheduler] {
                                 if (const auto alive = scheduler.lock())
                                     alive->enqueue(0);
                             });
}

void GaplessLoopScheduler::deactivate() {
    std::lock_guard lock(m_lock);
    m_active = false;
}
