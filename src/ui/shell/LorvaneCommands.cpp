#include "ui/shell/LorvaneCommands.h"

#include "ui/widgets/AppCommand.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

void addCommand(QMenu& menu, const QString& title, AppCommand command) {
    QAction* item = menu.addAction(title);
    item->setShortcut(command.shortcut());
    QObject::connect(item, &QAction::triggered, item, [command] { command.send(); });
}

} // namespace

namespace LorvaneCommands {

void addTo(QMenuBar& menuBar) {
    QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
    addCommand(*file, QStringLiteral("Open Video…"), AppCommand::openSong);
    addCommand(*file, QStringLiteral("Search YouTube…"), AppCommand::searchYouTube);
    file->addSeparator();
    addCommand(*file, QStringLiteral("Export Practice Audio…"), AppCommand::exportAudio);
    addCommand(*file, QStringLiteral("Save Picture…"), AppCommand::savePicture);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu* playback = menuBar.addMenu(QStringLiteral("&Playback"));
    addCommand(*playback, QStringLiteral("Play / Pause   (Space)"), AppCommand::playPause);
    addCommand(*playback, QStringLiteral("Return to Start"), AppCommand::returnToStart);
    addCommand(*playback, QStringLiteral("Loop On / Off"), AppCommand::toggleLoop);
    playback->addSeparator();
    addCommand(*playback, QStringLiteral("Zoom In"), AppCommand::zoomIn);
    addCommand(*playback, QStringLiteral("Zoom Out"), AppCommand::zoomOut);
    addCommand(*playback, QStringLiteral("Show Whole Song"), AppCommand::zoomFit);
    playback->addSeparator();
    addCommand(*playback, QStringLiteral("Add Section"), AppCommand::addSection);
    addCommand(*playback, QStringLiteral("Update Section"), AppCommand::updateSection);
}

} // namespace LorvaneCommands
