#pragma once

#include <QMainWindow>

#include <memory>

class ContentView;
class HandsFreeControls;
class QApplication;

// The application: its identity, its look, and its one window.
class LorvaneApp {
public:
    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 900;

    // Names the application (which also names its settings) and applies the dark theme. Call once,
    // right after the QApplication is made.
    static void configure(QApplication& application);

    // The window titled "Lorvane", with the menus, holding a new ContentView (which sets the
    // window's minimum size), answering the user's own keys, MIDI pedals and the desktop's player
    // controls (HandsFreeControls). The application's icon is set once the window is first painted.
    static std::unique_ptr<QMainWindow> createMainWindow();

    // The content of a window made by createMainWindow().
    static ContentView* contentOf(QMainWindow& window);
    static HandsFreeControls* handsFreeOf(QMainWindow& window);
};
