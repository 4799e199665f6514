#include "app/LaunchArguments.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/LorvaneApp.h"
#include "ui/shell/QuitSignals.h"
#include "ui/shell/ScreenshotTour.h"
#include "ui/shell/StartupProbe.h"
#include "ui/theme/FontConfigWarmUp.h"

#include <QApplication>
#include <QUrl>

#include <clocale>

// lorvane [FILE]: opens the practice window, with FILE loaded when given.
int main(int argc, char* argv[]) {
    // Started first, so that the reading has the longest start on the window's first text.
    FontConfigWarmUp fontConfig;
    QApplication app(argc, argv);
    // QApplication adopts the user's locale for everything; number texts stay C-formatted.
    std::setlocale(LC_NUMERIC, "C");
    LorvaneApp::configure(app);
    QuitSignals quitSignals;

    const LaunchArguments::Launch launch = LaunchArguments::read(QCoreApplication::arguments());
    if (launch.exitCode) {
        fontConfig.releaseUnused();
        return *launch.exitCode;
    }
    const QString& song = launch.song;

    auto window = LorvaneApp::createMainWindow();
    StartupProbe::watch(*window);
    window->show();
    if (!ScreenshotTour::startIfAsked(*window, song) && !song.isEmpty())
        LorvaneApp::contentOf(*window)->openLocation(QUrl::fromLocalFile(song));
    const int exitCode = QApplication::exec();
    fontConfig.wait();
    return exitCode;
}
