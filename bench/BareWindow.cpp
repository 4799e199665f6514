// The anchor of the start-up benchmark: a Qt program showing an empty main window, reporting its
// first paint the way lorvane does.

#include "ui/shell/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1200, 900);
    StartupProbe::watch(window);
    window.show();
    return QApplication::exec();
}
