/*
 * Checks that the speed trainer's fields, switch and progress text stay in step with the tempo
 * model in both directions.
 */
#include "engine/TempoModel.h"
#include "ui/controls/SpeedTrainerControls.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

TEST(SpeedTrainerControls, SetTheTrainerAndShowThePassAndSpeed) {
    TempoModel model;
    model.setSourceBPM(120);
    model.setTargetBPM(120);
    SpeedTrainerControls controls(model);
    controls.show();

    // Set while the trainer is off, so the values must wait without touching the speed.
    controls.start()->setValue(75);
    controls.step()->setValue(-5);
    controls.every()->setValue(4);
    controls.upTo()->setValue(60);
    EXPECT_FALSE(model.speedTrainer().on);
    EXPECT_EQ(model.targetBPM(), 120) << "nothing moves while the trainer is off";
    EXPECT_TRUE(controls.progress()->text().isEmpty());

    QTest::mouseClick(controls.onSwitch(), Qt::LeftButton);
    // The fields reach the model in the order on, start, step, every, up to.
    const SpeedTrainerSettings expected{true, 75, -5, 4, 60};
    EXPECT_EQ(model.speedTrainer(), expected);
    // The start is a percentage of the source tempo: 75 % of 120 is 90.
    EXPECT_EQ(model.targetBPM(), 90) << "the climb starts at its start";
    EXPECT_EQ(controls.progress()->text(), QStringLiteral("Pass 1 of 4 · 75 %"));

    // A speed set from outside shows at once: 96 of 120 is 80 %.
    model.setTargetBPM(96);
    EXPECT_EQ(controls.progress()->text(), QStringLiteral("Pass 1 of 4 · 80 %"));
    QTest::mouseClick(controls.onSwitch(), Qt::LeftButton);
    EXPECT_FALSE(model.speedTrainer().on);
    EXPECT_EQ(model.targetBPM(), 96) << "switching off leaves the speed";

    SpeedTrainerSettings restored{false, 50, 10, 3, 110};
    model.setSpeedTrainer(restored);
    EXPECT_EQ(controls.start()->value(), 50) << "the fields show the model";
    EXPECT_EQ(controls.every()->value(), 3);
    EXPECT_EQ(controls.upTo()->value(), 110);
}
