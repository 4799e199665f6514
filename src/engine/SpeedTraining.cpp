// The practice model's speed trainer: the speed climbs step by step while the loop plays, each
// step taking effect exactly at a seam of the loop.

#include "engine/TempoModel.h"
#include "platform/AudioControls.h"

#include <QTimer>

#include <cmath>

namespace {

// How often the pass counter and the speed shown follow what is heard.
constexpr int followMilliseconds = 30;

} // namespace

void TempoModel::setSpeedTrainer(const SpeedTrainerSettings& settings) {
    const SpeedTrainerSettings before = m_speedTrainer;
    const SpeedTrainerSettings after = settings.limited();
    if (after == before)
        return;
    m_speedTrainer = after;
    Q_EMIT speedTrainerChanged();
    if (after.on && (!before.on || after.start != before.start)) {
        // The climb begins at its start, from the first pass.
        assign(m_trainerPass, 1, &TempoModel::trainerPassChanged);
        m_trainerRun.reset();
        setTargetBPM(SpeedTrainer::targetBPM(m_sourceBPM, after.start));
        if (m_timePitch)
            m_timePitch->setRate(rate());
        planSpeedTrainer();
        return;
    }
    if (!after.on && m_trainerRun) {
        // Switched off: no further steps; the speed heard stays.
        m_trainerRun.reset();
        m_trainerTimer.reset();
        if (m_timePitch) {
            m_timePitch->setRateSteps({});
            m_timePitch->setRate(rate());
        }
        return;
    }
    if (m_trainerRun)
        planSpeedTrainer();
}

qint64 TempoModel::wrapsHeard() {
    const auto elapsed = heardElapsed(HostClock::now());
    return elapsed ? m_laps.wrapsIn(*elapsed * m_sourceSampleRate) : 0;
}

void TempoModel::planSpeedTrainer() {
    if (!m_timePitch)
        return;
    if (!m_speedTrainer.on || !m_playbackWasLooping) {
        m_trainerRun.reset();
        m_trainerTimer.reset();
        return;
    }
    TrainerRun run;
    run.anchorWraps = wrapsHeard();
    run.anchor = {m_trainerPass, m_targetBPM / std::max(m_sourceBPM, 1.0) * 100};
    m_trainerRun = run;
    m_timePitch->setRateSteps(
        SpeedTrainer::rateSteps(m_speedTrainer, run.anchor, run.anchorWraps, m_laps, m_sourceBPM));
    if (!m_trainerTimer) {
        m_trainerTimer = std::make_unique<QTimer>();
        m_trainerTimer->setInterval(followMilliseconds);
        connect(m_trainerTimer.get(), &QTimer::timeout, this, &TempoModel::followSpeedTrainer);
        m_trainerTimer->start();
    }
}

void TempoModel::followSpeedTrainer() {
    if (!m_trainerRun || !m_playing)
        return;
    const SpeedTrainer::Progress now =
        SpeedTrainer::after(m_speedTrainer, m_trainerRun->anchor, wrapsHeard() - m_trainerRun->anchorWraps);
    assign(m_trainerPass, now.pass, &TempoModel::trainerPassChanged);
    // The engine plays this speed already, from the seam where it began.
    m_followingTrainer = true;
    setTargetBPM(SpeedTrainer::targetBPM(m_sourceBPM, now.speed));
    m_followingTrainer = false;
}
