// yt-dlp's output as the downloader reads it, one line after another: whatever the lines, an
// update has a message and a progress between 0 and 1.

#include "FuzzFiles.h"

#include "downloads/YTDLPReport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString output =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    YTDLPReport report;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const auto update = report.read(line);
        if (!update)
            continue;
        FuzzFiles::require(!update->message.isEmpty(), "an update says something");
        if (update->progress)
            FuzzFiles::require(std::isfinite(*update->progress) && *update->progress >= 0 &&
                                   *update->progress <= 1,
                               "progress lies between 0 and 1");
    }
    return 0;
}
