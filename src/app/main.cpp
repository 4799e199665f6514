#include "ui/LorvaneApp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // QApplication adopts the user's locale for everything; number texts stay C-formatted.
    std::setlocale(LC_NUMERIC, "C");
    LorvaneApp::configure();

    auto window = LorvaneApp::createMainWindow();
    window->show();
    return QApplication::exec();
}
