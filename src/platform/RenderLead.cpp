/*
 * A dropout doubles the lead and a calm spell takes a fifth off, both restarting the calm clock:
 * 0.1 s becomes 0.2 s, then 0.16 s after 20 s.
 */
#include "platform/RenderLead.h"

#include <algorithm>

RenderLead::RenderLead(double seconds, HostClock::Ticks now)
    : m_seconds(std::clamp(seconds, shortest, longest)), m_calmSince(now) {}

void RenderLead::underrun(HostClock::Ticks now) {
    m_seconds = std::min(m_seconds * 2, longest);
    m_calmSince = now;
}

void RenderLead::calm(HostClock::Ticks now) {
    if (now < m_calmSince || HostClock::seconds(now - m_calmSince) < calmSeconds)
        return;
    m_seconds = std::max(m_seconds * shrinkFactor, shortest);
    m_calmSince = now;
}
