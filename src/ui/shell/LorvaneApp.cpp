#include "ui/shell/LorvaneApp.h"

#include "ui/shell/AfterFirstPaint.h"
#include "ui/shell/AppIdentity.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/HandsFreeControls.h"
#include "ui/shell/LorvaneCommands.h"
#include "ui/theme/AppStyleSheet.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>

void LorvaneApp::configure(QApplication& application) {
    QCoreApplication::setOrganizationName(AppIdentity::name);
    QCoreApplication::setApplicationName(AppIdentity::name);
    QCoreApplication::setApplicationVersion(AppIdentity::version);
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(AppIdentity::appId);
    applyAppStyle(application);
}

std::unique_ptr<QMainWindow> LorvaneApp::createMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(AppIdentity::name);
    auto* content = new ContentView;
    // Made before the content joins the window, so that the window deletes it before the content
    // whose model it acts on.
    new HandsFreeControls(*window, *content);
    window->setCentralWidget(content);
    LorvaneCommands::addTo(*window->menuBar());
    window->resize(defaultWidth, defaultHeight);
    // The icon is no part of what the window first shows; the desktop takes it a moment later.
    AfterFirstPaint::run(*window, *window, [] {
        QGuiApplication::setWindowIcon(
            QIcon::fromTheme(AppIdentity::appId, QIcon(QStringLiteral(":/app/icon.svg"))));
    });
    return window;
}

ContentView* LorvaneApp::contentOf(QMainWindow& window) {
    return qobject_cast<ContentView*>(window.centralWidget());
}

HandsFreeControls* LorvaneApp::handsFreeOf(QMainWindow& window) {
    return window.findChild<HandsFreeControls*>(QString(), Qt::FindDirectChildrenOnly);
}
