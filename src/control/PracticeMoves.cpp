/*
 * Translates a practice action into calls on the tempo model and reports whether it did. Jumps and
 * loop markers start from position(), which prefers the time being heard to the stored playhead.
 * Speed steps are reckoned in percent of the original tempo and go through setSpeed(), section
 * steps through the selected index. With a duration that isn't positive, jumps and markers do
 * nothing.
 */
#include "control/PracticeMoves.h"

#include "engine/SpeedTrainer.h"
#include "engine/TempoModel.h"

#include <algorithm>
#include <cmath>

namespace PracticeMoves {

namespace {

constexpr double stepSeconds = 2;
// Speed steps in percent of the original tempo: 100 % → 95 % → 90 %.
constexpr double speedStepPercent = 5;

// The floor of 1 BPM keeps the division valid when the source tempo is 0. A source of 120 and a
// target of 114 give 95, so "slower" then asks setSpeed() for a rate of 0.9.
double speedPercent(const TempoModel& model) {
    return model.targetBPM() / std::max(model.sourceBPM(), 1.0) * 100;
}

void stepSection(TempoModel& model, int step) {
    const int count = int(model.sections().size());
    if (count == 0)
        return;
    // A negative index means no section is chosen. Otherwise the step is clamped: of 4 sections,
    // "next" at index 3 selects 3 again.
    const int chosen = model.selectedSection();
    // With none chosen, "next" starts at the first section and "previous" at the last.
    const int next = chosen < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(chosen + step, 0, count - 1);
    model.selectSection(next);
}

void setMarkerHere(TempoModel& model, bool startMarker) {
    const double duration = model.duration();
    if (!(duration > 0))
        return;
    // Both the playing state and the position are read before the marker moves, because afterwards
    // playback has stopped.
    const bool wasPlaying = model.playing();
    const double here = position(model);
    // Moving a marker stops playback (the loop is planned anew); a pedal user keeps playing.
    model.setLocator(startMarker, here / duration);
    if (wasPlaying) {
        model.setPlayhead(here);
        model.play();
    }
}

} // namespace

double position(TempoModel& model) {
    return model.heardPlayhead(HostClock::now()).value_or(model.playhead());
}

void moveTo(TempoModel& model, double seconds) {
    const double duration = model.duration();
    // The negated comparison also turns away a NaN duration, which would otherwise end up as the
    // divisor.
    if (!(duration > 0) || !std::isfinite(seconds))
        return;
    // seek() takes a fraction of the song. Two seconds back from second 1 gives -1, which is
    // clamped to the start.
    model.seek(std::clamp(seconds, 0.0, duration) / duration);
}

void setSpeed(TempoModel& model, double rate) {
    if (!std::isfinite(rate) || !(rate > 0))
        return;
    model.setTargetBPM(SpeedTrainer::targetBPM(model.sourceBPM(), rate * 100));
    model.updateRate();
}

bool apply(PracticeAction action, TempoModel& model) {
    switch (action) {
    case PracticeAction::backTwoSeconds:
        moveTo(model, position(model) - stepSeconds);
        return true;
    case PracticeAction::forwardTwoSeconds:
        moveTo(model, position(model) + stepSeconds);
        return true;
    case PracticeAction::slower:
        setSpeed(model, (speedPercent(model) - speedStepPercent) / 100);
        return true;
    case PracticeAction::faster:
        setSpeed(model, (speedPercent(model) + speedStepPercent) / 100);
        return true;
    case PracticeAction::nextSection:
        stepSection(model, 1);
        return true;
    case PracticeAction::previousSection:
        stepSection(model, -1);
        return true;
    case PracticeAction::setLoopStartHere:
        setMarkerHere(model, true);
        return true;
    case PracticeAction::setLoopEndHere:
        setMarkerHere(model, false);
        return true;
    case PracticeAction::playPause:
    case PracticeAction::backToLoopStart:
    case PracticeAction::loopOnOff:
        return false;
    }
    Q_UNREACHABLE();
}

} // namespace PracticeMoves
