#include "control/PracticeAction.h"

namespace PracticeActions {

QString title(PracticeAction action) {
    switch (action) {
    case PracticeAction::playPause:
        return QStringLiteral("Play/Pause");
    case PracticeAction::backToLoopStart:
        return QStringLiteral("Back to loop start");
    case PracticeAction::backTwoSeconds:
        return QStringLiteral("Back 2 s");
    case PracticeAction::forwardTwoSeconds:
        return QStringLiteral("Forward 2 s");
    case PracticeAction::slower:
        return QStringLiteral("Slower 5 %");
    case PracticeAction::faster:
        return QStringLiteral("Faster 5 %");
    case PracticeAction::loopOnOff:
        return QStringLiteral("Loop on/off");
    case PracticeAction::nextSection:
        return QStringLiteral("Next section");
    case PracticeAction::previousSection:
        return QStringLiteral("Previous section");
    case PracticeAction::setLoopStartHere:
        return QStringLiteral("Set loop start here");
    case PracticeAction::setLoopEndHere:
        return QStringLiteral("Set loop end here");
    }
    Q_UNREACHABLE();
}

QString settingsName(PracticeAction action) {
    switch (action) {
    case PracticeAction::playPause:
        return QStringLiteral("playPause");
    case PracticeAction::backToLoopStart:
        return QStringLiteral("backToLoopStart");
    case PracticeAction::backTwoSeconds:
        return QStringLiteral("backTwoSeconds");
    case PracticeAction::forwardTwoSeconds:
        return QStringLiteral("forwardTwoSeconds");
    case PracticeAction::slower:
        return QStringLiteral("slower");
    case PracticeAction::faster:
        return QStringLiteral("faster");
    case PracticeAction::loopOnOff:
        return QStringLiteral("loopOnOff");
    case PracticeAction::nextSection:
        return QStringLiteral("nextSection");
    case PracticeAction::previousSection:
        return QStringLiteral("previousSection");
    case PracticeAction::setLoopStartHere:
        return QStringLiteral("setLoopStartHere");
    case PracticeAction::setLoopEndHere:
        return QStringLiteral("setLoopEndHere");
    }
    Q_UNREACHABLE();
}

std::optional<PracticeAction> fromSettingsName(const QString& name) {
    for (const PracticeAction action : all)
        if (settingsName(action) == name)
            return action;
    return std::nullopt;
}

} // namespace PracticeActions
