/*
 * Ties each practice action to a title and to the name it is saved under, through one constant
 * table that is searched in both directions. MIDI bindings are stored by these settings names, so
 * changing one leaves the bindings saved under the old name unread.
 */
#include "control/PracticeAction.h"

#include <algorithm>

namespace PracticeActions {

namespace {

struct Names {
    PracticeAction action;
    const char* title;
    const char* settingsName;
};

// The size comes from the list of all actions. A row too many doesn't compile, but a missing one
// is filled with null names, so a new action needs its row here.
constexpr std::array<Names, all.size()> names = {{
    {PracticeAction::playPause, "Play/Pause", "playPause"},
    {PracticeAction::backToLoopStart, "Back to loop start", "backToLoopStart"},
    {PracticeAction::backTwoSeconds, "Back 2 s", "backTwoSeconds"},
    {PracticeAction::forwardTwoSeconds, "Forward 2 s", "forwardTwoSeconds"},
    {PracticeAction::slower, "Slower 5 %", "slower"},
    {PracticeAction::faster, "Faster 5 %", "faster"},
    {PracticeAction::loopOnOff, "Loop on/off", "loopOnOff"},
    {PracticeAction::nextSection, "Next section", "nextSection"},
    {PracticeAction::previousSection, "Previous section", "previousSection"},
    {PracticeAction::setLoopStartHere, "Set loop start here", "setLoopStartHere"},
    {PracticeAction::setLoopEndHere, "Set loop end here", "setLoopEndHere"},
}};

// The action must have a row, as the search result is used without a test for the end.
const Names& namesOf(PracticeAction action) {
    return *std::find_if(names.begin(), names.end(),
                         [action](const Names& entry) { return entry.action == action; });
}

} // namespace

QString title(PracticeAction action) {
    return QString::fromUtf8(namesOf(action).title);
}

QString settingsName(PracticeAction action) {
    return QString::fromLatin1(namesOf(action).settingsName);
}

std::optional<PracticeAction> fromSettingsName(const QString& name) {
    for (const Names& entry : names)
        if (name == QLatin1String(entry.settingsName))
            return entry.action;
    return std::nullopt;
}

} // namespace PracticeActions
