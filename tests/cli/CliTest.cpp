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

TEST(Cli, PlayPractisesThroughTheOutput) {
    const QString song = TestEnvironment::home() + "/practice.wav";
    Fixtures::writeWav(song, {44100, 2}, 44100 * 10, Fixtures::sine(440, 44100));
    const QString heard = TestEnvironment::home() + "/heard.wav";
    qputenv("LORVANE_NULL_OUTPUT_WAV", QFile::encodeName(heard));
    const CliRun run = runCli({"play", song, "--speed", "50", "--loop", "2,3", "--seconds", "1.2", "--trace"});
    qunsetenv("LORVANE_NULL_OUTPUT_WAV");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int traced = 0;
    for (const QString& line : run.out.split('\n')) {
        if (!line.startsWith("H "))
            continue;
        const QStringList fields = line.split(' ');
        ASSERT_EQ(fields.size(), 3) << line;
        const double songTime = fields[2].toDouble();
        EXPECT_GE(songTime, 2.0) << line;
        EXPECT_LT(songTime, 3.0) << line;
        ++traced;
    }
    EXPECT_GE(traced, 15) << "a line every 50 ms";
    EXPECT_TRUE(run.out.contains("Stopped at ")) << run.out;

    auto written = AudioFile::openForReading(heard);
    ASSERT_TRUE(written.ok()) << "the null output writes what it plays";
    EXPECT_GT(written->length(), 44100 * 0.8);
}

TEST(Cli, PlayRejectsBadOptions) {
    const QString song = TestEnvironment::home() + "/any.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 4, Fixtures::sine(440, 44100));
    for (const QStringList& arguments : {QStringList{"play", song, "--speed", "fast"},
                                          QStringList{"play", song, "--loop", "3"},
                                          QStringList{"play", song, "--target-bpm", "90", "--speed", "50"},
                                          QStringList{"play", song, "--volume", "3"}, QStringList{"play"}}) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err;
    }
}
