/*
 * Keeps the map as a list of line starts, in rising order of output frame and song frame alike,
 * and publishes the whole list after each edit. The writer edits its own copy, so a reader works
 * on one consistent snapshot. Lookups find the line by binary search and follow its slope forwards
 * or backwards, which needs slopes above zero.
 */
#include "platform/RenderTimeline.h"

#include <algorithm>

void RenderTimeline::reset(double rate, double slope) {
    m_own = Snapshot{};
    m_own.points[0] = {0, 0, slope, rate};
    m_own.count = 1;
    m_published.store(m_own);
}

void RenderTimeline::change(double songFrame, double rate, double slope) {
    const Breakpoint& last = m_own.points[static_cast<std::size_t>(m_own.count - 1)];
    // A change never reaches back before the previous one.
    const double song = std::max(songFrame, last.songFrame);
    // The last line is followed to the song frame where the new rate begins: from (0, 0) at slope
    // 2, a change at song frame 1000 lands on output frame 500, so the map does not jump there.
    const Breakpoint next{last.outputFrame + (song - last.songFrame) / last.slope, song, slope, rate};
    if (m_own.count == capacity) {
        std::copy(m_own.points.begin() + 1, m_own.points.end(), m_own.points.begin());
        --m_own.count;
    }
    m_own.points[static_cast<std::size_t>(m_own.count++)] = next;
    m_published.store(m_own);
}

const RenderTimeline::Breakpoint& RenderTimeline::lineForOutput(const Snapshot& snapshot,
                                                                double outputFrame) {
    const auto end = snapshot.points.begin() + snapshot.count;
    // The search starts at the second point, so a frame before the first line still gets that
    // line, extended backwards. Where points share a frame, the last one wins.
    const auto after =
        std::upper_bound(snapshot.points.begin() + 1, end, outputFrame,
                         [](double frame, const Breakpoint& b) { return frame < b.outputFrame; });
    return *(after - 1);
}

const RenderTimeline::Breakpoint& RenderTimeline::lineForSong(const Snapshot& snapshot, double songFrame) {
    const auto end = snapshot.points.begin() + snapshot.count;
    const auto after =
        std::upper_bound(snapshot.points.begin() + 1, end, songFrame,
                         [](double frame, const Breakpoint& b) { return frame < b.songFrame; });
    return *(after - 1);
}

double RenderTimeline::songFrameAt(double outputFrame) const {
    const Breakpoint line = lineAt(outputFrame);
    return line.songFrame + (outputFrame - line.outputFrame) * line.slope;
}

double RenderTimeline::outputFrameAt(double songFrame) const {
    const Snapshot snapshot = m_published.load();
    const Breakpoint& line = lineForSong(snapshot, songFrame);
    return line.outputFrame + (songFrame - line.songFrame) / line.slope;
}

RenderTimeline::Breakpoint RenderTimeline::lineAt(double outputFrame) const {
    const Snapshot snapshot = m_published.load();
    return lineForOutput(snapshot, outputFrame);
}
