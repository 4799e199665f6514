/*
 * Checks how remembered songs appear in the header's menu and on the start screen, and what
 * choosing, clicking or removing one does. The tests write to the fixture's store and then read
 * the views, which have to follow the store without being told. What opened is read from the
 * model's openedURL, and the reason for a refusal from its status.
 */
#include "WindowFixture.h"

#include "support/UserInput.h"
#include "ui/shell/RecentMenu.h"
#include "ui/shell/RecentRow.h"
#include "ui/shell/StartScreen.h"
#include "ui/shell/WindowHeader.h"
#include "ui/widgets/TextLabel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace WindowFixture;

namespace {

// Remembers `count` songs, newest first as "Song 1", "Song 2", …; those listed in `missing` have
// no file any more.
void remember(RecentSessions& store, int count, const QList<int>& missing = {}) {
    // Counts down because the entry stored last is the newest: Song 1 goes in at the end and so
    // leads the lists.
    for (int number = count; number >= 1; --number) {
        const QString name = QStringLiteral("Song %1.mp4").arg(number);
        const QString path =
            missing.contains(number) ? testFolder() + QStringLiteral("/gone/") + name : emptyFile(name);
        // Cutting four characters takes off ".mp4", so "Song 3.mp4" gets the title "Song 3".
        store.upsert(path, [name](RecentSession& entry) { entry.title = name.chopped(4); });
    }
}

} // namespace

TEST(RecentViews, NothingRememberedShowsNoMenuAndNoList) {
    ShownView f;
    EXPECT_FALSE(f.view->header()->recentMenu()->isVisible());
    EXPECT_FALSE(f.view->startScreen()->recentGroup()->isVisible());
}

TEST(RecentViews, StartScreenListsTheNewestSix) {
    ShownView f;
    remember(f.store, 9);
    const QList<RecentRow*>& rows = f.view->startScreen()->recentRows();
    ASSERT_EQ(rows.size(), 6);
    for (int index = 0; index < rows.size(); ++index)
        EXPECT_EQ(rows[index]->entry().title, QStringLiteral("Song %1").arg(index + 1));
    EXPECT_TRUE(f.view->startScreen()->recentGroup()->isVisible());
}

TEST(RecentViews, MenuListsTheNewestTwelveWithMissingFilesDisabled) {
    ShownView f;
    // Songs 13 and 14 fall off the end of a list of twelve, so of the two missing files just Song
    // 2 can be seen, as the second item.
    remember(f.store, 14, {2, 13});
    RecentMenu* menu = f.view->header()->recentMenu();
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> items = menu->menu()->actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_TRUE(items[0]->text().startsWith(QStringLiteral("Song 1  —  no changes  ·  ")));
    EXPECT_TRUE(items[0]->isEnabled());
    // For a missing file this notice takes the place of the summary of changes that the item above
    // shows.
    EXPECT_EQ(items[1]->text(), QStringLiteral("Song 2  —  File not found  ·  just now"));
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Reopen a recent video with all its settings"));
}

TEST(RecentViews, ChoosingAMenuItemReopensTheSong) {
    ShownView f;
    const QString song = clickSong();
    f.store.upsert(song, [](RecentSession& entry) {
        entry.title = QStringLiteral("Clicks");
        // A volume stored with the entry shows below that reopening brings back the settings along
        // with the file.
        entry.songVolume = 0.5;
    });
    f.view->header()->recentMenu()->menu()->actions().first()->trigger();
    // The volume is checked after this wait, since reopening may go on after the trigger has
    // returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->model().openedURL() == song; }));
    EXPECT_EQ(f.view->model().volume(), 0.5);
}

TEST(RecentViews, ClickingARowReopensItsSongOrSaysWhyItCannot) {
    ShownView f;
    remember(f.store, 2, {2});
    const QList<RecentRow*> rows = f.view->startScreen()->recentRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->toolTip(), readableToolTip(testFolder() + QStringLiteral("/gone/Song 2.mp4")));

    // The missing song is clicked first, while nothing is open, so an empty openedURL afterwards
    // proves that the click opened nothing.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(f.view->model().status(),
              QStringLiteral("“Song 2” was moved or deleted, so it can’t be reopened."));
    EXPECT_TRUE(f.view->model().openedURL().isEmpty());

    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_EQ(f.view->model().openedURL(), testFolder() + QStringLiteral("/Song 1.mp4"));
}

TEST(RecentViews, RemovingARowKeepsTheFileAndOpensNothing) {
    ShownView f;
    remember(f.store, 3);
    const RecentRow* row = f.view->startScreen()->recentRows().at(1);
    // Copied before the click, because the row may go away together with its entry.
    const QString path = *row->entry().songPath;
    QTest::mouseClick(row->removeButton(), Qt::LeftButton);

    ASSERT_EQ(f.store.items().size(), 2);
    EXPECT_FALSE(f.store.items()[0].matches(path) || f.store.items()[1].matches(path));
    EXPECT_TRUE(QFile::exists(path));
    // The button lies on a row that opens its song when clicked, so a click on it must not count
    // for the row too.
    EXPECT_TRUE(f.view->model().openedURL().isEmpty());
    EXPECT_EQ(f.view->startScreen()->recentRows().size(), 2);
}

TEST(RecentViews, TitlesAndMessagesShowAsWrittenNotAsMarkup) {
    ShownView f;
    const QString title = QStringLiteral("<h1>Big title</h1>");
    f.store.upsert(emptyFile(QStringLiteral("big.mp4")), [&](RecentSession& entry) { entry.title = title; });
    const QString failure = QStringLiteral("Couldn’t read its sound: <b>moov atom not found</b>");
    f.view->model().setStatus(failure);

    QList<QLabel*> shown;
    // Looks again on each try with an emptied list, so labels replaced in the meantime are neither
    // kept nor counted twice. Searching by the raw text finds them whatever their format is.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown.clear();
        for (QLabel* label : f.view->startScreen()->findChildren<QLabel*>())
            if (label->isVisible() && (label->text() == title || label->text() == failure))
                shown.append(label);
        return shown.size() == 2;
    })) << "the row's title and the status";
    for (QLabel* label : shown) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // As a heading or in bold the text would be taller than a line, and shorter without its tags.
        const QRect ink = UserInput::inkedArea(label);
        // The width of the drawn pixels must agree, within 4, with that of the text including its
        // tags; tags read as markup would not be drawn and would leave it narrower.
        EXPECT_NEAR(ink.width(), label->fontMetrics().horizontalAdvance(label->text()), 4);
        EXPECT_LE(ink.height(), label->fontMetrics().height());
    }
}
