/*
 * Sets the names under which Qt files the application's settings, and builds a titled but still
 * empty and hidden main window that the caller owns and must show.
 */
#include "ui/LorvaneApp.h"

#include <QApplication>

void LorvaneApp::configure() {
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LORVANE_VERSION));
}

std::unique_ptr<QMainWindow> LorvaneApp::createMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Lorvane"));
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(1200, 900);
    return window;
}
