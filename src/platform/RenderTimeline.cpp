#include "platform/RenderTimeline.h"

#include <algorithm>

void RenderTimeline::reset(double rate, double slope) {
    m_own = Snapshot{};
    m_own.points[0] = {0, 0, slope, rate};
    m_own.count = 1;
    m_published.store(m_own);
}

void RenderTimeline::change(double songFrame, double rate, double slope, double consumedOutputFrame) {
    const Breakpoint& last = m_own.points[static_cast<std::size_t>(m_own.count - 1)];
    // A change never reaches back before the previous one.
    const double song = std::max(songFrame, last.songFrame);
    const Breakpoint next{last.outputFrame + (song - last.songFrame) / last.slope, song, slope, rate};
    // Keep the line that holds the consumed frame and everything after it.
    int first = 0;
    while (first + 1 < m_own.count &&
           m_own.points[static_cast<std::size_t>(first + 1)].outputFrame <= consumedOutputFrame)
        ++first;
    if (m_own.count - first == capacity)
        ++first;
    std::copy(m_own.points.begin() + first, m_own.points.begin() + m_own.count, m_own.points.begin());
    m_own.count -= first;
    m_own.points[static_cast<std::size_t>(m_own.count++)] = next;
    ++m_own.changes;
    m_published.store(m_own);
}

const RenderTimeline::Breakpoint& RenderTimeline::lineForOutput(const Snapshot& snapshot,
                                                                double outputFrame) {
    int i = snapshot.count - 1;
    while (i > 0 && snapshot.points[static_cast<std::size_t>(i)].outputFrame > outputFrame)
        --i;
    return snapshot.points[static_cast<std::size_t>(std::max(i, 0))];
}

const RenderTimeline::Breakpoint& RenderTimeline::lineForSong(const Snapshot& snapshot, double songFrame) {
    int i = snapshot.count - 1;
    while (i > 0 && snapshot.points[static_cast<std::size_t>(i)].songFrame > songFrame)
        --i;
    return snapshot.points[static_cast<std::size_t>(std::max(i, 0))];
}

double RenderTimeline::songFrameAt(double outputFrame) const {
    const Snapshot snapshot = m_published.load();
    const Breakpoint& line = lineForOutput(snapshot, outputFrame);
    return line.songFrame + (outputFrame - line.outputFrame) * line.slope;
}

double RenderTimeline::outputFrameAt(double songFrame) const {
    const Snapshot snapshot = m_published.load();
    const Breakpoint& line = lineForSong(snapshot, songFrame);
    return line.outputFrame + (songFrame - line.songFrame) / line.slope;
}

std::optional<RenderTimeline::Breakpoint> RenderTimeline::lastChange() const {
    const Snapshot snapshot = m_published.load();
    if (snapshot.changes == 0)
        return std::nullopt;
    return snapshot.points[static_cast<std::size_t>(snapshot.count - 1)];
}
