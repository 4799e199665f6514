/*
 * Drives the slider, the stepper and the scrolling column with wheel, mouse, key and accessibility
 * actions, then checks both the value a control holds and the values it reports. Tests that need
 * focus or scrolling build their own SliderInColumn, so no reported move carries over from one to
 * the next. A value given through showValue stays silent, while user input and accessibility
 * actions come out through moved, collected in a list so that order and count can be compared.
 */
#include "support/UserInput.h"
#include "ui/widgets/ScrollColumn.h"
#include "ui/widgets/SteppedSlider.h"
#include "ui/widgets/Stepper.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A key-shift slider (−6…6 semitones) 300 wide at the top of a scrolling column much taller than
// the window, with a button to hold the keyboard elsewhere.
struct SliderInColumn {
    SliderInColumn() {
        auto* content = new QWidget;
        content->setMinimumHeight(2000);
        slider = new SteppedSlider(-6, 6, 1, QStringLiteral("Key shift in semitones"), content);
        slider->setGeometry(10, 10, 300, 24);
        elsewhere = new QPushButton(QStringLiteral("Elsewhere"), content);
        elsewhere->setGeometry(10, 50, 100, 24);
        column.setWidget(content);
        column.resize(340, 300);
        column.show();
        column.activateWindow();
        // Keyboard focus takes effect only in an active window, so the focus tests depend on this
        // wait. It is an EXPECT because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&column));
        QObject::connect(slider, &SteppedSlider::moved, [this](double value) { moves.append(value); });
    }

    // The y of 12 is half the slider's height of 24. With a width of 300, at(0.75) gives x = 225.
    QPoint at(double fractionOfWidth) const { return {int(slider->width() * fractionOfWidth), 12}; }

    ScrollColumn column;
    SteppedSlider* slider;
    QPushButton* elsewhere;
    QList<double> moves;
};

} // namespace

TEST(Slider, TheWheelMovesItOnlyWithTheKeyboardFocusAndOneNotchIsOneStep) {
    SliderInColumn f;
    f.elsewhere->setFocus();
    UserInput::turnWheel(f.slider, f.at(0.5), -1);
    EXPECT_TRUE(f.moves.isEmpty()) << "scrolling past the slider leaves the song alone";
    EXPECT_EQ(f.slider->realValue(), 0);
    // The offset after the first notch is kept so that the last check can show the later notches
    // were used up by the slider and not passed on to the column.
    const int scrolled = f.column.verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0) << "the column scrolls instead";

    f.slider->setFocus(Qt::TabFocusReason);
    UserInput::turnWheel(f.slider, f.at(0.5), 1);
    EXPECT_EQ(f.moves, QList<double>{1});
    // Three notches must arrive as three reports of one step each, 0, −1 and −2; a single jump to
    // −2 would fail.
    UserInput::turnWheel(f.slider, f.at(0.5), -3);
    EXPECT_EQ(f.moves, (QList<double>{1, 0, -1, -2}));
    EXPECT_EQ(f.column.verticalScrollBar()->value(), scrolled);
}

TEST(Slider, AClickOnTheTrackLandsTheKnobThereAndADragFollows) {
    SliderInColumn f;
    f.elsewhere->setFocus();
    // Three quarters along a range of 12 semitones is −6 + 0.75 × 12 = 3.
    QTest::mouseClick(f.slider, Qt::LeftButton, {}, f.at(0.75));
    EXPECT_EQ(f.slider->realValue(), 3) << "not a page of 5 towards the click";
    EXPECT_TRUE(f.slider->hasFocus()) << "so that the wheel and the keys move it now";
    // By the same sum this is about 5.9, so the knob has to round to the nearest whole step to
    // reach 6.
    QTest::mouseClick(f.slider, Qt::LeftButton, {}, f.at(0.995));
    EXPECT_EQ(f.slider->realValue(), 6);

    // The press alone moves the knob to −6 + 0.25 × 12 = −3, before any drag. The button then
    // stays down until the release, so the moves in between count as one drag.
    QTest::mousePress(f.slider, Qt::LeftButton, {}, f.at(0.25));
    EXPECT_EQ(f.slider->realValue(), -3);
    QTest::mouseMove(f.slider, f.at(0.5));
    EXPECT_EQ(f.slider->realValue(), 0);
    QTest::mouseMove(f.slider, f.at(0.75));
    QTest::mouseRelease(f.slider, Qt::LeftButton, {}, f.at(0.75));
    EXPECT_EQ(f.slider->realValue(), 3);
    EXPECT_EQ(f.moves.last(), 3);
}

TEST(Slider, ArrowKeysStepOnePageKeysFive) {
    // The rows build on each other from a start at 0, so their order matters: 0 + 1 = 1, + 5 = 6,
    // − 5 = 1, − 1 = 0, − 1 = −1.
    const struct {
        Qt::Key key;
        double value;
    } presses[] = {
        {Qt::Key_Right, 1}, {Qt::Key_PageUp, 6}, {Qt::Key_PageDown, 1}, {Qt::Key_Left, 0}, {Qt::Key_Down, -1},
    };
    SliderInColumn f;
    f.slider->setFocus(Qt::TabFocusReason);
    for (const auto& press : presses) {
        QTest::keyClick(f.slider, press.key);
        EXPECT_EQ(f.slider->realValue(), press.value) << QKeySequence(press.key).toString();
    }
}

TEST(Slider, AnnouncesItsTextAndOffersToStep) {
    SteppedSlider tempo(40, 240, 0.5, QStringLiteral("Target tempo"));
    QList<double> moves;
    QObject::connect(&tempo, &SteppedSlider::moved, [&](double bpm) { moves.append(bpm); });
    tempo.showValue(108, QStringLiteral("108.0 BPM"));
    EXPECT_TRUE(moves.isEmpty()) << "showing the model's value reports nothing";

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&tempo);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Target tempo"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("108.0 BPM"));
    ASSERT_NE(element->valueInterface(), nullptr);
    // The accessible value counts steps from zero and not from the minimum: 108 / 0.5 = 216, where
    // counting from 40 would give 136.
    EXPECT_EQ(element->valueInterface()->currentValue().toInt(), 216) << "in half-BPM steps";
    ASSERT_NE(element->actionInterface(), nullptr);
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(moves, (QList<double>{108.5, 109, 108.5}));
}

TEST(Stepper, StepsWithinItsRangeAndIsOneElementThatCanBeStepped) {
    Stepper stepper(40, 240, 1, QStringLiteral("Change target BPM"));
    QList<double> moves;
    QObject::connect(&stepper, &Stepper::moved, [&](double bpm) { moves.append(bpm); });
    // 239.5 lies half a step below the top, so the next increase would reach 240.5 and has to be
    // cut to 240.
    stepper.showValue(239.5, QStringLiteral("239.5 BPM"));

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&stepper);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::SpinBox);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Change target BPM"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("239.5 BPM"));
    ASSERT_NE(element->actionInterface(), nullptr);
    const QStringList actions = element->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::decreaseAction()));
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(moves, QList<double>{240}) << "kept within 40…240";
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(moves, QList<double>{240}) << "nothing more to step";

    ASSERT_NE(element->valueInterface(), nullptr);
    EXPECT_EQ(element->valueInterface()->maximumValue().toDouble(), 240);
    // A value set directly by assistive technology is held to the range as well: 12 is below the
    // minimum and is reported as 40.
    element->valueInterface()->setCurrentValue(12.0);
    EXPECT_EQ(moves.last(), 40);

    stepper.resize(stepper.sizeHint());
    stepper.showValue(100, QStringLiteral("100.0 BPM"));
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(moves.last(), 99) << "the − half";
    // No showValue comes between the click and this key, so the stepper must have kept the 99 it
    // reported in order to step back to 100.
    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_EQ(moves.last(), 100);
}

TEST(ScrollColumn, KeepsTheRoomOfItsScrollBar) {
    ScrollColumn column;
    auto* content = new QWidget;
    column.setWidget(content);
    column.resize(340, 300);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));

    content->setMinimumHeight(100);
    // Layout changes are posted as events, so the event loop has to run before the bar and the
    // width are up to date.
    QTest::qWait(20);
    EXPECT_FALSE(column.verticalScrollBar()->isVisible());
    const int widthWithoutBar = content->width();
    // Even with no bar showing, the content gets less than the column's 340, which is the room
    // held back for the bar.
    EXPECT_LT(widthWithoutBar, 340);

    content->setMinimumHeight(1000);
    QTest::qWait(20);
    EXPECT_TRUE(column.verticalScrollBar()->isVisible());
    EXPECT_EQ(content->width(), widthWithoutBar) << "the content does not jump sideways";
}
