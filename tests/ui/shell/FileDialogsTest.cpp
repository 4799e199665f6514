/*
 * Drives the open dialogs and checks the folder, typed name and file filters they come up with. A
 * dialog blocks its caller, so look() sets a timer going first; from inside the dialog's event
 * loop the timer notes what is shown and then answers the dialog, which lets the opening call
 * return. The folder test carries its state in the lastFileFolder setting and in real folders
 * under home, so its steps depend on their order.
 */
#include "ui/shell/FileDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What an open dialog showed when it came up.
struct Shown {
    QString folder;
    QString typedName;
    QStringList filters;
};

// Opens a dialog with `open`, looks at it, and then lets `answer` finish it.
Shown look(
    const std::function<std::optional<QString>()>& open,
    const std::function<void(QFileDialog&)>& answer = [](QFileDialog& dialog) { dialog.reject(); }) {
    Shown shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before answering, so that a later tick can't answer the dialog a second time.
        poll.stop();
        shown.folder = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            shown.typedName = name->text();
        shown.filters = dialog->nameFilters();
        answer(*dialog);
    });
    // The timer has to be running before open(), which returns once the dialog is finished.
    poll.start(20);
    open();
    return shown;
}

} // namespace

TEST(FileDialogs, OpenStartsInTheFolderUsedLastElseVideosElseHomeWithNoNameFilledIn) {
    QSettings().remove(QStringLiteral("lastFileFolder"));
    QWidget window;
    const FilePanels panels = FileDialogs::panels(&window);
    const QString home = QDir::homePath();
    const QString videos = home + QStringLiteral("/Videos");
    QDir(videos).removeRecursively();

    Shown shown = look(panels.openSong);
    EXPECT_EQ(shown.folder, home) << "there is no videos folder";
    EXPECT_EQ(shown.typedName, QString());

    // The panels were made before this folder existed and must still find it, so the folder has to
    // be chosen at each opening.
    QDir().mkpath(videos);
    shown = look(panels.openSong);
    EXPECT_EQ(shown.folder, videos);
    EXPECT_EQ(shown.typedName, QString());

    const QString songs = home + QStringLiteral("/Practice songs");
    QDir().mkpath(songs);
    QFile(songs + QStringLiteral("/tune.mp3")).open(QIODevice::WriteOnly);
    look(panels.openSong, [&](QFileDialog& dialog) {
        // Typed, as the folder's listing comes later.
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(songs + QStringLiteral("/tune.mp3"));
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(QSettings().value(QStringLiteral("lastFileFolder")).toString(), songs)
        << "kept for the next run";
    // New panels can know the folder through the setting, not through something the first ones
    // kept.
    shown = look(FileDialogs::panels(&window).openSong);
    EXPECT_EQ(shown.folder, songs);

    QDir(songs).removeRecursively();
    shown = look(panels.openSong);
    EXPECT_EQ(shown.folder, videos) << "the folder used last is gone";
    QSettings().remove(QStringLiteral("lastFileFolder"));
    QDir(videos).removeRecursively();
}

TEST(FileDialogs, OnlyTheOpenCommandOffersOtherFiles) {
    QWidget window;
    const Shown open = look(FileDialogs::panels(&window).openSong);
    ASSERT_EQ(open.filters.size(), 2);
    EXPECT_TRUE(open.filters[0].startsWith(QStringLiteral("Videos and audio (")));
    // The space after the pattern shows that it ends there and that another one follows.
    EXPECT_TRUE(open.filters[0].contains(QStringLiteral("*.mp4 ")));
    EXPECT_TRUE(open.filters[0].contains(QStringLiteral("*.MOV ")));
    EXPECT_EQ(open.filters[1], QStringLiteral("All files (*)"));

    const Shown downloaded = look([&] { return FileDialogs::chooseDownloadedSong(&window); });
    EXPECT_EQ(downloaded.filters, QStringList{open.filters[0]}) << "only movies and audio can be opened";
}
