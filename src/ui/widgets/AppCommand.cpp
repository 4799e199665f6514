/*
 * Turns commands into text that travels on a signal, and that text back into commands. send()
 * emits rawValue() on the one shared notification, and a receiver passes the text to from(), which
 * compares it with the raw value of each entry in allCommands. A new command therefore needs an
 * enum value, an entry in that list and cases in both rawValue() and shortcut().
 */
#include "ui/widgets/AppCommand.h"

namespace {

// from() finds only what is listed here: a command left out could still be sent, but its text
// would come back as nothing. The size has to match the list, because spare entries would be
// filled with value 0, which is openSong.
constexpr std::array<AppCommand::Value, 17> allCommands = {
    AppCommand::openSong,   AppCommand::searchYouTube, AppCommand::exportAudio,  AppCommand::savePicture,
    AppCommand::playPause,  AppCommand::returnToStart, AppCommand::toggleLoop,   AppCommand::zoomIn,
    AppCommand::zoomOut,    AppCommand::zoomFit,       AppCommand::addSection,   AppCommand::updateSection,
    AppCommand::loopOneBar, AppCommand::loopTwoBars,   AppCommand::loopFourBars, AppCommand::loopEightBars,
    AppCommand::keyboardAndPedal,
};

} // namespace

QString AppCommand::rawValue() const {
    // Without a default, compilers can warn when a new enum value has no case here.
    switch (m_value) {
    case openSong:
        return QStringLiteral("openSong");
    case searchYouTube:
        return QStringLiteral("searchYouTube");
    case exportAudio:
        return QStringLiteral("exportAudio");
    case savePicture:
        return QStringLiteral("savePicture");
    case playPause:
        return QStringLiteral("playPause");
    case returnToStart:
        return QStringLiteral("returnToStart");
    case toggleLoop:
        return QStringLiteral("toggleLoop");
    case zoomIn:
        return QStringLiteral("zoomIn");
    case zoomOut:
        return QStringLiteral("zoomOut");
    case zoomFit:
        return QStringLiteral("zoomFit");
    case addSection:
        return QStringLiteral("addSection");
    case updateSection:
        return QStringLiteral("updateSection");
    case loopOneBar:
        return QStringLiteral("loopOneBar");
    case loopTwoBars:
        return QStringLiteral("loopTwoBars");
    case loopFourBars:
        return QStringLiteral("loopFourBars");
    case loopEightBars:
        return QStringLiteral("loopEightBars");
    case keyboardAndPedal:
        return QStringLiteral("keyboardAndPedal");
    }
    // Each enum value returns above. Getting here is undefined behaviour, so an AppCommand must
    // not be built from an arbitrary number cast to Value.
    Q_UNREACHABLE();
}

QKeySequence AppCommand::shortcut() const {
    switch (m_value) {
    case openSong:
        return QKeySequence(Qt::CTRL | Qt::Key_O);
    case searchYouTube:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
    case exportAudio:
        return QKeySequence(Qt::CTRL | Qt::Key_E);
    case savePicture:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    case playPause:
        // The space bar, handled by the window's key monitor rather than by the menu.
        return QKeySequence();
    case returnToStart:
        return QKeySequence(Qt::CTRL | Qt::Key_Left);
    case toggleLoop:
        return QKeySequence(Qt::CTRL | Qt::Key_L);
    case zoomIn:
        return QKeySequence(Qt::CTRL | Qt::Key_Equal);
    case zoomOut:
        return QKeySequence(Qt::CTRL | Qt::Key_Minus);
    case zoomFit:
        return QKeySequence(Qt::CTRL | Qt::Key_0);
    // Clear of the text fields' own keys and of the input methods' (Ctrl+Shift+U, Ctrl+Shift+E).
    case addSection:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    case updateSection:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    // The bar count itself; plain digits already loop the sections.
    case loopOneBar:
        return QKeySequence(Qt::CTRL | Qt::Key_1);
    case loopTwoBars:
        return QKeySequence(Qt::CTRL | Qt::Key_2);
    case loopFourBars:
        return QKeySequence(Qt::CTRL | Qt::Key_4);
    case loopEightBars:
        return QKeySequence(Qt::CTRL | Qt::Key_8);
    case keyboardAndPedal:
        // No key at all: the sequence is empty, and so is its text.
        return QKeySequence();
    }
    Q_UNREACHABLE();
}

std::optional<int> AppCommand::barCount() const {
    switch (m_value) {
    case loopOneBar:
        return 1;
    case loopTwoBars:
        return 2;
    case loopFourBars:
        return 4;
    case loopEightBars:
        return 8;
    // Because of this default, a new loop command gives no count, without any warning, until it
    // gets its own case.
    default:
        return std::nullopt;
    }
}

void AppCommand::send() const {
    Q_EMIT notification().posted(rawValue());
}

std::optional<AppCommand> AppCommand::from(const QString& object) {
    // Compares whole texts, so "playPause" gives the command while "PlayPause" and an empty text
    // run through the list and give nothing.
    for (const Value command : allCommands)
        if (AppCommand(command).rawValue() == object)
            return AppCommand(command);
    return std::nullopt;
}

const std::array<AppCommand::Value, 17>& AppCommand::all() {
    return allCommands;
}

AppCommandNotification& AppCommand::notification() {
    // Made on the first call and kept until the process ends, so subscribers and senders share the
    // same object whichever comes first.
    static AppCommandNotification center;
    return center;
}

namespace LoopBarsChoices {

QString title(AppCommand command) {
    // A command without a bar count would read "0 Bars"; the four in LoopBarsChoices::commands all
    // have one.
    const int bars = command.barCount().value_or(0);
    return bars == 1 ? QStringLiteral("1 Bar") : QStringLiteral("%1 Bars").arg(bars);
}

} // namespace LoopBarsChoices
