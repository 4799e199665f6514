#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Small tools shared by the benchmarks.
namespace Bench {

// A throw-away folder for the run; HOME and the XDG folders point into it so nothing of the
// user's is touched.
QString isolate();

// Wall-clock seconds of the fastest of `runs` calls (the fastest is the least disturbed by
// whatever else the machine does).
double fastestSeconds(int runs, const std::function<void()>& work);

// CPU seconds this process has used so far, all threads together.
double cpuSeconds();

// Runs the system ffmpeg; aborts the benchmark when it fails.
void ffmpeg(const QStringList& arguments);

// Peak resident memory growth in bytes while `work` runs.
qint64 peakMemoryGrowth(const std::function<void()>& work);

void printRatio(const char* what, double ours, double anchor, const char* goal);

} // namespace Bench
