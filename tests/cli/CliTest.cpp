#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

CliRun runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(LORVANE_CLI_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(Cli, HelpAndVersion) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Usage: lorvane-cli"));

    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("lorvane-cli " LORVANE_VERSION));
}

TEST(Cli, UnknownCommandFailsWithOneLine) {
    const CliRun run = runCli({"frobnicate"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_TRUE(run.err.contains("frobnicate"));
}

TEST(Cli, AnalyzePrintsTheSongAsJson) {
    const QString song = TestEnvironment::home() + "/-leading dash “quoted”.wav";
    Fixtures::writeWav(song, {44100, 2}, 44100 * 12, [](int, qint64 frame) {
        return frame % 22050 < 64 ? 0.9f : 0.0f; // clicks at 120 BPM
    });
    const CliRun run = runCli({"analyze", "--json", song});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(result.value("file").toString(), song);
    EXPECT_EQ(result.value("soundFile").toString(), song) << "a WAV is analysed where it is";
    EXPECT_DOUBLE_EQ(result.value("duration").toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(result.value("detectedBPM").toDouble(), 120.2);
    EXPECT_DOUBLE_EQ(result.value("sourceBPM").toDouble(), 120.2);
    for (const char* key : {"key", "tentative", "unreadable", "tuningOffsetCents"})
        EXPECT_TRUE(result.contains(key)) << key;
    EXPECT_TRUE(result.value("unreadable").isNull());

    const CliRun plain = runCli({"analyze", song});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.contains("Tempo:   120.2 BPM")) << plain.out;
}

TEST(Cli, AnalyzeFailurePrintsTheStatusText) {
    const QString notes = TestEnvironment::home() + "/notes.mp4";
    Fixtures::writeWav(notes + ".wav", {8000, 1}, 10, Fixtures::sine(100, 8000));
    QFile::rename(notes + ".wav", notes); // a tiny WAV wearing a video's name: ffmpeg reads it, but too short
    const CliRun tooShort = runCli({"analyze", notes});
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_EQ(tooShort.err.trimmed(), QStringLiteral("Could not analyze: Audio is too short."));

    const CliRun missing = runCli({"analyze", TestEnvironment::home() + "/missing.mp4"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Could not open: "))) << missing.err;
    EXPECT_TRUE(missing.out.isEmpty());
}
