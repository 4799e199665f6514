#pragma once

#include <QMainWindow>

#include <memory>

// The application's one window.
class LorvaneApp {
public:
    static constexpr int minimumWidth = 980;
    static constexpr int minimumHeight = 700;

    // Applies the application-wide look and settings identity; call once after QApplication exists.
    static void configure();

    static std::unique_ptr<QMainWindow> createMainWindow();
};
