#include "downloads/YTDLPReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

struct Expected {
    const char* message;
    std::optional<double> progress;
};

// Reads the lines in order, as one download's output; nothing is expected where a line changes
// nothing.
void expectUpdates(const std::vector<std::pair<const char*, std::optional<Expected>>>& lines) {
    YTDLPReport report;
    for (const auto& [line, expected] : lines) {
        SCOPED_TRACE(line);
        const std::optional<YTDLPReport::Update> update = report.read(QString::fromUtf8(line));
        ASSERT_EQ(update.has_value(), expected.has_value());
        if (!update)
            continue;
        EXPECT_EQ(update->message, QString::fromUtf8(expected->message));
        EXPECT_EQ(update->progress, expected->progress);
    }
}

} // namespace

TEST(YTDLPReport, ReadsEachStreamsProgressAsYtdlpReckonsIt) {
    expectUpdates({
        {"lorvane-progress downloading 0 NA NA avc1.64001F", Expected{"Downloading video… 0%", 0.0}},
        // Neither a size nor an estimate: nothing to show yet.
        {"lorvane-progress downloading 512 NA NA avc1.64001F", std::nullopt},
        {"lorvane-progress downloading 512 0 NA avc1.64001F", std::nullopt},
        {"lorvane-progress downloading 250 1000 NA avc1.64001F", Expected{"Downloading video… 25%", 0.25}},
        {"lorvane-progress downloading 900 NA 1200.0 avc1.64001F", Expected{"Downloading video… 75%", 0.75}},
        // A file already there is finished without a count of bytes.
        {"lorvane-progress finished NA 4096 NA avc1.64001F", Expected{"Downloading video… 100%", 1.0}},
        // The sound stream starts anew under its own name; an estimate it outgrows stays at 100%.
        {"lorvane-progress downloading 100 NA 1000.0 none", Expected{"Downloading sound… 10%", 0.1}},
        {"lorvane-progress downloading 3000 NA 2000.0 none", Expected{"Downloading sound… 100%", 1.0}},
        {"lorvane-progress error 3000 NA NA none", std::nullopt},
        {"lorvane-progress downloading 1 2", std::nullopt},
        {"lorvane-stage post_process", Expected{"Joining picture and sound…", std::nullopt}},
        // Lines yt-dlp prints for other reasons, a title with a percentage among them.
        {"[download] Destination: /home/a/50% Off.f137.mp4", std::nullopt},
        {"WARNING: [generic] Falling back on generic information extractor", std::nullopt},
        {"/home/a/50% Off.mp4", std::nullopt},
    });
}

TEST(YTDLPReport, JoinsOnlyWhenPictureAndSoundCameSeparately) {
    expectUpdates({
        {"lorvane-progress downloading 10 100 NA NA", Expected{"Downloading video… 10%", 0.1}},
        {"lorvane-progress finished 100 100 NA NA", Expected{"Downloading video… 100%", 1.0}},
        {"lorvane-stage post_process", std::nullopt},
    });
}
