#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <set>

namespace {

const QString& testVideo() {
    static const QString path = [] {
        const QString file = TestEnvironment::home() + "/timing test.mp4";
        Fixtures::toneVideo(file, 6, "160x120");
        return file;
    }();
    return path;
}

// Runs the window with the timing test's variables; returns its exit code.
int runTimingTest(const QStringList& variables) {
    QProcess lorvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SCR_SYNC_TEST", testVideo());
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    lorvane.setProcessEnvironment(environment);
    lorvane.start(QStringLiteral(LORVANE_PATH), {});
    EXPECT_TRUE(lorvane.waitForFinished(120'000)) << "the test quits by itself";
    return lorvane.exitStatus() == QProcess::NormalExit ? lorvane.exitCode() : -1;
}

} // namespace

TEST(TimingTest, ASingleRunQuitsWithoutLogs) {
    EXPECT_EQ(runTimingTest({}), 0);
    EXPECT_FALSE(QFile::exists(TestEnvironment::home() + "/probe.log"));
}

TEST(TimingTest, CyclesMarkTheVideoLog) {
    const QString videoLog = TestEnvironment::home() + "/video.log";
    const QString probeLog = TestEnvironment::home() + "/probe.log";
    EXPECT_EQ(runTimingTest({"SCR_SYNC_CYCLES=3", "SCR_SYNC_SECONDS=2", "SCR_VIDEO_LOG=" + videoLog,
                             "SCR_SYNC_LOG=" + probeLog}),
              0);
    QFile log(videoLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const qsizetype p0 = text.indexOf("P 0\n");
    const qsizetype p1 = text.indexOf("P 1\n");
    const qsizetype p2 = text.indexOf("P 2\n");
    EXPECT_GE(p0, 0);
    EXPECT_GT(p1, p0);
    EXPECT_GT(p2, p1);
    EXPECT_TRUE(text.contains("\nV ")) << "each cycle's ticks follow its marker";

    QFile probe(probeLog);
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(probe.readAll());
    EXPECT_EQ(lines.count(QRegularExpression("^D ", QRegularExpression::MultilineOption)), 3)
        << "one delay per start";
    EXPECT_TRUE(lines.contains(QRegularExpression("^F ", QRegularExpression::MultilineOption)))
        << "the waveform reports the frames it draws";

    // The video surface reports every picture it paints, with the picture's own time: from the
    // first cycle on always one of the looped passage, 1.0 to 2.5 s (25 pictures a second).
    // How many pictures a loaded machine paints is a matter for bench/sync; here they must move.
    std::set<double> painted;
    for (const QString& line : lines.split('\n')) {
        const QStringList fields = line.split(' ');
        if (fields.size() != 3 || fields[0] != "P")
            continue;
        const double time = fields[2].toDouble();
        if (painted.empty() && time < 1.0 - 0.04 - 1e-6)
            continue; // the song's first picture, before the loop is set
        painted.insert(time);
        EXPECT_GE(time, 1.0 - 0.04 - 1e-6) << line;
        EXPECT_LT(time, 2.5) << line;
    }
    EXPECT_GE(painted.size(), 3u) << "the pictures painted move on";
}
