/*
 * Checks how a model keeps its list of named practice sections: made from the loop or the visible
 * range, chosen, updated, renamed, removed and saved. Sections are addressed by their index in a
 * list sorted by start time, so an index can shift when a section is added, updated or removed.
 * The tests share no state: each builds its own model and sets the duration before it places
 * markers, since without a song addSection answers -1.
 */
#include "engine/TempoModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// The loop end is set apart from the duration, so that the end marker sits at the song's end
// before a test moves it.
void songOf(TempoModel& model, double duration) {
    model.setDuration(duration);
    model.setLoopEnd(duration);
}

QStringList names(const TempoModel& model) {
    QStringList list;
    for (const PracticeSection& section : model.sections())
        list << section.name;
    return list;
}

} // namespace

TEST(SongSections, AddSectionTakesTheLoopOrElseTheVisibleWaveform) {
    TempoModel model;
    songOf(model, 200);
    // Markers that only follow the zoom are no loop: the visible part is taken.
    model.placeZoomLocators(100, 4);
    // Zoom 4 shows a quarter of the 200 s song, so around 100 s that is 75 to 125.
    EXPECT_EQ(model.addSection(75, 125), 0);
    EXPECT_EQ(model.sections().first(), (PracticeSection{QStringLiteral("Section 1"), 75, 125}));

    model.setPassage(10, 20);
    EXPECT_EQ(model.addSection(75, 125), 0) << "sorted by start, the new one comes first";
    EXPECT_EQ(model.sections().first(), (PracticeSection{QStringLiteral("Section 2"), 10, 20}));
    EXPECT_EQ(model.selectedSection(), 0) << "the new section is the chosen one";

    // A loop switched on over markers dragged by the user counts as a loop too.
    model.clearLoop();
    // Markers are set as a fraction of the song, and true means the start marker: 0.5 of 200 s is
    // 100 s.
    model.setLocator(true, 0.5);
    model.toggleLoop();
    model.addSection(0, 200);
    EXPECT_EQ(names(model), (QStringList{"Section 2", "Section 1", "Section 3"}));
    EXPECT_EQ(model.sections()[2].start, 100);

    model.removeSection(0);
    // Sections 1 and 3 are left, so numbering by count would give 3 a second time.
    model.setPassage(150, 160);
    model.addSection(0, 200);
    EXPECT_TRUE(names(model).contains(QStringLiteral("Section 4")))
        << "a number still taken is not given twice: " << names(model).join(", ").toStdString();

    TempoModel empty;
    EXPECT_EQ(empty.addSection(0, 10), -1) << "no song, no section";
    EXPECT_TRUE(empty.sections().isEmpty());
}

TEST(SongSections, SelectingOneLoopsItFromItsStart) {
    TempoModel model;
    songOf(model, 200);
    model.setPassage(30, 40);
    model.addSection(0, 200);
    model.setPassage(5, 15);
    model.addSection(0, 200);
    model.clearLoop();
    model.setPlayhead(120);
    QSignalSpy shown(&model, &TempoModel::sectionSelected);

    // Index 1 is the section made first, because its start of 30 sorts after 5.
    model.selectSection(1);
    EXPECT_EQ(model.selectedSection(), 1);
    EXPECT_EQ(model.loopStart(), 30);
    EXPECT_EQ(model.loopEnd(), 40);
    EXPECT_TRUE(model.loopEnabled());
    EXPECT_TRUE(model.locatorsSetByUser());
    EXPECT_EQ(model.playhead(), 30);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first(), (QVariantList{30.0, 40.0}));

    model.selectSection(7);
    EXPECT_EQ(model.selectedSection(), 1) << "a number without a section changes nothing";

    // Dragging a marker leaves the section as it was; "Update Section" gives it the markers' place.
    model.setLocator(false, 0.25);
    EXPECT_EQ(model.sections()[1].end, 40);
    EXPECT_EQ(model.selectedSection(), 1);
    // With 200 s, 0.25 has put the end marker at 50 and 0.01 puts the start at 2. That is before
    // the other section's 5, so the update moves the chosen section from index 1 to 0.
    model.setLocator(true, 0.01);
    model.updateSection();
    EXPECT_EQ(model.sections()[0], (PracticeSection{QStringLiteral("Section 1"), 2, 50}))
        << "the updated section moves to its place by start";
    EXPECT_EQ(model.selectedSection(), 0) << "and stays the chosen one";

    model.clearLoop();
    EXPECT_EQ(model.selectedSection(), -1);
    model.updateSection();
    EXPECT_EQ(model.sections()[0].end, 50) << "without a chosen section there is nothing to update";
}

TEST(SongSections, RenameAndRemoveKeepTheChoice) {
    TempoModel model;
    songOf(model, 100);
    for (double start : {10.0, 20.0, 30.0}) {
        model.setPassage(start, start + 5);
        model.addSection(0, 100);
    }
    model.selectSection(2);
    model.renameSection(2, QStringLiteral("  Outro riff  "));
    EXPECT_EQ(model.sections()[2].name, QStringLiteral("Outro riff"));
    model.renameSection(2, QStringLiteral("   "));
    EXPECT_EQ(model.sections()[2].name, QStringLiteral("Outro riff")) << "an empty name is refused";
    model.renameSection(1, QString(100, QLatin1Char('a')));
    EXPECT_EQ(model.sections()[1].name.size(), 80);

    // The choice is index 2: removing index 0 shifts it to 1, and removing index 1 then takes the
    // chosen section itself, which leaves -1.
    model.removeSection(0);
    EXPECT_EQ(model.selectedSection(), 1) << "the choice follows its section";
    model.removeSection(1);
    EXPECT_EQ(model.selectedSection(), -1);
    EXPECT_EQ(model.sections().size(), 1);
    model.removeSection(5);
    EXPECT_EQ(model.sections().size(), 1);
}

TEST(SongSections, AreSavedWithTheSong) {
    TempoModel model;
    songOf(model, 100);
    model.setPassage(10, 20);
    model.addSection(0, 100);
    model.renameSection(0, QStringLiteral("Verse"));
    EXPECT_EQ(model.captureState().sections, (QVector<PracticeSection>{{QStringLiteral("Verse"), 10, 20}}));
}
