/*
 * Plays a click track into a recording output and compares the click times in the probe's log with
 * the times the recording says they were heard. The other tests pass known values to the probe and
 * check the text of the line it writes. All of them share one log file and one process-wide
 * switch: the first test sets the environment variable, and the later ones only assert that the
 * probe is on.
 */
#include "engine/TempoModel.h"
#include "media/SyncProbe.h"
#include "platform/NullAudioOutput.h"
#include "support/ClickTiming.h"
#include "support/Fixtures.h"
#include "support/RecordedPlayback.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cmath>

// This executable turns the probe on before anything asks whether it is on.
TEST(SyncProbe, AClickPlusTheDelayIsWhenItIsHeard) {
    const QString log = TestEnvironment::home() + "/probe.log";
    qputenv("SCR_SYNC_LOG", QFile::encodeName(log));
    ASSERT_TRUE(SyncProbe::enabled());

    const QString song = TestEnvironment::home() + "/clicks.wav";
    const auto period = static_cast<qint64>(ClickTiming::clickPeriod * 44100);
    // A click is 32 loud frames at the start of a period; the first period stays silent, so no
    // click falls on the very start of playback.
    Fixtures::writeWav(song, {44100, 2}, 44100 * 6, [period](int, qint64 frame) {
        return frame >= period && frame % period < 32 ? 0.9f : 0.0f;
    });
    TempoModel model;
    NullAudioOutput* output = nullptr;
    RecordedPlayback::recordInto(model, output, 10);
    model.setSourceURL(song);
    model.setDuration(6);
    model.play();
    ASSERT_TRUE(model.playing());
    // Events have to keep running while the song plays; 2.5 seconds ends the wait well before the
    // 6 second song does.
    const QDeadlineTimer deadline(2500);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto recording = output->recording();
    model.stop();
    SyncProbe::write();

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_TRUE(lines.first().startsWith("D ")) << "the delay is logged at the start of playback";
    // The line splits into four fields: the letter D, the delay in seconds, the word rate and its
    // value.
    const QList<QByteArray> delay = lines.first().split(' ');
    ASSERT_EQ(delay.size(), 4);
    EXPECT_EQ(delay[2], "rate");
    const double outputDelay = delay[1].toDouble();
    EXPECT_NEAR(outputDelay, NullAudioOutput::defaultLatency, 1e-9);

    std::vector<double> clicksAt;
    for (const QByteArray& line : lines) {
        // A logged click time leaves out the output delay, so adding it gives the moment the click
        // should be heard.
        if (line.startsWith("C "))
            clicksAt.push_back(line.mid(2).toDouble() + outputDelay);
    }
    const auto heard = ClickTiming::clickOnsets(recording);
    ASSERT_GE(clicksAt.size(), 6u);
    // The recording may hold one click fewer than the log, but the count at the end still demands
    // at least six heard.
    ASSERT_GE(heard.size(), clicksAt.size() - 1);
    int compared = 0;
    for (const qint64 frame : heard) {
        const double heardAt = HostClock::seconds(recording.heardAt(frame));
        // The search result can be dereferenced because the log was asserted to hold at least six
        // clicks.
        const auto nearest = std::min_element(clicksAt.begin(), clicksAt.end(), [heardAt](double a, double b) {
            return std::abs(a - heardAt) < std::abs(b - heardAt);
        });
        EXPECT_NEAR(*nearest, heardAt, 0.001);
        ++compared;
    }
    EXPECT_GE(compared, 6);
}

TEST(SyncProbe, FrameLinesCarryTheirPresentationInstant) {
    ASSERT_TRUE(SyncProbe::enabled());
    const double drawn = SyncProbe::now();
    SyncProbe::frame(drawn, drawn + 1.0 / 60, 12.5);
    SyncProbe::write();
    QFile file(TestEnvironment::home() + "/probe.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The newest line is the last one, with no newline after it; a trailing newline would make the
    // last piece empty.
    const QList<QByteArray> fields = file.readAll().split('\n').last().split(' ');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], "F");
    EXPECT_NEAR(fields[2].toDouble() - fields[1].toDouble(), 1.0 / 60, 0.002);
    EXPECT_EQ(fields[3], "12.500000");
}

TEST(SyncProbe, PictureLinesCarryThePaintedPicturesTime) {
    ASSERT_TRUE(SyncProbe::enabled());
    SyncProbe::picture(1234.5, 12.04);
    SyncProbe::write();
    QFile file(TestEnvironment::home() + "/probe.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both times are compared as text, so they must be written with exactly six decimals.
    EXPECT_EQ(file.readAll().split('\n').last(), "P 1234.500000 12.040000");
}
