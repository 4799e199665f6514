/*
 * Gives the benchmarks a private home folder, timing, memory readings and a way to run ffmpeg. A
 * benchmark calls isolate() before creating its fixtures or reading settings, since the
 * environment it changes is inherited by child processes. The measuring functions take the work as
 * a callback and return plain seconds or bytes.
 */
#include "bench/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Bench {

QString isolate() {
    // Static, so the folder outlives the call and is removed at normal process exit.
    static QTemporaryDir folder;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        const QString path = folder.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    qputenv("HOME", QFile::encodeName(folder.path()));
    return folder.path();
}

double fastestSeconds(int runs, const std::function<void()>& work) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    // With no runs this is still infinity.
    return best;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time; child processes are not included.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    // -1 lifts the default 30-second limit, and a program that cannot start also lands here.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
}

namespace {

qint64 statusValue(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel reports kB: "VmRSS:  5120 kB" yields 5120 * 1024 = 5242880 bytes.
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

} // namespace

qint64 peakMemoryGrowth(const std::function<void()>& work) {
    // Writing 5 to clear_refs resets the peak to the current resident size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    // Closing flushes the buffered write, so the reset happens before the baseline is read.
    clear.close();
    const qint64 before = statusValue("VmRSS:");
    work();
    return statusValue("VmHWM:") - before;
}

void printRatio(const char* what, double ours, double anchor, const char* goal) {
    // A ratio above 1 means ours took longer.
    std::printf("%-44s %8.3f s vs %8.3f s  ratio %5.2fx  (goal %s)\n", what, ours, anchor, ours / anchor, goal);
}

} // namespace Bench
