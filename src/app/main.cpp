#include "app/LaunchArguments.h"
#include "ui/ContentView.h"
#include "ui/LorvaneApp.h"
#include "ui/QuitSignals.h"
#include "ui/ScreenshotTour.h"
#include "ui/StartupProbe.h"
#include "ui/WebEngineEnvironment.h"

#include <QApplication>
#include <QUrl>

#include <clocale>

// lorvane [FILE]: opens the practice window, with FILE loaded when given.
int main(int argc, char* argv[]) {
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    // QApplication adopts the user's locale for everything; number texts stay C-formatted.
    std::setlocale(LC_NUMERIC, "C");
    LorvaneApp::configure(app);
    QuitSignals quitSignals;

    const QString song = LaunchArguments::songToOpen(QCoreApplication::arguments());

    auto window = LorvaneApp::createMainWindow();
    StartupProbe::watch(*window);
    window->show();
    if (!ScreenshotTour::startIfAsked(*window, song) && !song.isEmpty())
        LorvaneApp::contentOf(*window)->openLocation(QUrl::fromLocalFile(song));
    return QApplication::exec();
}
