// The practice model's loop markers: dragging, passages, the loop switch and the markers that
// follow the waveform zoom.

#include "engine/TempoModel.h"

#include <algorithm>
#include <cmath>

namespace {

// The least distance a dragged marker keeps from the other one.
constexpr double minimumLoopSeconds = 0.1;

} // namespace

void TempoModel::setLocator(bool startMarker, double fraction) {
    if (!(m_duration > 0))
        return;
    m_locatorsSetByUser = true;
    const double time = std::clamp(fraction * m_duration, 0.0, m_duration);
    if (startMarker)
        setLoopStart(std::min(time, std::max(m_loopEnd - minimumLoopSeconds, 0.0)));
    else
        setLoopEnd(std::max(time, std::min(m_loopStart + minimumLoopSeconds, m_duration)));
    if (m_playing)
        stop();
}

void TempoModel::setPassage(double from, double to) {
    if (!(from >= 0) || !(to > from) || !(to <= m_duration))
        return;
    if (m_playing)
        stop();
    setSelectPassage(true);
    m_locatorsSetByUser = true;
    setLoopStart(from);
    setLoopEnd(to);
    setLoopEnabled(true);
    setPlayhead(from);
    m_video.show(from);
}

void TempoModel::loopBars(int count, double at) {
    if (const auto bars = barsFrom(m_downbeats, at, count, m_duration))
        setPassage(bars->first, bars->second);
}

void TempoModel::clearLoop() {
    if (m_playing)
        stop();
    setLoopEnabled(false);
    m_locatorsSetByUser = false;
    setSelectPassage(false);
    setLoopStart(0);
    setLoopEnd(m_duration);
    // No section is being looped any more; the sections themselves stay.
    assign(m_selectedSection, -1, &TempoModel::selectedSectionChanged);
}

void TempoModel::toggleLoop() {
    setLoopEnabled(!m_loopEnabled);
    if (m_loopEnabled)
        m_locatorsSetByUser = true;
    if (m_playing) {
        // Restarts from the position just heard, in the new mode.
        stop();
        play();
    }
}

void TempoModel::placeZoomLocators(double around, double zoom) {
    if (m_locatorsSetByUser || m_loopEnabled || !(m_duration > 0))
        return;
    if (zoom <= 1) {
        setLoopStart(0);
        setLoopEnd(m_duration);
        return;
    }
    const double quarterOfVisibleSpan = m_duration / (4 * zoom);
    setLoopStart(std::max(around - quarterOfVisibleSpan, 0.0));
    setLoopEnd(std::min(around + quarterOfVisibleSpan, m_duration));
}

std::optional<std::pair<double, double>> TempoModel::selectedPassage() const {
    if (!std::isfinite(m_duration) || !(m_loopStart >= 0) || !(m_loopEnd <= m_duration) || !(m_loopEnd > m_loopStart))
        return std::nullopt;
    if (m_loopStart <= 0 && m_loopEnd >= m_duration)
        return std::nullopt;
    return std::pair{m_loopStart, m_loopEnd};
}

void TempoModel::playFromLoop() {
    if (m_loopEnabled && m_loopEnd > m_loopStart)
        setPlayhead(m_loopStart);
    play();
}
