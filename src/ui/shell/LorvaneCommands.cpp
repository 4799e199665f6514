/*
 * Builds the File and Playback menus from lists of titles and commands, and reads the same lists
 * again to tell which keys the window answers. addItems() turns a list into actions, each of which
 * sends its command when triggered. Because fixedKeys() walks those same lists, a shortcut on a
 * listed item shows up there by itself, while Quit, the space bar and the digits are added by
 * hand.
 */
#include "ui/shell/LorvaneCommands.h"

#include "ui/widgets/AppCommand.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <optional>

namespace {

struct MenuItem {
    QString title;
    // Nothing for a separator.
    std::optional<AppCommand> command;
};

const QKeySequence quitKey(Qt::CTRL | Qt::Key_Q);

QList<MenuItem> fileItems() {
    return {{QStringLiteral("Open Video…"), AppCommand::openSong},
            {QStringLiteral("Search YouTube…"), AppCommand::searchYouTube},
            {QString(), std::nullopt},
            {QStringLiteral("Export Practice Audio…"), AppCommand::exportAudio},
            {QStringLiteral("Save Picture…"), AppCommand::savePicture}};
}

QList<MenuItem> playbackItems() {
    return {{QStringLiteral("Play / Pause   (Space)"), AppCommand::playPause},
            {QStringLiteral("Return to Start"), AppCommand::returnToStart},
            {QStringLiteral("Loop On / Off"), AppCommand::toggleLoop},
            {QString(), std::nullopt},
            {QStringLiteral("Zoom In"), AppCommand::zoomIn},
            {QStringLiteral("Zoom Out"), AppCommand::zoomOut},
            {QStringLiteral("Show Whole Song"), AppCommand::zoomFit},
            {QString(), std::nullopt},
            {QStringLiteral("Add Section"), AppCommand::addSection},
            {QStringLiteral("Update Section"), AppCommand::updateSection}};
}

QList<MenuItem> loopBarsItems() {
    QList<MenuItem> items;
    for (const AppCommand command : LoopBarsChoices::commands)
        items.append({LoopBarsChoices::title(command), command});
    return items;
}

// Kept apart from playbackItems() because these follow the Loop Bars submenu, which is not a
// MenuItem; the leading separator divides them from it.
QList<MenuItem> settingItems() {
    return {{QString(), std::nullopt}, {QStringLiteral("Keyboard & Pedal…"), AppCommand::keyboardAndPedal}};
}

void addItems(QMenu& menu, const QList<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (!item.command) {
            menu.addSeparator();
            continue;
        }
        // "&&": a menu shows a single "&" as a mnemonic marker.
        QAction* action = menu.addAction(QString(item.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The lambda holds its own copy, since the list behind `item` is a temporary that is gone
        // long before the action is triggered.
        const AppCommand command = *item.command;
        action->setShortcut(command.shortcut());
        QObject::connect(action, &QAction::triggered, action, [command] { command.send(); });
    }
}

} // namespace

namespace LorvaneCommands {

void addTo(QMenuBar& menuBar) {
    QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
    addItems(*file, fileItems());
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(quitKey);
    quit->setMenuRole(QAction::QuitRole);
    // Queued, so that quit() runs from the event loop after the menu has finished handling the
    // click.
    QObject::connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu* playback = menuBar.addMenu(QStringLiteral("&Playback"));
    addItems(*playback, playbackItems());
    addItems(*playback->addMenu(QStringLiteral("Loop Bars")), loopBarsItems());
    addItems(*playback, settingItems());
}

QList<FixedKey> fixedKeys() {
    QList<FixedKey> keys;
    // Separators have no command and are passed over, as are items without a shortcut.
    for (const MenuItem& item : fileItems() + playbackItems() + loopBarsItems() + settingItems())
        if (item.command && !item.command->shortcut().isEmpty())
            keys.append({item.command->shortcut(), item.title});
    keys.append({quitKey, QStringLiteral("Quit")});
    // The event filters of SpacebarMonitor and SectionKeys catch these keys, so they are listed by
    // hand. Number 3 gives Qt::Key_3 and "Section 3".
    keys.append({QKeySequence(Qt::Key_Space), QStringLiteral("Play / Pause")});
    for (int number = 1; number <= 9; ++number)
        keys.append({QKeySequence(Qt::Key_0 + number), QStringLiteral("Section %1").arg(number)});
    return keys;
}

} // namespace LorvaneCommands
