/*
 * Drives a shown ContentView through the ways a user reaches it (commands posted by name, drops,
 * header buttons, recent entries) and checks what its TempoModel, header, song bar and start
 * screen show afterwards. The helpers below deliver their events directly, so a refusal or the
 * start of a load is checked right after the call, with no turn of the event loop. Loading,
 * extraction and picture saving finish later, and the tests wait for those with loadAndWait or
 * qWaitFor. Several tests set busy, the status or the opened path on the model by hand, to reach a
 * state without loading a song.
 */
#include "WindowFixture.h"

#include "platform/BackgroundWork.h"
#include "platform/VideoPlayer.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/shell/SongBar.h"
#include "ui/shell/StartScreen.h"
#include "ui/shell/WindowHeader.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <functional>

using namespace WindowFixture;

namespace {

// Emits on the one notification object the whole program shares, as a menu or shortcut elsewhere
// would. Callers check the result on the next line, so they rely on the view acting within the
// emit.
void post(const QString& object) {
    Q_EMIT AppCommand::notification().posted(object);
}

// Drags the locations over the view and drops them.
void drop(ContentView& view, const QList<QUrl>& locations) {
    QMimeData data;
    data.setUrls(locations);
    const QPointF middle(view.width() / 2.0, view.height() / 2.0);
    // The enter event has to come before the drop and be accepted, as in a real drag; the view
    // marks itself as a target on the first and clears that on the second. What becomes of the
    // locations is left to the caller to check.
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.dropTargeted());
    QDropEvent dropped(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &dropped);
    EXPECT_FALSE(view.dropTargeted());
}

// Records what the window asks the file dialogs.
struct FakePanels {
    // The open panel's answer, read anew at each request; while unset, the panel answers that
    // nothing was chosen.
    std::optional<QString> songToOpen;
    int exportRequests = 0;

    // The functions returned keep a pointer to this object, so it must neither move nor go away
    // while the model may still call them.
    FilePanels panels() {
        FilePanels result;
        result.openSong = [this] { return songToOpen; };
        // Chooses no file, so nothing is exported; the count alone tells whether a command got as
        // far as the dialog.
        result.saveExport = [this](const QString&) {
            ++exportRequests;
            return std::optional<QString>();
        };
        return result;
    }
};

} // namespace

// Posts the same commands in three states, in this order: no song, a song still loading, a song
// analysed. A command must be ignored until its state allows it, so the steps cannot be swapped.
TEST(ContentView, CarriesOutEveryCommandPostedByItsName) {
    ShownView f;
    TempoModel& model = f.view->model();
    FakePanels panels;
    panels.songToOpen = clickSong();
    model.setFilePanels(panels.panels());

    post(QStringLiteral("searchYouTube"));
    EXPECT_TRUE(f.view->showYouTube());
    f.view->setShowYouTube(false);

    post(QStringLiteral("toggleLoop"));
    EXPECT_FALSE(model.loopEnabled()) << "no song: nothing to loop";
    post(QStringLiteral("exportAudio"));
    EXPECT_EQ(panels.exportRequests, 0) << "no tempo detected yet";

    post(QStringLiteral("openSong"));
    EXPECT_EQ(model.openedURL(), *panels.songToOpen);
    EXPECT_TRUE(model.busy());
    post(QStringLiteral("exportAudio"));
    EXPECT_EQ(panels.exportRequests, 0) << "still loading";
    // The analysis is published through the event loop, so the commands that need a tempo can only
    // be tried after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 120'000));

    post(QStringLiteral("toggleLoop"));
    EXPECT_TRUE(model.loopEnabled());
    post(QStringLiteral("playPause"));
    EXPECT_TRUE(model.playing()) << model.status();
    post(QStringLiteral("playPause"));
    EXPECT_FALSE(model.playing());

    // Carried out by the waveform editor; here they change nothing.
    for (const char* other : {"returnToStart", "zoomIn", "zoomOut", "zoomFit"}) {
        post(QLatin1String(other));
        EXPECT_FALSE(model.playing());
        EXPECT_TRUE(model.loopEnabled());
    }
}

// Names must match whole and exactly: these differ by case, by a missing ending or by a trailing
// space. The song is loaded first because without one playPause would do nothing anyway, and the
// checks would prove nothing.
TEST(ContentView, IgnoresNotificationsThatNameNoCommand) {
    ShownView f;
    loadAndWait(*f.view, clickSong());
    for (const char* object : {"PlayPause", "playpause", "play", "", "searchYouTube "}) {
        SCOPED_TRACE(object);
        post(QLatin1String(object));
        EXPECT_FALSE(f.view->model().playing());
        EXPECT_FALSE(f.view->showYouTube());
    }
}

// Starting needs a detected tempo and a model that is not busy, while stopping needs neither. Busy
// is set by hand here, so the song stays loaded and only the guard decides.
TEST(ContentView, PlayPauseGuards) {
    ShownView f;
    TempoModel& model = f.view->model();
    f.view->togglePlayback();
    EXPECT_FALSE(model.playing()) << "no tempo detected";

    loadAndWait(*f.view, clickSong());
    model.setBusy(true);
    f.view->togglePlayback();
    EXPECT_FALSE(model.playing()) << "busy";
    model.setBusy(false);

    f.view->togglePlayback();
    ASSERT_TRUE(model.playing()) << model.status();
    model.setBusy(true);
    f.view->togglePlayback();
    EXPECT_FALSE(model.playing()) << "playing always stops, even while busy";
}

TEST(ContentView, DroppedTextFileIsReportedAndTheSongKept) {
    ShownView f;
    const QString song = clickSong();
    loadAndWait(*f.view, song);
    drop(*f.view, {QUrl::fromLocalFile(emptyFile(QStringLiteral("notes.txt")))});
    EXPECT_EQ(f.view->model().status(), QStringLiteral("“notes.txt” isn’t a video or audio file."));
    EXPECT_EQ(f.view->model().openedURL(), song);
    EXPECT_EQ(f.view->model().fileName(), QStringLiteral("clicks.wav"));
}

TEST(ContentView, DroppedMediaFileOpensOnlyTheFirstLocalFile) {
    ShownView f;
    const QString first = clickSong(QStringLiteral("first.wav"));
    // The web address comes first and is passed over, first.wav is taken, and second.wav is
    // ignored although it is local too.
    drop(*f.view, {QUrl(QStringLiteral("https://example.test/song.mp4")), QUrl::fromLocalFile(first),
                   QUrl::fromLocalFile(clickSong(QStringLiteral("second.wav")))});
    EXPECT_EQ(f.view->model().openedURL(), first);
    EXPECT_TRUE(f.view->model().busy());
}

// However it is picked (the open panel, a drop, the recent list, the command line), what is not a
// regular file is refused before anything opens it, and the window says so at once: a FIFO
// would otherwise hold the loading for ever.
TEST(ContentView, RefusesAnythingButARegularFile) {
    ShownView f;
    TempoModel& model = f.view->model();
    FakePanels panels;
    model.setFilePanels(panels.panels());
    // Each way is a label for the failure trace and a function that hands over one path and
    // returns once the view has dealt with it.
    const std::vector<std::pair<QString, std::function<void(const QString&)>>> ways = {
        {"open panel",
         [&](const QString& path) {
             panels.songToOpen = path;
             post(QStringLiteral("openSong"));
         }},
        {"drop", [&](const QString& path) { drop(*f.view, {QUrl::fromLocalFile(path)}); }},
        {"recent list",
         [&](const QString& path) {
             f.store.upsert(path, [](RecentSession& entry) { entry.title = QStringLiteral("picked"); });
             // Relies on the entry just written standing first in the list.
             f.view->openRecent(f.store.items().first());
         }},
        {"command line", [&](const QString& path) { f.view->openLocation(QUrl::fromLocalFile(path)); }},
    };
    const QString refusal = QStringLiteral("Could not open: This is not a regular file.");
    for (const Fixtures::NotRegularFile& picked : Fixtures::notRegularFiles(testFolder() + "/picked")) {
        for (const auto& [way, open] : ways) {
            SCOPED_TRACE((picked.kind + " by " + way).toStdString());
            // Cleared each round, or the refusal left by the round before would satisfy the check
            // below.
            model.setStatus({});
            open(picked.path);
            // No turn of the event loop in between: the refusal is immediate.
            EXPECT_EQ(model.status(), refusal);
            EXPECT_FALSE(model.busy());
            EXPECT_TRUE(model.openedURL().isEmpty());
            EXPECT_EQ(f.view->findChild<QStackedWidget*>()->currentWidget(), f.view->startScreen());
            EXPECT_TRUE(std::ranges::any_of(f.view->startScreen()->findChildren<QLabel*>(),
                                            [&](const QLabel* label) { return label->text() == refusal; }))
                << "the start screen shows why";
        }
    }

    // An open song stays open and playable.
    const QString song = clickSong();
    // The refusals so far met an empty window; now there is a song to lose. Its tempo is compared
    // exactly, because a refused file must leave the earlier result untouched.
    loadAndWait(*f.view, song);
    const double tempo = model.detectedBPM();
    drop(*f.view, {QUrl::fromLocalFile(testFolder() + "/picked/pipe.mp4")});
    EXPECT_EQ(model.status(), refusal);
    EXPECT_EQ(model.openedURL(), song);
    EXPECT_EQ(model.detectedBPM(), tempo);
}

TEST(ContentView, DropWithoutALocalFileIsRefused) {
    ShownView f;
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.test/song.mp4"))});
    // Called directly rather than through the drop helper, since the return value is what tells
    // that the drop was refused.
    EXPECT_FALSE(f.view->handleDrop(data));
    EXPECT_TRUE(f.view->model().openedURL().isEmpty());
}

TEST(ContentView, OpeningASongSavesTheOneItReplaces) {
    ShownView f;
    const QString first = clickSong(QStringLiteral("first.wav"));
    loadAndWait(*f.view, first);
    f.view->model().setTargetBPM(90);
    drop(*f.view, {QUrl::fromLocalFile(clickSong(QStringLiteral("second.wav")))});
    // The second song is still loading at this point, so the single entry is the first song's,
    // written as it was replaced. The target of 90 shows that the entry holds the settings of that
    // moment.
    ASSERT_EQ(f.store.items().size(), 1);
    EXPECT_EQ(f.store.items().first().songPath, first);
    ASSERT_TRUE(f.store.items().first().song);
    EXPECT_EQ(f.store.items().first().song->targetBPM, 90);
}

TEST(ContentView, NewSongStartsWithTheWholeWaveform) {
    ShownView f;
    f.view->waveformView().set(8, 0.5);
    // Not waited for: the zoom of 8 and the scroll of 0.5 must already be reset when load returns,
    // before any analysis.
    f.view->model().load(clickSong());
    EXPECT_EQ(f.view->waveformView().zoom(), 1);
    EXPECT_EQ(f.view->waveformView().scroll(), 0);
}

TEST(ContentView, ShowsTheEditorFromTheFirstLoadAndTheStartScreenAfterAFailedOne) {
    ShownView f;
    auto* regions = f.view->findChild<QStackedWidget*>();
    ASSERT_TRUE(regions);
    EXPECT_EQ(regions->currentWidget(), f.view->startScreen());

    f.view->model().setBusy(true);
    EXPECT_NE(regions->currentWidget(), f.view->startScreen()) << "loading shows the song bar and the editor";
    // Busy ends with no song opened, which is how a failed load leaves the model.
    f.view->model().setBusy(false);
    EXPECT_EQ(regions->currentWidget(), f.view->startScreen());
}

// Qt's painting hands the parts of a large fill to its global pool and waits for them. A song being
// extracted leaves that pool free, so the window paints on even when it has one worker (one core).
TEST(ContentView, PaintsWhileASongIsExtracted) {
    // The script and the test talk through three marker files here: running tells that the
    // extraction has begun, release lets it go, ended tells that it is over. The folder's name has
    // a space, so the script quotes each path.
    const QString resources = testFolder() + QStringLiteral("/waiting ffmpeg");
    const QString running = resources + QStringLiteral("/running");
    const QString release = resources + QStringLiteral("/release");
    const QString ended = resources + QStringLiteral("/ended");
    // Notes that it runs, waits to be let go (or a minute), notes that it ends, and fails.
    Fixtures::writeExecutable(resources + QStringLiteral("/Tools/ffmpeg"),
                              "#!/bin/sh\n: > '" + QFile::encodeName(running) +
                                  "'\nfor i in $(seq 3000); do [ -e '" + QFile::encodeName(release) +
                                  "' ] && break; sleep 0.02; done\n: > '" + QFile::encodeName(ended) +
                                  "'\nexit 1\n");
    const TestEnvironment::ScopedVariable waitingFfmpeg("LORVANE_RESOURCES", resources);
    QThreadPool& paintingPool = *QThreadPool::globalInstance();
    const int workers = paintingPool.maxThreadCount();
    paintingPool.setMaxThreadCount(1);
    // Runs on a failed assertion too, and after the view declared below it is gone. The release
    // file must come before the wait, or the script would hold the background work until its own
    // limit of 3000 × 0.02 s, one minute.
    const auto restore = qScopeGuard([&] {
        QFile(release).open(QIODevice::WriteOnly);
        backgroundWork().waitForDone(120'000);
        paintingPool.setMaxThreadCount(workers);
    });

    ShownView f;
    // Not a sound file a library reads, so the load extracts it with the waiting ffmpeg.
    f.view->model().load(emptyFile(QStringLiteral("waiting.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(running); }, 60'000))
        << "the extraction did not start";

    const QImage shown = f.view->grab().toImage();
    // A large translucent fill, as the waveform's passages are drawn, is split into parts for sure.
    QImage picture(1200, 900, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 51));
        painter.drawRoundedRect(QRectF(20, 20, 1000, 800), 19, 19);
    }
    // Had either painting needed the worker held by the extraction, it would have returned only
    // after the script wrote this file.
    EXPECT_FALSE(QFileInfo::exists(ended)) << "painting waited for the extraction to end";
    EXPECT_FALSE(shown.isNull());
    // White at alpha 51 over black gives 255 × 51 / 255 = 51 in each channel, so the fill was
    // really drawn.
    EXPECT_EQ(picture.pixelColor(500, 400), QColor(51, 51, 51));
}

TEST(ContentView, HeaderOpenButtonWaitsWhileBusyTheYouTubeButtonNever) {
    ShownView f;
    // No load is running; the header follows the model's busy state alone, and at once.
    f.view->model().setBusy(true);
    EXPECT_FALSE(f.view->header()->openButton()->isEnabled());
    EXPECT_TRUE(f.view->header()->youTubeButton()->isEnabled());
    f.view->model().setBusy(false);
    EXPECT_TRUE(f.view->header()->openButton()->isEnabled());

    QTest::mouseClick(f.view->header()->youTubeButton(), Qt::LeftButton);
    EXPECT_TRUE(f.view->showYouTube());
    EXPECT_EQ(f.view->header()->openButton()->toolTip(),
              QStringLiteral("Open a video (MP4, MOV) or an audio file  (Ctrl+O)"));
    EXPECT_EQ(f.view->header()->youTubeButton()->toolTip(),
              QStringLiteral("Search YouTube and download a video  (Ctrl+Shift+Y)"));
}

TEST(ContentView, SongBarNamesTheKindOfSong) {
    ShownView f;
    EXPECT_FALSE(f.view->songBar()) << "made when the first song starts opening";
    f.view->model().setBusy(true);
    // Fetched only now, because the bar does not exist until the model is first busy.
    SongBar* bar = f.view->songBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->kind()->symbol(), QStringLiteral("film")) << "no file yet";
    // Only the path is set and no such file is needed: the symbol follows the name's ending.
    f.view->model().setOpenedURL(QStringLiteral("/music/song.m4a"));
    EXPECT_EQ(bar->kind()->symbol(), QStringLiteral("music.note"));
    f.view->model().setOpenedURL(QStringLiteral("/music/song.mov"));
    EXPECT_EQ(bar->kind()->symbol(), QStringLiteral("film"));
    f.view->model().setStatus(QStringLiteral("Analyzing tempo…"));
    EXPECT_EQ(bar->status()->fullText(), QStringLiteral("Analyzing tempo…"));
}

TEST(ContentView, SavePictureKeepsThePictureOnScreenAtTheVideosOwnSize) {
    ShownView f;
    TempoModel& model = f.view->model();
    QStringList proposed;
    QString chosen;
    // Keeps references to both variables, so each round below can change the answer without
    // setting a new chooser.
    f.view->setPictureChooser([&](const QString& proposedPath) -> std::optional<QString> {
        proposed.append(proposedPath);
        return chosen;
    });
    loadAndWait(*f.view, clickSong());
    post(QStringLiteral("savePicture"));
    EXPECT_TRUE(proposed.isEmpty()) << "a song without a picture has nothing to save";

    // A numbered video whose pixels are twice as wide as they are high: shown at 256 × 96.
    const QString video = testFolder() + QStringLiteral("/lesson.mp4");
    Fixtures::numberedVideo(video, 4, 25,
                            {"-f", "lavfi", "-i", "sine=frequency=330:duration=4", "-c:v", "libx264", "-c:a",
                             "aac", "-vf", "setsar=2", "-shortest"});
    loadAndWait(*f.view, video);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.video().hasVideo(); }, 30'000));
    // Seeking takes a fraction of the duration, so 2 s is divided by it. At 25 pictures a second
    // that is picture 2 × 25 = 50.
    model.seek(2.0 / model.duration());
    VideoPlayer* player = model.video().player();
    // The sought picture arrives later; saving before it is on screen would keep another one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Fixtures::pictureNumber(player->currentFrame()) == 50; }, 30'000));

    for (const char* name : {"chord shape.png", "chord shape.jpg"}) {
        SCOPED_TRACE(name);
        chosen = testFolder() + QLatin1Char('/') + QLatin1String(name);
        post(QStringLiteral("savePicture"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model.status().startsWith(QStringLiteral("Picture saved")); }, 30'000))
            << model.status();
        EXPECT_EQ(model.status(), QStringLiteral("Picture saved: ") + QLatin1String(name));
        // The proposal ends in .png in both rounds, while the format written follows the ending of
        // the name chosen.
        EXPECT_EQ(proposed.last(), testFolder() + QStringLiteral("/lesson 0:02.00.png"))
            << "the video's folder, its name and the time";
        QImageReader reader(chosen);
        EXPECT_EQ(reader.format(), QString::fromLatin1(name).endsWith(".jpg") ? "jpeg" : "png");
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(256, 96));
        // The frame borrows the image's pixels and its deleter does nothing, so the image must
        // outlive it. The row length is passed along because it need not equal the width times the
        // pixel size.
        const VideoFrame frame{std::shared_ptr<const std::uint8_t>(image.constBits(), [](auto*) {}),
                               image.width(), image.height(), static_cast<int>(image.bytesPerLine()), 0};
        EXPECT_EQ(Fixtures::pictureNumber(frame), 50);
        // Otherwise the next round's wait would end at once on this round's message.
        model.setStatus(QString());
    }
}
