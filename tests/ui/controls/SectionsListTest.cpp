/*
 * Drives the section list with real mouse and key events and checks both what the rows show and
 * what the tempo model holds. Each test builds its own fixture with three sections, acts on the
 * list's tree widget, then reads the result back from the model or the rows. Rows and model
 * sections share one order, by start time, so a row number also indexes the model's sections.
 */
#include "engine/TempoModel.h"
#include "ui/controls/SectionsList.h"
#include "ui/widgets/DisclosureGroup.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

struct ListOfSections {
    ListOfSections() : list(model) {
        // The duration comes first, so that the passages below, which reach up to 100, lie inside
        // the song.
        model.setDuration(200);
        model.setLoopEnd(200);
        for (const auto& [from, to] : {std::pair{90.0, 100.0}, std::pair{12.0, 20.5}, std::pair{45.0, 61.0}}) {
            // A section takes its bounds from the passage set just before: the arguments 0 and 200
            // are the same each time, yet the sections differ.
            model.setPassage(from, to);
            model.addSection(0, 200);
        }
        // Leaves no loop behind from the building, so a loop seen later comes from the test's own
        // click.
        model.clearLoop();
        list.resize(320, 300);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QTreeWidget* rows() const { return list.rows(); }
    // The point is in viewport coordinates, so mouse events must go to the viewport and not to the
    // tree itself.
    QPoint centreOf(int row) const { return rows()->visualItemRect(rows()->topLevelItem(row)).center(); }

    // Must stay above the list, which is built on this model and has to be destroyed before it.
    TempoModel model;
    SectionsList list;
};

} // namespace

TEST(SectionsList, ShowsNamesAndTimesSortedByStart) {
    ListOfSections f;
    EXPECT_TRUE(f.list.group()->isExpanded()) << "a new section shows itself";
    ASSERT_EQ(f.rows()->topLevelItemCount(), 3);
    // Numbers follow the order of adding, rows the start time: the passage added second starts at
    // 12 and comes first. Times drop the fraction, so 20.5 reads 0:20.
    const QStringList expected[] = {{"Section 2", "0:12–0:20"}, {"Section 3", "0:45–1:01"}, {"Section 1", "1:30–1:40"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(f.rows()->topLevelItem(row)->text(0), expected[row][0]);
        EXPECT_EQ(f.rows()->topLevelItem(row)->text(1), expected[row][1]);
    }
}

TEST(SectionsList, AClickLoopsTheSection) {
    ListOfSections f;
    QTest::mouseClick(f.rows()->viewport(), Qt::LeftButton, {}, f.centreOf(1));
    EXPECT_EQ(f.model.selectedSection(), 1);
    EXPECT_EQ(f.model.loopStart(), 45);
    EXPECT_EQ(f.model.loopEnd(), 61);
    EXPECT_TRUE(f.model.loopEnabled());
    EXPECT_EQ(f.model.playhead(), 45);
    EXPECT_TRUE(f.rows()->topLevelItem(1)->isSelected());
}

TEST(SectionsList, RenamesInPlaceAndRemovesWithDelete) {
    ListOfSections f;
    f.rows()->setFocus();
    f.rows()->setCurrentItem(f.rows()->topLevelItem(0));
    QTest::keyClick(f.rows(), Qt::Key_F2);
    auto* editor = f.rows()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor) << "F2 opens the name for editing";
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("  Intro  "));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.model.sections()[0].name == QStringLiteral("Intro"); }));
    EXPECT_EQ(f.rows()->topLevelItem(0)->text(0), QStringLiteral("Intro"));

    // As a mouse sends it: a click, then the second press as a double-click.
    QTest::mouseClick(f.rows()->viewport(), Qt::LeftButton, {}, f.centreOf(2));
    // Needs the single click before it, as the list sees both presses.
    QTest::mouseDClick(f.rows()->viewport(), Qt::LeftButton, {}, f.centreOf(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = f.rows()->findChild<QLineEdit*>()) != nullptr; }))
        << "a double-click opens the name too";
    editor->selectAll();
    // The editor has the focus, so Delete clears the selected text here and removes no section.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.rows()->topLevelItem(2)->text(0) == QStringLiteral("Section 1"); }))
        << "an empty name is refused";

    f.rows()->setFocus();
    f.rows()->setCurrentItem(f.rows()->topLevelItem(1));
    QTest::keyClick(f.rows(), Qt::Key_Delete);
    ASSERT_EQ(f.model.sections().size(), 2);
    // Row 1 was Section 3, so Intro and Section 1 remain and Section 1 moves up to index 1.
    EXPECT_EQ(f.model.sections()[1].name, QStringLiteral("Section 1"));
    EXPECT_EQ(f.rows()->topLevelItemCount(), 2);
}
