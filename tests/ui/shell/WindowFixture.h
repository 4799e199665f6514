#pragma once

#include "sessions/RecentSessions.h"
#include "ui/shell/ContentView.h"

#include <QString>

#include <memory>

// Shared pieces of the window tests: songs made at test time and a shown, active window.
namespace WindowFixture {

// A folder of its own for the running test.
QString testFolder();

// Twelve seconds of clicks at 120 BPM, quick to analyse.
QString clickSong(const QString& name = QStringLiteral("clicks.wav"));

// An empty file with the given name, for what only looks at names.
QString emptyFile(const QString& name);

// A main window's content over a recent list of its own, shown and active.
struct ShownView {
    ShownView();
    ~ShownView();

    RecentSessions store;
    std::unique_ptr<ContentView> view;
};

// Loads a song and waits until its analysis is published.
void loadAndWait(ContentView& view, const QString& path);

// Loads the click song and starts it playing.
void startPlaying(ContentView& view);

} // namespace WindowFixture
