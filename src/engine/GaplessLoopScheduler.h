#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>

class AudioFile;
class PlayerNode;

// Keeps the player supplied with copies of the loop: each time the player has read one copy, a
// new whole copy is queued behind the one after it, so the seam is the player's own back-to-back
// scheduling, with no gap and no cross-fade. A copy of a short loop holds as many laps as make
// a second of song: two copies then always hold more than the stretcher takes in at once and
// more than the render thread runs ahead, whatever the rate, so the player never runs dry while
// a handler is on its way. Handlers hold the scheduler weakly.
class GaplessLoopScheduler : public std::enable_shared_from_this<GaplessLoopScheduler> {
public:
    GaplessLoopScheduler(PlayerNode& player, std::shared_ptr<AudioFile> file, qint64 firstFrame, quint32 frameCount);

    // Queues a copy from `skipping` frames after the loop's start, unless the scheduler is inactive.
    void enqueue(quint32 skipping);
    // Queues nothing more, also from handlers already in flight.
    void deactivate();

    // Song seconds a copy holds at least.
    static constexpr double shortestCopySeconds = 1.0;

private:
    std::mutex m_lock;
    bool m_active = true;
    PlayerNode& m_player;
    std::shared_ptr<AudioFile> m_file;
    qint64 m_firstFrame;
    quint32 m_frameCount;
    qint64 m_shortestCopy;
};
