// Start-up: from starting the program to the first paint of its window, for lorvane against a
// bare Qt program that shows an empty QMainWindow of the same size, both started the same way.
// A second anchor, the same bare program linked with the sound and video libraries lorvane links,
// tells the window's own share from the cost of loading those libraries. A third, the bare window
// with a menu bar and one line of text, shows what a window's first text costs on its own.

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Starts the program and waits for it to report its first painted window.
void startUntilFirstPaint(const QString& program, const QStringList& arguments = {}) {
    QProcess process;
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains("first-paint\n")) {
        if (!process.waitForReadyRead(60'000)) {
            std::fprintf(stderr, "%s reported no painted window: %s\n", qPrintable(program),
                         process.readAllStandardError().constData());
            std::exit(1);
        }
        output += process.readAllStandardOutput();
    }
    process.waitForFinished(60'000);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    Bench::isolate();
    const QString folder = QCoreApplication::applicationDirPath();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LORVANE_AUDIO_OUTPUT", "null");
    qputenv("LORVANE_STARTUP_PROBE", "1");
    qputenv("LORVANE_RESOURCES", (folder + QStringLiteral("/resources")).toLocal8Bit());

    const QString lorvane = folder + QStringLiteral("/lorvane");
    const QString bare = folder + QStringLiteral("/bench_bare_window");
    const QString bareWithLibraries = folder + QStringLiteral("/bench_bare_window_media_libraries");
    // The first starts fill the file cache; they are not counted.
    for (const QString& program : {lorvane, bare, bareWithLibraries})
        startUntilFirstPaint(program);

    constexpr int runs = 15;
    const double anchor = Bench::fastestSeconds(runs, [&] { startUntilFirstPaint(bare); });
    const double libraries = Bench::fastestSeconds(runs, [&] { startUntilFirstPaint(bareWithLibraries); });
    const double withText =
        Bench::fastestSeconds(runs, [&] { startUntilFirstPaint(bare, {QStringLiteral("--text")}); });
    const double ours = Bench::fastestSeconds(runs, [&] { startUntilFirstPaint(lorvane); });
    Bench::printRatio("start to first painted window", ours, anchor, "<= 1.3x");
    Bench::printRatio("  the same, against a bare window with lorvane's libraries", ours, libraries, "none");
    Bench::printRatio("  the same, against a bare window with a menu bar and a line of text", ours, withText,
                      "none");
    Bench::printRatio("  that bare window with text, against the empty one", withText, anchor, "none");
    return 0;
}
