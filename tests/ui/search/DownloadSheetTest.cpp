#include "FakeVideoSite.h"
#include "ui/shell/WindowFixture.h"

#include "downloads/DownloadsAccess.h"
#include "downloads/TestDoubles.h"
#include "downloads/YTDLPUpdates.h"
#include "support/TestEnvironment.h"
#include "ui/widgets/ElidedLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace WindowFixture;

namespace {

// An upper limit only: a wait ends as soon as its condition holds, so a passing test does not
// spend the full minute.
constexpr int generousMilliseconds = 60'000;
const QString folderKey = QStringLiteral("LorvaneDownloadFolderPath");
const QString videoLink = QStringLiteral("https://www.example.test/watch?v=dQw4w9WgXcQ");

// Opens the store by organisation and program name at each call, so a test reads the values that
// the window wrote under the same names.
QSettings settings() {
    return QSettings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
}

// A resource folder whose tools are stand-ins: the yt-dlp of the downloads tests, and an update
// script that reports once the test creates its release file.
QString fakeResources() {
    const QString tools = TestEnvironment::home() + QStringLiteral("/resources/Tools");
    // Built once and then reused by later tests, as QFile::link fails when the link name already
    // exists.
    if (!QDir(tools).exists()) {
        QDir().mkpath(tools);
        EXPECT_TRUE(QFile::link(TestDoubles::fakeYtdlp(), tools + QStringLiteral("/yt-dlp")));
        EXPECT_TRUE(QFile::link(QStringLiteral("/usr/bin/ffmpeg"), tools + QStringLiteral("/ffmpeg")));
        TestDoubles::writeFile(tools + QStringLiteral("/update-ytdlp.sh"),
                               "while [ ! -e \"$LORVANE_TEST_UPDATE_RELEASE\" ]; do sleep 0.05; done\n"
                               "echo 'yt-dlp is up to date.'\n",
                               true);
    }
    // Gives the folder above Tools, so .../resources/Tools becomes .../resources.
    return QFileInfo(tools).path();
}

// The sheet's web view, known by its class name.
QWidget* webView(QDialog* sheet) {
    // Goes through all descendants and compares the exact class name, which needs no web engine
    // header. The result is null when the sheet has no such view.
    for (QWidget* child : sheet->findChildren<QWidget*>())
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("QWebEngineView"))
            return child;
    return nullptr;
}

// Finds a control by its type and object name. A null sheet or an absent control records a failure
// and gives null; the check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
template <typename Widget> Widget* part(QDialog* sheet, const char* name) {
    Widget* widget = sheet ? sheet->findChild<Widget*>(QLatin1String(name)) : nullptr;
    EXPECT_TRUE(widget) << "the sheet has no " << name;
    return widget;
}

class DownloadSheetTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("LORVANE_RESOURCES", fakeResources().toUtf8());
        // Without a stored folder and quality each test starts like a first run; a test that needs
        // a folder stores it itself.
        settings().remove(folderKey);
        settings().remove(QStringLiteral("videoQuality"));
        QDir().mkpath(m_downloads);
    }
    void TearDown() override {
        // A chooser set by a test captures that test's local variables by reference, so it must
        // not outlive the test.
        DownloadsAccess::setFolderChooser({});
        for (const char* name : {"FAKE_YTDLP_SCENARIO", "FAKE_YTDLP_ERRORS", "FAKE_YTDLP_CHILD_PID",
                                 "LORVANE_TEST_UPDATE_RELEASE"})
            qunsetenv(name);
    }

    // Opens the sheet over the window the way the menu command does.
    QDialog* openSheet(ContentView& view) {
        view.setShowYouTube(true);
        // The sheet may appear some time after the flag is set, so this waits for it. If it never
        // comes, the window's status text is printed as the reason.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.downloadSheet().sheet(); }, generousMilliseconds))
            << view.model().status();
        QDialog* sheet = view.downloadSheet().sheet();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }
    void rememberDownloadFolder() { settings().setValue(folderKey, m_downloads); }
    static void typeLink(QDialog* sheet, const QString& link) {
        QTest::keyClicks(part<QLineEdit>(sheet, "link"), link);
    }
    // Closed means both that the show flag is back to false and that the dialog object is gone.
    // The QPointer turns null when the dialog is deleted, which a plain pointer would not show.
    static bool waitForClosedSheet(ContentView& view, QPointer<QDialog> sheet) {
        return QTest::qWaitFor([&] { return !view.showYouTube() && !sheet; }, generousMilliseconds);
    }

    const QString m_downloads = testFolder() + QStringLiteral("/Downloads");
};

} // namespace

TEST_F(DownloadSheetTest, OpensOverTheWindowAndDoneOrEscapeClosesIt) {
    ShownView f;
    // Both passes use the same window: the first types a link and closes with Done, the second
    // must find that link again and closes with Escape.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Done");
        QPointer<QDialog> sheet = openSheet(*f.view);
        ASSERT_TRUE(sheet);
        EXPECT_NE(sheet->windowModality(), Qt::NonModal);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Search YouTube"));
        EXPECT_GE(sheet->width(), 620);
        EXPECT_GE(sheet->height(), 600);
        // The window keeps the link typed before for the next opening.
        EXPECT_EQ(part<QLineEdit>(sheet, "link")->text(), escape ? videoLink : QString());
        if (!escape)
            typeLink(sheet, videoLink);

        // The key goes to the control that has the focus, as from a real keyboard, and to the
        // dialog itself when none has.
        if (escape)
            QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet.data(), Qt::Key_Escape);
        else
            part<QPushButton>(sheet, "done")->click();
        EXPECT_TRUE(waitForClosedSheet(*f.view, sheet));
    }
}

// The web engine cannot start its sandbox for the root user and the program never turns it off: as
// root, the search opens only when the user has turned the sandbox off.
TEST_F(DownloadSheetTest, AsRootOpensOnlyWithTheSandboxTurnedOffByTheUser) {
    // Remembers whether the variable was set as well as its value, since unset and empty are
    // different states. The guard also runs when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([set = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                                      value = qgetenv("QTWEBENGINE_DISABLE_SANDBOX")] {
        if (set)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", value);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    });
    for (const bool sandboxOff : {false, true}) {
        SCOPED_TRACE(sandboxOff ? "QTWEBENGINE_DISABLE_SANDBOX=1" : "QTWEBENGINE_DISABLE_SANDBOX unset");
        if (sandboxOff)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        ShownView f;
        f.view->setShowYouTube(true);
        // Only root without the variable is refused; an ordinary user goes on to the page load in
        // both passes.
        if (geteuid() == 0 && !sandboxOff) {
            // On refusal the window takes the show flag back by itself, creates no sheet and gives
            // the reason in its status.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !f.view->showYouTube(); }, generousMilliseconds));
            EXPECT_EQ(f.view->downloadSheet().sheet(), nullptr);
            EXPECT_EQ(f.view->model().status(),
                      QStringLiteral("The video search cannot run as the root user."));
            continue;
        }
        QDialog* sheet = openSheet(*f.view);
        QWidget* web = sheet ? webView(sheet) : nullptr;
        ASSERT_TRUE(web);
        QSignalSpy loads(web, SIGNAL(loadFinished(bool)));
        ASSERT_TRUE(loads.wait(generousMilliseconds));
        // The signal's argument tells whether the load succeeded, so this proves that the engine
        // really runs and not just that the sheet opened.
        EXPECT_TRUE(loads.last().at(0).toBool());
    }
}

TEST_F(DownloadSheetTest, DownloadNeedsALinkAndASpaceIsOne) {
    // With a folder stored, the question of where to save does not come into this test.
    rememberDownloadFolder();
    ShownView f;
    QDialog* sheet = openSheet(*f.view);
    auto* download = part<QPushButton>(sheet, "download");
    EXPECT_FALSE(download->isEnabled());
    // The button looks only for a non-empty field. Whether the text is a video link is decided
    // after the click, so a single space turns the button on and then gets the message below.
    typeLink(sheet, QStringLiteral(" "));
    EXPECT_TRUE(download->isEnabled());

    download->click();
    EXPECT_EQ(part<QLabel>(sheet, "downloadMessage")->text(),
              QStringLiteral("Paste a valid YouTube video URL first."));
    // Starting a download asks the page to pause.
    EXPECT_EQ(f.view->downloadSheet().state().youtubePauseRequestID(), 1);
}

TEST_F(DownloadSheetTest, WithoutAUsableFolderNothingIsDownloaded) {
    // The two ways to end up without a folder: no answer at all, and a path that does not exist. A
    // path that does not exist also fails for root, whom permission bits would not stop.
    const struct {
        const char* name;
        std::optional<QString> choice;
    } choices[] = {
        {"cancelled", std::nullopt},
        {"not writable", testFolder() + QStringLiteral("/missing")},
    };
    for (const auto& test : choices) {
        SCOPED_TRACE(test.name);
        ShownView f;
        int asked = 0;
        // Takes the place of the folder dialog, and counts how often the user would be asked.
        DownloadsAccess::setFolderChooser([&](const QString&) {
            ++asked;
            return test.choice;
        });
        QDialog* sheet = openSheet(*f.view);
        EXPECT_EQ(part<ElidedLabel>(sheet, "saveFolder")->fullText(),
                  QStringLiteral("You'll choose where to save the first time."));
        typeLink(sheet, videoLink);
        part<QPushButton>(sheet, "download")->click();

        // One click asks once; a useless answer does not bring the question up again.
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(f.view->downloader().working());
        EXPECT_EQ(part<QLabel>(sheet, "downloadMessage")->text(),
                  QStringLiteral(
                      "No folder chosen (or it can't be written to). Click Download Video to choose one."));
        // A refused folder must not be stored, or the next download would take it without asking.
        EXPECT_FALSE(settings().contains(folderKey));
    }
}

TEST_F(DownloadSheetTest, WhileDownloadingChangeIsOffAndStopEndsTheDownload) {
    rememberDownloadFolder();
    // The tool inherits the environment when it starts, so both variables must be set before the
    // click on Download.
    qputenv("FAKE_YTDLP_SCENARIO", "hang");
    qputenv("FAKE_YTDLP_CHILD_PID", (testFolder() + QStringLiteral("/child.pid")).toUtf8());
    ShownView f;
    QDialog* sheet = openSheet(*f.view);
    // The home folder is shortened to a tilde: the text is the tilde followed by the path with the
    // home folder's length cut off its front.
    EXPECT_EQ(part<ElidedLabel>(sheet, "saveFolder")->fullText(),
              QStringLiteral("Saves to: ~") + m_downloads.mid(QDir::homePath().size()));
    typeLink(sheet, videoLink);
    part<QPushButton>(sheet, "download")->click();
    // Read straight after the click without waiting, so the download must count as working before
    // the click returns.
    ASSERT_TRUE(f.view->downloader().working());

    auto* stop = part<QPushButton>(sheet, "stop");
    EXPECT_TRUE(stop->isVisible());
    EXPECT_FALSE(part<QPushButton>(sheet, "download")->isVisible());
    EXPECT_FALSE(part<QPushButton>(sheet, "changeFolder")->isEnabled());
    EXPECT_TRUE(sheet->findChild<QProgressBar*>()->isVisible());
    // Waits until the tool has reported some progress, so that Stop ends a process that is really
    // running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->downloader().progress() > 0; }, generousMilliseconds));

    stop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.view->downloader().working(); }, generousMilliseconds));
    EXPECT_EQ(part<QLabel>(sheet, "downloadMessage")->text(), QStringLiteral("Download stopped."));
    EXPECT_TRUE(part<QPushButton>(sheet, "changeFolder")->isEnabled());
    EXPECT_FALSE(sheet->findChild<QProgressBar*>()->isVisible());
}

TEST_F(DownloadSheetTest, AFinishedDownloadOpensTheVideoEvenAfterDone) {
    rememberDownloadFolder();
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed with Done" : "sheet open");
        // Removes the file left by the first pass, so the second has to produce its own.
        QFile::remove(m_downloads + QStringLiteral("/Song Lesson.mp4"));
        ShownView f;
        QPointer<QDialog> sheet = openSheet(*f.view);
        typeLink(sheet, videoLink);
        part<QPushButton>(sheet, "download")->click();
        ASSERT_TRUE(f.view->downloader().working());
        if (closedFirst) {
            // The downloader belongs to the view and not to the sheet, so the download goes on
            // after the dialog is deleted.
            part<QPushButton>(sheet, "done")->click();
            EXPECT_TRUE(waitForClosedSheet(*f.view, sheet));
        }

        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return f.view->model().openedURL() == m_downloads + QStringLiteral("/Song Lesson.mp4"); },
            generousMilliseconds))
            << f.view->downloader().message();
        // In the first pass the finished download closes the sheet by itself. In the second it is
        // already closed, and this checks that opening the video has not brought it back.
        EXPECT_TRUE(waitForClosedSheet(*f.view, sheet));
    }
}

// What the sheet shows may come from yt-dlp, the update script or a folder's name: it is shown as
// it stands, never read as markup.
TEST_F(DownloadSheetTest, ShowsEveryTextAsItStands) {
    // The slash in the closing tag splits this name into two nested folders, hence mkpath. The
    // whole path still holds markup and an ampersand.
    const QString folder = testFolder() + QStringLiteral("/<b>Lessons</b> & <img src=\"x\">");
    ASSERT_TRUE(QDir().mkpath(folder));
    settings().setValue(folderKey, folder);
    const QString error = QStringLiteral("ERROR: <b>Sign in</b> to confirm your <a href=\"x\">age</a>");
    qputenv("FAKE_YTDLP_SCENARIO", "fail");
    qputenv("FAKE_YTDLP_ERRORS", error.toUtf8());
    ShownView f;
    QDialog* sheet = openSheet(*f.view);
    typeLink(sheet, videoLink);
    part<QPushButton>(sheet, "download")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.view->downloader().working(); }, generousMilliseconds));

    // The tool's error line must follow the prefix unchanged, tags included.
    EXPECT_EQ(part<QLabel>(sheet, "downloadMessage")->text(), QStringLiteral("Download failed: ") + error);
    EXPECT_EQ(part<ElidedLabel>(sheet, "saveFolder")->fullText(),
              QStringLiteral("Saves to: ~") + folder.mid(QDir::homePath().size()));
    // A label's default format guesses whether its text is markup, so each label that shows text
    // must be set to plain text. Empty labels are passed over.
    for (const QLabel* label : sheet->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
}

TEST_F(DownloadSheetTest, UpdateCheckTurnsItsButtonOffUntilItEnds) {
    const QString release = testFolder() + QStringLiteral("/release");
    // The file does not exist yet, so the script keeps looping and the check cannot end before the
    // busy state below has been read.
    qputenv("LORVANE_TEST_UPDATE_RELEASE", release.toUtf8());
    ShownView f;
    QDialog* sheet = openSheet(*f.view);
    auto* check = part<QPushButton>(sheet, "checkUpdate");
    check->click();
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(part<QLabel>(sheet, "updateStatus")->text(), QStringLiteral("Checking for a yt-dlp update…"));

    // Creating the file lets the script leave its loop, print its line and end.
    TestDoubles::writeFile(release, "");
    // The update state is shared by the whole process rather than owned by this sheet, so it is
    // asked for directly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !YTDLPUpdates::shared().checking(); }, generousMilliseconds));
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(part<QLabel>(sheet, "updateStatus")->text(), QStringLiteral("yt-dlp is up to date."));
}

TEST_F(DownloadSheetTest, TheQualityIsKeptForTheNextRun) {
    {
        ShownView f;
        auto* quality = part<QComboBox>(openSheet(*f.view), "quality");
        // The default, since the set-up removed any stored quality.
        EXPECT_EQ(quality->currentText(), QStringLiteral("1080p"));
        QStringList offered;
        for (int i = 0; i < quality->count(); ++i)
            offered << quality->itemText(i);
        EXPECT_EQ(offered,
                  (QStringList{QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("480p")}));
        // Two steps down the list: from 1080p to 720p, then to 480p.
        QTest::keyClick(quality, Qt::Key_Down);
        QTest::keyClick(quality, Qt::Key_Down);
        EXPECT_EQ(f.view->downloadSheet().state().videoQuality(), 480);
    }
    // The first window is gone with its block, so this one can know the choice only from the
    // settings.
    ShownView restarted;
    EXPECT_EQ(part<QComboBox>(openSheet(*restarted.view), "quality")->currentText(), QStringLiteral("480p"));
    EXPECT_EQ(settings().value(QStringLiteral("videoQuality")).toInt(), 480);
}

TEST_F(DownloadSheetTest, OpenDownloadedVideoOpensTheChosenFile) {
    const QString video = emptyFile(QStringLiteral("Earlier Lesson.mp4"));
    ShownView f;
    QPointer<QDialog> sheet = openSheet(*f.view);
    // Answers the file dialog once it shows; any other dialog (a refusal) fails the test.
    QTimer answer;
    int answers = 0;
    // The click below returns only after the file dialog has closed, so the answer has to come
    // from a timer that fires while the dialog is open.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Only the first file dialog is answered. If one is still there at a later tick, it falls
        // to the branch below and fails the test instead of being answered for ever.
        if (dialog && answers++ == 0) {
            EXPECT_TRUE(f.view->downloadSheet().state().importingVideo());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(video);
            // Queued, so the dialog closes after this handler has returned and not in the middle
            // of it.
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        } else if (modal && modal != sheet) {
            // The sheet is modal too and is the active one before the file dialog shows, so it is
            // left out of this check.
            ADD_FAILURE() << "unexpected dialog " << modal->windowTitle().toStdString();
            modal->close();
        }
    });
    // Must run before the click, which blocks until the dialog is answered.
    answer.start(50);
    part<QPushButton>(sheet, "openDownloaded")->click();

    EXPECT_EQ(f.view->model().openedURL(), video);
    EXPECT_FALSE(f.view->downloadSheet().state().importingVideo());
    EXPECT_TRUE(waitForClosedSheet(*f.view, sheet));
}

TEST_F(DownloadSheetTest, SearchesOnSubmitAndFillsTheLinkFromThePage) {
    ShownView f;
    QDialog* sheet = openSheet(*f.view);
    QWidget* web = webView(sheet);
    ASSERT_TRUE(web);
    // The web engine is the plugin's alone: the test reaches the view through its properties and
    // signals by name, as a test program that links the web engine would load it early.
    QSignalSpy loads(web, SIGNAL(loadFinished(bool)));
    // Lets the start page finish first, so that the next finished load belongs to the search.
    ASSERT_TRUE(loads.wait(generousMilliseconds));
    EXPECT_EQ(web->property("url").toUrl().toString(), FakeVideoSite::address(QStringLiteral("/")));

    // Typing loads nothing; Return does, and the same search again does not.
    auto* search = part<QLineEdit>(sheet, "search");
    QTest::keyClicks(search, QStringLiteral("autumn leaves"));
    // The typed text stays in the field and becomes the submitted search only on Return.
    EXPECT_EQ(f.view->downloadSheet().state().submittedSearch(), QString());
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(loads.wait(generousMilliseconds));
    EXPECT_EQ(web->property("title").toString(), QStringLiteral("autumn leaves – Example Video Site"));
    // Created after the first search has loaded, so it counts only the loads that follow.
    QSignalSpy starts(web, SIGNAL(loadStarted()));
    QTest::keyClick(search, Qt::Key_Return);
    part<QPushButton>(sheet, "searchButton")->click();
    // Return in a dialog can also press a default button, so this checks that it has not closed
    // the sheet.
    EXPECT_TRUE(sheet->isVisible());
    search->selectAll();
    QTest::keyClicks(search, QStringLiteral("blue bossa"));
    part<QPushButton>(sheet, "searchButton")->click();
    ASSERT_TRUE(loads.wait(generousMilliseconds));
    // Three submissions came after the spy, but the two that repeated the same search started
    // nothing, so only the new one counts. Reading this after the load has finished leaves time
    // for a stray load to show up.
    EXPECT_EQ(starts.count(), 1);
    EXPECT_EQ(web->property("title").toString(), QStringLiteral("blue bossa – Example Video Site"));

    // Opening a video in the page fills the link field.
    web->setProperty("url", QUrl(FakeVideoSite::address(QStringLiteral("/watch?v=LeSsOn_0001"))));
    // The page's address changes on its own time, so the field is polled. The link keeps the
    // video's id with its capitals as they stand.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return part<QLineEdit>(sheet, "link")->text() ==
                   QStringLiteral("https://www.example.test/watch?v=LeSsOn_0001");
        },
        generousMilliseconds));
    EXPECT_TRUE(part<QPushButton>(sheet, "download")->isEnabled());
}
