/*
 * Checks that the digit keys choose and loop the song's sections wherever the focus is, and when a
 * digit must go to the focused control instead. A recorder widget holds the focus and collects the
 * digits that get through, so each key shows up either in the model or in the recorder.
 */
#include "WindowFixture.h"

#include "ui/controls/PracticeControls.h"
#include "ui/controls/TargetBPMField.h"
#include "ui/controls/TempoControls.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

using namespace WindowFixture;

namespace {

// A focusable control of the window that records the digits reaching it.
class DigitRecorder : public QWidget {
public:
    explicit DigitRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QString digits;

protected:
    void keyPressEvent(QKeyEvent* event) override { digits += event->text(); }
};

} // namespace

TEST(SectionKeys, DigitsLoopTheSectionsOfTheirNumber) {
    ShownView f;
    loadAndWait(*f.view, clickSong());
    TempoModel& model = f.view->model();
    // Each passage set here becomes a section: 1 to 2 gets index 0 and key 1, 6 to 8.5 gets index
    // 1 and key 2.
    model.setPassage(1, 2);
    model.addSection(0, 12);
    model.setPassage(6, 8.5);
    model.addSection(0, 12);
    // Drops the loop left from adding the sections, so that the one found below comes from the
    // key.
    model.clearLoop();
    auto* recorder = new DigitRecorder(f.view.get());
    recorder->show();
    recorder->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasFocus(); }));

    QTest::keyClick(recorder, Qt::Key_2);
    EXPECT_EQ(model.selectedSection(), 1);
    EXPECT_EQ(model.loopStart(), 6);
    EXPECT_EQ(model.loopEnd(), 8.5);
    EXPECT_EQ(model.playhead(), 6);
    QTest::keyClick(recorder, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(model.selectedSection(), 0) << "the number pad's digits too";
    EXPECT_TRUE(recorder->digits.isEmpty());

    // Three keys that choose nothing: the selection stays at index 0 and the recorder gets one
    // character from each.
    QTest::keyClick(recorder, Qt::Key_3);
    QTest::keyClick(recorder, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(recorder, Qt::Key_0);
    EXPECT_EQ(model.selectedSection(), 0);
    EXPECT_EQ(recorder->digits.size(), 3) << "no section 3, Ctrl held, and 0 all go on to the control";

    f.view->setShowYouTube(true);
    QTest::keyClick(recorder, Qt::Key_2);
    EXPECT_EQ(model.selectedSection(), 0) << "not while the download sheet is open";
    f.view->setShowYouTube(false);

    TargetBPMField* field = f.view->practiceControls()->tempo()->targetField();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // With the old number selected, the typed digit replaces it and the field reads exactly "2".
    field->selectAll();
    QTest::keyClick(field, Qt::Key_2);
    EXPECT_EQ(field->text(), QStringLiteral("2")) << "a digit typed into a field stays a digit";
    EXPECT_EQ(model.selectedSection(), 0);
}
