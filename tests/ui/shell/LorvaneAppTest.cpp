/*
 * Checks the main window as createMainWindow() delivers it, with no song loaded: its title and
 * sizes, the commands in its menus and the way a menu item reaches the content. The content is
 * found through contentOf(), and menus and items are found by the text they show, so a changed
 * wording fails here as well as a changed shortcut.
 */
#include "ui/shell/LorvaneApp.h"
#include "ui/shell/ContentView.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

namespace {

// Compares titles without the & that marks a menu's access key, so "&File" is found as "File". The
// text is a copy, and the menu itself keeps its mark. Returns null when no title fits.
QMenu* menuTitled(QMainWindow& window, const QString& title) {
    for (QAction* item : window.menuBar()->actions())
        if (item->text().remove(QLatin1Char('&')) == title)
            return item->menu();
    return nullptr;
}

} // namespace

TEST(LorvaneApp, OneWindowTitledLorvaneThatCannotShrinkBelowItsMinimum) {
    const auto window = LorvaneApp::createMainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lorvane"));
    EXPECT_EQ(window->size(), QSize(1200, 900));
    ContentView* content = LorvaneApp::contentOf(*window);
    ASSERT_TRUE(content);
    window->show();
    // Asks for less than the minimum in both directions; the window must stop at 980 wide and
    // leave the content its full height.
    window->resize(600, 400);
    EXPECT_EQ(window->width(), 980);
    // The menu bar comes on top of the content's 700.
    EXPECT_EQ(content->size(), QSize(980, 700));
}

TEST(LorvaneApp, MenusCarryTheCommandsWithTheirShortcuts) {
    const auto window = LorvaneApp::createMainWindow();
    // The texts must match to the character. Play / Pause names its key in the text, after three
    // spaces, and has no shortcut of its own, hence the empty sequence.
    const struct {
        const char* menu;
        const char* item;
        QKeySequence shortcut;
    } items[] = {
        {"File", "Open Video…", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"File", "Search YouTube…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y)},
        {"File", "Export Practice Audio…", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"File", "Save Picture…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"File", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Playback", "Play / Pause   (Space)", QKeySequence()},
        {"Playback", "Return to Start", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"Playback", "Loop On / Off", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"Playback", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"Playback", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Playback", "Show Whole Song", QKeySequence(Qt::CTRL | Qt::Key_0)},
    };
    for (const auto& expected : items) {
        SCOPED_TRACE(expected.item);
        QMenu* menu = menuTitled(*window, QLatin1String(expected.menu));
        ASSERT_TRUE(menu);
        QAction* found = nullptr;
        for (QAction* item : menu->actions())
            if (item->text() == QString::fromUtf8(expected.item))
                found = item;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->shortcut(), expected.shortcut);
        EXPECT_TRUE(found->isEnabled());
    }
}

TEST(LorvaneApp, AMenuItemPostsItsCommand) {
    const auto window = LorvaneApp::createMainWindow();
    ContentView* content = LorvaneApp::contentOf(*window);
    for (QAction* item : menuTitled(*window, QStringLiteral("File"))->actions())
        if (item->text() == QStringLiteral("Search YouTube…"))
            item->trigger();
    // Checked right after the trigger without running the event loop, so the command has to take
    // effect before trigger() returns.
    EXPECT_TRUE(content->showYouTube());
}
