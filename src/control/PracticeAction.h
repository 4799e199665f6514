#pragma once

#include <QString>

#include <array>
#include <optional>

// The practice actions a key of the user's choosing or a pedal can start.
enum class PracticeAction {
    playPause,
    backToLoopStart,
    backTwoSeconds,
    forwardTwoSeconds,
    slower,
    faster,
    loopOnOff,
    nextSection,
    previousSection,
    setLoopStartHere,
    setLoopEndHere,
};

namespace PracticeActions {

inline constexpr std::array<PracticeAction, 11> all = {
    PracticeAction::playPause,         PracticeAction::backToLoopStart, PracticeAction::backTwoSeconds,
    PracticeAction::forwardTwoSeconds, PracticeAction::slower,          PracticeAction::faster,
    PracticeAction::loopOnOff,         PracticeAction::nextSection,     PracticeAction::previousSection,
    PracticeAction::setLoopStartHere,  PracticeAction::setLoopEndHere,
};

// What the user reads, e.g. "Slower 5 %".
QString title(PracticeAction action);
// The name it is saved under in the settings, e.g. "slower".
QString settingsName(PracticeAction action);
std::optional<PracticeAction> fromSettingsName(const QString& name);

} // namespace PracticeActions
