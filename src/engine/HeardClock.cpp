#include "engine/HeardClock.h"

#include <algorithm>

namespace {

double limitedRate(double rate) { return std::clamp(rate, 0.25, 4.0); }

} // namespace

bool HeardClock::tryToAnchor(const Inputs& inputs, double r) {
    const auto rendered = inputs.rendered();
    if (!rendered || !(rendered->sampleRate > 0) || !(rendered->sampleTime > 0))
        return false;
    // The wall time the player has been rendering for, at the rate in force.
    const HostClock::Ticks renderedFor = HostClock::ticks(rendered->sampleTime / rendered->sampleRate / r);
    if (!(renderedFor < rendered->hostTime))
        return false;
    const HostClock::Ticks anchor =
        rendered->hostTime - renderedFor + HostClock::ticks(std::max(inputs.outputDelay(), 0.0));
    startHost = anchor;
    m_hostAnchor = anchor;
    m_underruns = inputs.underruns();
    return true;
}

void HeardClock::reanchorAfterUnderrun(const Inputs& inputs) {
    const quint64 underruns = inputs.underruns();
    if (underruns == m_underruns)
        return;
    const auto rendered = inputs.rendered();
    if (!rendered || !(rendered->sampleRate > 0))
        return;
    m_underruns = underruns;
    // The output took the song time rendered->sampleTime at rendered->hostTime; it is heard one
    // output delay later, however long the output waited for it.
    m_songAnchor = rendered->sampleTime / rendered->sampleRate;
    m_hostAnchor = rendered->hostTime + HostClock::ticks(std::max(inputs.outputDelay(), 0.0));
}

double HeardClock::elapsed(const Inputs& inputs, double requestedRate, HostClock::Ticks now) {
    const double r = limitedRate(requestedRate);
    if (!m_hostAnchor && !tryToAnchor(inputs, r)) {
        rate = r;
        return 0;
    }

    reanchorAfterUnderrun(inputs);

    // Audio rendered at an old rate still lies between the stretcher and the ear when the rate
    // changes, so the clock switches when the new rate is heard, not when it is asked for.
    if (const auto change = inputs.latestRateChange();
        change && change->identity != m_appliedChange && change->audibleHost <= now) {
        m_appliedChange = change->identity;
        if (change->audibleHost >= *m_hostAnchor) {
            m_songAnchor = change->songSeconds;
            m_hostAnchor = change->audibleHost;
        }
        rate = limitedRate(change->rate);
    }

    double result = m_songAnchor;
    if (*m_hostAnchor < now)
        result += HostClock::seconds(now - *m_hostAnchor) * rate;
    return result;
}
