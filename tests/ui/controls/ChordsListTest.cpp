#include "ui/controls/ChordsList.h"

#include "engine/TempoModel.h"
#include "ui/widgets/DisclosureGroup.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

namespace {

// A song in E♭ major with beats every half second from 1 s, every twelfth accented (bars of four
// beats start at 1, 3, 5, 7 s), and the chords E♭maj7 (1–3 s), A♭7 (3–7 s) and B♭ (7–9 s).
struct Song {
    Song() {
        model.setDuration(20);
        model.setLoopEnd(20);
        SongKeyEstimate estimate;
        estimate.key = SongKey{3, false};
        model.setKeyEstimate(estimate);
        BeatGrid grid;
        for (double time = 1; time < 20; time += 0.5) {
            grid.accents.append(grid.beats.size() % 12 == 0 ? 1.0f : 0.1f);
            grid.beats.append(time);
        }
        grid.bpm = 120;
        model.setBeatGrid(grid);
        model.setChordSegments({{1, 3, {3, ChordQuality::Major7}},
                                {3, 7, {8, ChordQuality::Dominant7}},
                                {7, 9, {10, ChordQuality::Major}},
                                {9, 20, {}}});
        list.group()->setExpanded(true);
        list.show();
    }

    // The rows as "bar: chord".
    QStringList rows() const {
        QStringList shown;
        for (int row = 0; row < list.rows()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list.rows()->topLevelItem(row);
            shown.append(item->text(0) + QStringLiteral(": ") + item->text(1));
        }
        return shown;
    }

    TempoModel model;
    ChordsList list{model};
};

} // namespace

TEST(ChordsList, ListsTheLoopsChordsWithTheirBarsInThePracticeKey) {
    Song song;
    EXPECT_TRUE(song.rows().isEmpty()) << "without a loop there is nothing to list";
    EXPECT_FALSE(song.list.rows()->isVisibleTo(&song.list));

    // A loop from inside the first chord: it is listed from the loop's start.
    song.model.setPassage(2, 8);
    EXPECT_EQ(song.rows(), (QStringList{"Bar 1: E♭maj7", "Bar 2: A♭7", "Bar 4: B♭"}));

    // Every name moves with the practice key, spelled as F major spells; back as recorded on request.
    song.model.setSemitones(2);
    EXPECT_EQ(song.rows(), (QStringList{"Bar 1: Fmaj7", "Bar 2: B♭7", "Bar 4: C"}));
    song.list.originalKey()->click();
    EXPECT_TRUE(song.model.originalChordNames());
    EXPECT_EQ(song.rows(), (QStringList{"Bar 1: E♭maj7", "Bar 2: A♭7", "Bar 4: B♭"}));
    song.list.originalKey()->click();
    song.model.setSemitones(-1);
    EXPECT_EQ(song.rows(), (QStringList{"Bar 1: Dmaj7", "Bar 2: G7", "Bar 4: A"}));

    // Bars of three beats number the same chords differently.
    song.model.setBeatsPerBar(3);
    EXPECT_EQ(song.rows(), (QStringList{"Bar 1: Dmaj7", "Bar 2: G7", "Bar 5: A"}));

    // Stretches without a chord are listed as such.
    song.model.setPassage(8, 12);
    EXPECT_EQ(song.rows().size(), 2);
    EXPECT_EQ(song.rows().last().section(QStringLiteral(": "), 1), QStringLiteral("N.C."));
}

TEST(ChordsList, ShowsOnlyWhileTheSongHasChords) {
    Song song;
    EXPECT_TRUE(song.list.isVisible());
    song.model.setChordSegments({});
    EXPECT_TRUE(song.list.isHidden());
}
