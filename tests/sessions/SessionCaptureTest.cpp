/*
 * Drives a SessionCapture placed between a TempoModel and a RecentSessions store kept in a JSON
 * file under the test home. The tests bring the model into some state through its setters, call
 * captureSession or openRecent, then compare the store's list with the model. The /music paths are
 * mere names; the reopening tests load a generated click track, and there the stored settings can
 * be checked only once the model is no longer busy.
 */
#include "sessions/SessionCapture.h"

#include "engine/TempoModel.h"
#include "sessions/RecentSessions.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <utility>

namespace {

// A folder of its own for the running test.
QString testFolder() {
    // The running test's name keeps the lists of different tests apart, but Fixtures made in turn
    // within one test share the same recent.json. current_test_info() is null outside a test, so
    // call this only while one runs.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = TestEnvironment::home() + QStringLiteral("/capture/%1").arg(test->name());
    QDir().mkpath(folder);
    return folder;
}

// Soft clicks twice a second at a low rate: a quick song to analyse, at 120 BPM.
QString clickSong(const QString& name) {
    const QString path = testFolder() + QLatin1Char('/') + name;
    // 160,000 frames at 8,000 a second last 20 seconds. A click starts every 4,000 frames, which
    // is 0.5 s or 120 BPM, and lasts 40 frames, which is 5 ms.
    Fixtures::writeWav(path, {8000, 1}, 20 * 8000,
                       [](int, qint64 frame) { return frame % 4000 < 40 ? 0.8f : 0.0f; });
    return path;
}

// The model as it stands once a song has been loaded and analysed.
void showLoadedSong(TempoModel& model, const QString& path) {
    // Only sets properties and reads no file, so the path need not exist. A path, a positive
    // length and an idle model together make the song ready to capture.
    model.setOpenedURL(path);
    model.setFileName(QFileInfo(path).fileName());
    model.setDuration(200);
    model.setBusy(false);
}

void waitUntilLoaded(TempoModel& model) {
    // qWaitFor keeps the event loop running while it polls, for up to two minutes. A failed ASSERT
    // leaves only this helper, so the calling test still runs on to its own checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 120'000)) << "loading did not finish";
}

struct Fixture {
    RecentSessions store{testFolder() + QStringLiteral("/recent.json")};
    TempoModel model;
    // Declared last because it is built from the other two: members are constructed in this order
    // and destroyed in reverse.
    SessionCapture capture{model, store};
};

} // namespace

TEST(SessionCapture, StoresNothingWithoutAFinishedSong) {
    // Each case spoils a single condition and leaves the others fit for a capture. NaN has its own
    // case because it compares false with every number, so a test such as "duration <= 0" would
    // let it through.
    const struct {
        const char* name;
        QString openedURL;
        bool busy;
        double duration;
    } cases[] = {
        {"no song", QString(), false, 200},
        {"busy", QStringLiteral("/music/song.mp4"), true, 200},
        {"no length yet", QStringLiteral("/music/song.mp4"), false, 0},
        {"a length that is not a number", QStringLiteral("/music/song.mp4"), false, std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.model.setOpenedURL(c.openedURL);
        f.model.setBusy(c.busy);
        f.model.setDuration(c.duration);
        f.capture.captureSession();
        EXPECT_TRUE(f.store.items().isEmpty());
        // A missing file shows that not even an empty list was saved.
        EXPECT_FALSE(QFile::exists(f.store.filePath()));
    }
}

TEST(SessionCapture, StoresTitleSettingsAndVolume) {
    Fixture f;
    showLoadedSong(f.model, QStringLiteral("/music/My Song.mp4"));
    f.model.setTargetBPM(90);
    f.model.setSemitones(-2);
    f.model.setVolume(0.5);
    SoundSettings sound;
    sound.lowerCentre = 0.75;
    f.model.setSound(sound);
    f.capture.captureSession();

    ASSERT_EQ(f.store.items().size(), 1);
    // A copy, since the list changes below and the entry's id is compared again afterwards.
    const RecentSession entry = f.store.items().first();
    EXPECT_EQ(entry.title, QStringLiteral("My Song.mp4"));
    EXPECT_EQ(entry.songPath, QStringLiteral("/music/My Song.mp4"));
    EXPECT_EQ(entry.song, f.model.captureState());
    EXPECT_EQ(entry.song->targetBPM, 90);
    EXPECT_EQ(entry.song->sound, sound);
    EXPECT_EQ(entry.songVolume, 0.5);
    EXPECT_EQ(RecentSessions(f.store.filePath()).items().size(), 1) << "the capture is written";

    // A later capture of the same song refreshes its entry and keeps the stored path text.
    f.store.upsert(QStringLiteral("/music/Other.mp4"), [](RecentSession&) {});
    f.model.setOpenedURL(QStringLiteral("/music/./My Song.mp4"));
    f.model.setTargetBPM(100);
    f.capture.captureSession();
    // Two entries rather than three show that the path with "/./" was matched to the stored one.
    ASSERT_EQ(f.store.items().size(), 2);
    EXPECT_EQ(f.store.items().first().id, entry.id);
    EXPECT_EQ(f.store.items().first().songPath, QStringLiteral("/music/My Song.mp4"));
    EXPECT_EQ(f.store.items().first().song->targetBPM, 100);
}

TEST(SessionCapture, AMovedSongIsReportedAndItsEntryKept) {
    Fixture f;
    // This file is never created, so the entry points at nothing on disk.
    f.store.upsert(testFolder() + QStringLiteral("/Gone.mp4"),
                   [](RecentSession& e) { e.title = "Gone.mp4"; });
    const RecentSession gone = f.store.items().first();
    showLoadedSong(f.model, QStringLiteral("/music/current.mp4"));

    f.capture.openRecent(gone);

    EXPECT_EQ(f.model.status(), QStringLiteral("“Gone.mp4” was moved or deleted, so it can’t be reopened."));
    EXPECT_EQ(f.model.openedURL(), QStringLiteral("/music/current.mp4"));
    // The current song was ready to capture, so a single entry proves that the missing file was
    // noticed before anything was saved.
    ASSERT_EQ(f.store.items().size(), 1) << "nothing is captured or removed";
    EXPECT_EQ(f.store.items().first(), gone);
}

TEST(SessionCapture, ReopeningLoadsTheSongWithItsSettings) {
    Fixture f;
    const QString song = clickSong(QStringLiteral("practised.wav"));
    PracticeState saved;
    saved.sourceBPM = 120;
    saved.targetBPM = 90;
    saved.semitones = 2;
    saved.sound.focus = SoundSettings::Focus::bass;
    saved.sound.channels = SoundSettings::Channels::left;
    f.store.upsert(song, [&](RecentSession& e) {
        e.title = "practised.wav";
        e.song = saved;
        e.songVolume = 0.5;
    });
    showLoadedSong(f.model, QStringLiteral("/music/left behind.mp4"));
    SoundSettings leftBehind;
    leftBehind.lowerCentre = 1;
    f.model.setSound(leftBehind);
    // Taken before reopening, so that a refreshed lastUsed can't be earlier.
    const QDateTime start = QDateTime::currentDateTimeUtc();

    // Straight from the list: capturing the song left behind replaces the list the entry is in.
    f.capture.openRecent(f.store.items().first());

    EXPECT_EQ(f.model.openedURL(), song);
    EXPECT_EQ(f.model.fileName(), QStringLiteral("practised.wav"));
    EXPECT_TRUE(f.model.busy());
    EXPECT_EQ(f.model.volume(), 0.5) << "the volume is set at once";
    ASSERT_EQ(f.store.items().size(), 2);
    const RecentSession& top = f.store.items().first();
    EXPECT_EQ(top.songPath, song);
    EXPECT_GE(top.lastUsed, start);
    EXPECT_EQ(top.song, saved) << "the stored settings stay until the next capture";
    EXPECT_EQ(f.store.items()[1].songPath, QStringLiteral("/music/left behind.mp4"))
        << "the song left is saved first";

    waitUntilLoaded(f.model);
    EXPECT_EQ(f.model.targetBPM(), 90) << f.model.status().toStdString();
    EXPECT_EQ(f.model.semitones(), 2);
    EXPECT_EQ(f.model.sound(), saved.sound) << "the song's own filters, not those of the song left";
    // The song left keeps its own filters in its entry, so they were captured before the reopened
    // song's settings replaced them in the model.
    EXPECT_EQ(f.store.items()[1].song->sound, leftBehind);
    EXPECT_EQ(f.model.status(), QStringLiteral("Reopened with your settings: 90 BPM, +2 semitones."));
}

TEST(SessionCapture, AReopenedVolumeIsLimitedToTheFader) {
    const QString song = clickSong(QStringLiteral("loud.wav"));
    // Pairs of stored and expected volume: 1.7 comes down to 1, -0.2 goes up to 0, and 0.25 is
    // within range and stays. Naming std::pair once gives the bare braces after it their type.
    for (const auto& [stored, applied] : {std::pair{1.7, 1.0}, {-0.2, 0.0}, {0.25, 0.25}}) {
        Fixture f;
        RecentSession entry;
        entry.title = QStringLiteral("loud.wav");
        entry.songPath = song;
        entry.songVolume = stored;
        // The entry is handed over directly and was never put in the store.
        f.capture.openRecent(entry);
        EXPECT_EQ(f.model.volume(), applied) << stored;
        // Lets loading end before the Fixture is destroyed with this round.
        waitUntilLoaded(f.model);
    }
}
