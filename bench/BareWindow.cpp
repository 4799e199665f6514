// The anchor of the start-up benchmark: a Qt program showing an empty main window, reporting its
// first paint the way lorvane does. With --text the window also has a menu bar and one line of
// text, the least that any window saying something pays for its fonts.

#include "ui/shell/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1200, 900);
    if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QLabel(QStringLiteral("Drop a video here")));
    }
    StartupProbe::watch(window);
    window.show();
    return QApplication::exec();
}
