/*
 * Checks when the space bar plays or stops the song and when it is left to the focused control. A
 * recorder widget holds the focus and counts the spaces that get through, so a space taken for
 * playback shows in the model's playing state and one let through shows in the count. The last
 * tests cover text: typing into a field, and the rule that decides which widgets take typed text.
 */
#include "WindowFixture.h"

#include "ui/shell/SpacebarMonitor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace WindowFixture;

namespace {

// A focusable control of the window that counts the spaces reaching it.
class KeyRecorder : public QWidget {
public:
    explicit KeyRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int spaces = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Other keys end here without being counted.
        if (event->key() == Qt::Key_Space)
            ++spaces;
    }
};

// Stands in for the web view, which the monitor knows by its class name.
class QWebEngineView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// The base is built first, so the view already exists when the recorder is made as its child; the
// view also deletes it.
struct FocusedRecorder : ShownView {
    FocusedRecorder() : recorder(new KeyRecorder(view.get())) {
        recorder->show();
        recorder->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->hasFocus(); }));
    }
    KeyRecorder* recorder;
};

} // namespace

TEST(SpacebarMonitor, SpaceStartsAndStopsAnAnalysedSong) {
    FocusedRecorder f;
    loadAndWait(*f.view, clickSong());

    QTest::keyClick(f.recorder, Qt::Key_Space);
    EXPECT_TRUE(f.view->model().playing()) << f.view->model().status();
    // Shift is the one modifier that doesn't matter: the space still stops the song here and
    // starts it again below.
    QTest::keyClick(f.recorder, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(f.view->model().playing());
    QTest::keyClick(f.recorder, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(f.view->model().playing());
    EXPECT_EQ(f.recorder->spaces, 0) << "a space that plays or stops goes no further";
}

TEST(SpacebarMonitor, LetsTheSpaceThroughWhereItCannotPlay) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool sheetOpen;
    } cases[] = {
        {"with Ctrl", Qt::ControlModifier, false},
        {"with Alt", Qt::AltModifier, false},
        {"with Meta", Qt::MetaModifier, false},
        {"with the download sheet open", Qt::NoModifier, true},
    };
    FocusedRecorder f;
    // The song is playing, so a space wrongly taken would stop it and show in the playing check.
    startPlaying(*f.view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that an open sheet doesn't carry over into the next one.
        f.view->setShowYouTube(c.sheetOpen);
        const int before = f.recorder->spaces;
        QTest::keyClick(f.recorder, Qt::Key_Space, c.modifiers);
        EXPECT_EQ(f.recorder->spaces, before + 1);
        EXPECT_TRUE(f.view->model().playing());
    }
}

TEST(SpacebarMonitor, WithoutAPlayableSongTheSpaceReachesTheFocusedControl) {
    FocusedRecorder f;
    QTest::keyClick(f.recorder, Qt::Key_Space);
    EXPECT_EQ(f.recorder->spaces, 1) << "no song analysed yet";

    loadAndWait(*f.view, clickSong());
    // The song is analysed by now, so being busy is what keeps it from starting; the count goes
    // from 1 to 2.
    f.view->model().setBusy(true);
    QTest::keyClick(f.recorder, Qt::Key_Space);
    EXPECT_EQ(f.recorder->spaces, 2) << "busy";
    EXPECT_FALSE(f.view->model().playing());
}

TEST(SpacebarMonitor, StopsAPlayingSongEvenWhileBusy) {
    FocusedRecorder f;
    startPlaying(*f.view);
    // Being busy keeps a song from starting, as the test above shows, but must not keep the user
    // from stopping one.
    f.view->model().setBusy(true);
    QTest::keyClick(f.recorder, Qt::Key_Space);
    EXPECT_FALSE(f.view->model().playing());
    EXPECT_EQ(f.recorder->spaces, 0);
}

TEST(SpacebarMonitor, TypesASpaceIntoATextField) {
    ShownView f;
    // The song is ready to play, so a space taken from the field would start it as well as be
    // missing from the text.
    loadAndWait(*f.view, clickSong());
    auto* field = new QLineEdit(f.view.get());
    field->show();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    QTest::keyClicks(field, QStringLiteral("a b"));
    EXPECT_EQ(field->text(), QStringLiteral("a b"));
    EXPECT_FALSE(f.view->model().playing());
}

TEST(SpacebarMonitor, KnowsWhichWidgetsTakeText) {
    QWidget window;
    auto* editableCombo = new QComboBox(&window);
    editableCombo->setEditable(true);
    auto* text = new QPlainTextEdit(&window);
    auto* webView = new QWebEngineView(&window);
    // The "inside" cases are plain children of a text widget, which may be what really holds the
    // focus, so the answer has to come from the parents too. A combo box counts when it is
    // editable, and null, for no focus at all, must give false.
    const struct {
        const char* name;
        QWidget* widget;
        bool takesText;
    } cases[] = {
        {"line edit", new QLineEdit(&window), true},
        {"plain text edit", text, true},
        {"inside a text edit", text->viewport(), true},
        {"spin box", new QDoubleSpinBox(&window), true},
        {"editable combo box", editableCombo, true},
        {"inside an editable combo box", editableCombo->lineEdit(), true},
        {"inside a web view", new QWidget(webView), true},
        {"combo box", new QComboBox(&window), false},
        {"label", new QLabel(&window), false},
        {"nothing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpacebarMonitor::takesTypedText(c.widget), c.takesText);
    }
}

#include "SpacebarMonitorTest.moc"
