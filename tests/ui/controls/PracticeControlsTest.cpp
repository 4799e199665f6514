/*
 * Drives the practice panel as a user does, with simulated clicks and keys on real widgets, and
 * checks two directions: what a control writes into the TempoModel, and what the panel shows after
 * the model changes by itself. Tests build a Controls fixture, which joins a fresh model to a
 * shown panel, put the model into a starting state through its setters, act, then read the model,
 * labels or button states. Widgets are found by their text or accessible name, so renaming a
 * control breaks the tests that use it. Tests that depend on the keyboard focus moving call
 * activate() first.
 */
#include "ui/shell/WindowFixture.h"

#include "engine/TempoModel.h"
#include "support/UserInput.h"
#include "ui/controls/ConcertPitchControls.h"
#include "ui/controls/KeyControls.h"
#include "ui/controls/KeyReadoutGrid.h"
#include "ui/controls/PracticeControls.h"
#include "ui/controls/SoundControls.h"
#include "ui/controls/TargetBPMField.h"
#include "ui/controls/TempoControls.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/SteppedSlider.h"
#include "ui/widgets/Stepper.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace {

struct Controls {
    // The advanced tempo and pitch parts and the sound group are opened up front, so that their
    // controls are laid out and can be clicked; the isVisible() checks on the stereo hint also
    // need the panel shown and the group expanded.
    Controls() {
        controls.setAdvancedTempo(true);
        controls.setAdvancedPitch(true);
        controls.sound()->group()->setExpanded(true);
        controls.show();
    }

    // Shown in an active window, so that the keyboard focus moves.
    void activate() {
        controls.activateWindow();
        // A fatal assertion leaves only activate(), not the test that called it: the test goes on
        // and its focus checks then fail too.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&controls));
    }

    // The first match among all descendant labels, hidden ones included, so a test must check
    // visibility itself. A miss records a failure but does not stop the test, and gives null.
    QLabel* labelEndingWith(const QString& end) const {
        for (QLabel* label : controls.findChildren<QLabel*>())
            if (label->text().endsWith(end))
                return label;
        ADD_FAILURE() << "no label ending with " << end;
        return nullptr;
    }

    // Matches the visible text or the accessible name, so "75%" and "Halve target BPM" both work
    // as keys. Hidden and disabled buttons are found too, which lets tests ask about their state.
    QPushButton* button(const QString& text) const {
        for (QPushButton* button : controls.findChildren<QPushButton*>())
            if (button->text() == text || button->accessibleName() == text)
                return button;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    // The click lands in the middle of the button and goes through its mouse handling, so it tests
    // what a user's click does, unlike a direct call of click().
    void click(const QString& text) const { QTest::mouseClick(button(text), Qt::LeftButton); }

    // The widget type narrows the search: only descendants of that class are compared, so a label
    // with the same accessible name is not returned for a slider.
    template <typename Widget> Widget* named(const QString& accessibleName) const {
        for (Widget* widget : controls.findChildren<Widget*>())
            if (widget->accessibleName() == accessibleName)
                return widget;
        ADD_FAILURE() << "nothing named " << accessibleName;
        return nullptr;
    }

    // Steps a stepper by clicking its − or + half.
    void step(const QString& stepper, int direction) const {
        auto* control = named<Stepper>(stepper);
        // Only the sign of the direction counts. The click lands 4 pixels in from the left edge
        // for minus or from the right edge for plus, so it hits the right half whatever the
        // stepper's width.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(direction < 0 ? 4 : control->width() - 4, 4));
    }

    // Returns an empty string instead of recording a failure when no label starts this way; the
    // caller's comparison then fails and shows what it expected.
    QString originalLine() const {
        for (QLabel* label : controls.findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Original ")))
                return label->text();
        return QString();
    }

    // The panel is built on this model, so the model must be declared first: members are
    // constructed in order and destroyed in reverse, which keeps the model alive as long as the
    // panel.
    TempoModel model;
    PracticeControls controls{model};
};

} // namespace

// A quick speed multiplies the original tempo, not the current target: 120 × 0.75 = 90. The result
// is kept in range: 60 × 0.5 = 30 is raised to 40.
TEST(PracticeControls, QuickSpeedsAreRelativeToTheOriginalAndClamped) {
    const struct {
        double source;
        const char* button;
        double target;
    } cases[] = {
        {120, "75%", 90}, {100, "50%", 50}, {60, "50%", 40}, {200, "100%", 200}, {240, "90%", 216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A new panel for each case, so that no target set by an earlier case can make a later one
        // pass.
        Controls f;
        f.model.setSourceBPM(c.source);
        f.click(QLatin1String(c.button));
        EXPECT_EQ(f.model.targetBPM(), c.target);
    }
}

TEST(PracticeControls, ReadoutAndOriginalLineFollowTheTempo) {
    Controls f;
    f.model.setSourceBPM(120);
    f.click(QStringLiteral("75%"));
    EXPECT_EQ(f.controls.readout()->value(QStringLiteral("Tempo")), QStringLiteral("90 BPM"));
    EXPECT_EQ(f.controls.readout()->value(QStringLiteral("Speed")), QStringLiteral("75%"));
    // The line shows the change from the original, not the ratio: 90 / 120 is 75%, hence -25.0%.
    EXPECT_EQ(f.originalLine(), QStringLiteral("Original 120.0 BPM   ·   -25.0% speed"));

    // Before any analysis the speed divides by 1, never by a fraction of a beat.
    f.model.setSourceBPM(0.5);
    // 60 / 1 gives 6000%; dividing by the stored 0.5 would show 12000%.
    f.model.setTargetBPM(60);
    EXPECT_EQ(f.controls.readout()->value(QStringLiteral("Speed")), QStringLiteral("6000%"));
}

// The target buttons leave the original alone: 70 halves to 35 and is raised to 40, 150 doubles to
// 300 and is cut to 240. The original's buttons take the target along: doubling 90 makes both 180,
// though the target was 60, and halving 50 gives 25, so both become 40. Reset brings the target to
// the original.
TEST(PracticeControls, HalvingAndDoublingStayWithinTheTempoRange) {
    const struct {
        const char* button;
        double source, target;
        double newSource, newTarget;
    } cases[] = {
        {"Halve target BPM", 100, 70, 100, 40},  {"Double target BPM", 100, 150, 100, 240},
        {"Halve target BPM", 100, 120, 100, 60}, {"Double original BPM", 200, 150, 240, 240},
        {"Halve original BPM", 50, 70, 40, 40},  {"Double original BPM", 90, 60, 180, 180},
        {"Reset BPM", 110, 70, 110, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Controls f;
        f.model.setSourceBPM(c.source);
        f.model.setTargetBPM(c.target);
        f.click(QLatin1String(c.button));
        EXPECT_EQ(f.model.sourceBPM(), c.newSource);
        EXPECT_EQ(f.model.targetBPM(), c.newTarget);
    }
}

// The label shows the grid's tempo rounded to one decimal, but Use takes the full value: 148.0 is
// shown and 148.04 stored. A grid of 300 is shown as found, yet Use stores 240, the top of the
// range. Original and target start at different values, so both must change for the checks to
// hold.
TEST(PracticeControls, BeatGridTempoShowsOnceFoundAndUseMakesItTheOriginal) {
    Controls f;
    f.model.setSourceBPM(74);
    f.model.setTargetBPM(60);
    EXPECT_FALSE(f.button(QStringLiteral("Use"))->isVisibleTo(&f.controls)) << "no beats yet";
    for (const auto& [gridBPM, text, source] : {std::tuple{148.04, "Beat grid 148.0 BPM", 148.04},
                                                std::tuple{300.0, "Beat grid 300.0 BPM", 240.0}}) {
        BeatGrid grid;
        grid.beats = {1, 2};
        grid.bpm = gridBPM;
        f.model.setBeatGrid(grid);
        QLabel* shown = f.labelEndingWith(QLatin1String(text));
        // Fatal, because the next line dereferences the label.
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisibleTo(&f.controls));
        f.click(QStringLiteral("Use"));
        EXPECT_EQ(f.model.sourceBPM(), source) << text;
        EXPECT_EQ(f.model.targetBPM(), source) << text;
    }
}

// A step that would pass a limit lands on the limit: 239.5 goes up to 240 and 40.5 down to 40. At
// the limit a further step changes nothing, which the second step down from -5 semitones shows.
TEST(PracticeControls, StepsAndSlidersStayWithinTheirRanges) {
    Controls f;
    f.model.setTargetBPM(239.5);
    f.step(QStringLiteral("Change target BPM"), 1);
    EXPECT_EQ(f.model.targetBPM(), 240);
    f.model.setTargetBPM(40.5);
    f.step(QStringLiteral("Change target BPM"), -1);
    EXPECT_EQ(f.model.targetBPM(), 40);

    f.model.setSemitones(6);
    f.step(QStringLiteral("Change semitones"), 1);
    EXPECT_EQ(f.model.semitones(), 6);
    f.model.setSemitones(-5);
    f.step(QStringLiteral("Change semitones"), -1);
    f.step(QStringLiteral("Change semitones"), -1);
    EXPECT_EQ(f.model.semitones(), -6);

    auto* semitones = f.named<SteppedSlider>(QStringLiteral("Key shift in semitones"));
    // A value past the slider's end is asked for on purpose: the model must receive the end of the
    // range, 6, and not 11.
    semitones->setValue(semitones->maximum() + 5);
    EXPECT_EQ(f.model.semitones(), 6);
    auto* cents = f.named<SteppedSlider>(QStringLiteral("Fine tuning in cents"));
    cents->setValue(cents->minimum() - 5);
    EXPECT_EQ(f.model.fineCents(), -100);
    auto* tempo = f.named<SteppedSlider>(QStringLiteral("Target tempo"));
    // The slider counts in half BPM from the lowest tempo, so three steps above the minimum are 40
    // + 3 × 0.5 = 41.5.
    tempo->setValue(tempo->minimum() + 3);
    EXPECT_EQ(f.model.targetBPM(), 41.5) << "half-BPM steps";
}

TEST(PracticeControls, TargetFieldStoresWhatIsTypedInTheUsersLocale) {
    // A default-constructed QLocale holds the current default, so this must be taken before the
    // next line replaces it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        // The inner scope destroys the panel before the default locale is put back, so the panel
        // lives entirely under the German one.
        Controls f;
        TargetBPMField* field = f.controls.tempo()->targetField();
        f.model.setTargetBPM(96.5);
        EXPECT_EQ(field->text(), QStringLiteral("96,5"));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("250,5"));
        QTest::keyClick(field, Qt::Key_Return);
        // The field is the exception to the range of 40 to 240 that the buttons, steppers and
        // slider keep to.
        EXPECT_EQ(f.model.targetBPM(), 250.5) << "stored as typed, not clamped";
        EXPECT_FALSE(field->hasFocus());

        field->selectAll();
        // Text that is no number leaves the model alone, and Return puts the stored value back in
        // the field.
        QTest::keyClicks(field, QStringLiteral("soon"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(f.model.targetBPM(), 250.5);
        EXPECT_EQ(field->text(), QStringLiteral("250,5"));
    }
    // The default locale belongs to the whole process; left German, it would change how later
    // tests format and read numbers.
    QLocale::setDefault(previous);
}

// Typed text is only a draft until it is committed. Escape drops it, Tab stores it and moves on,
// and a tempo set elsewhere replaces it.
TEST(PracticeControls, TargetFieldAlwaysShowsWhatPlays) {
    Controls f;
    f.activate();
    f.model.setSourceBPM(120);
    f.model.setTargetBPM(108);
    TargetBPMField* field = f.controls.tempo()->targetField();
    // Replaces the whole text and leaves it uncommitted, so that each case below chooses how the
    // edit ends.
    const auto type = [&](const QString& text) {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
    };

    type(QStringLiteral("60"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(f.model.targetBPM(), 108);
    EXPECT_EQ(field->text(), QLocale().toString(108.0, 'f', 1)) << "the playing value is back";
    EXPECT_FALSE(field->hasFocus());

    type(QStringLiteral("60"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(f.model.targetBPM(), 60);
    EXPECT_FALSE(field->hasFocus());

    type(QStringLiteral("75"));
    f.click(QStringLiteral("100%"));
    EXPECT_EQ(f.model.targetBPM(), 120);
    EXPECT_EQ(field->text(), QLocale().toString(120.0, 'f', 1)) << "what was typed gives way to what plays";
    // Return after the replaced draft must not bring the typed 75 back: the target stays at 120.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.model.targetBPM(), 120);
}

// The tempo goes back to the song's original, 118, while pitch and sound go back to their neutral
// values. The values set beforehand differ from those, so a setting that the reset missed would
// show.
TEST(PracticeControls, ResetAllRestoresTheOriginalTempoAndPitch) {
    Controls f;
    f.model.setSourceBPM(118);
    f.model.setTargetBPM(80);
    f.model.setSemitones(-3);
    f.model.setFineCents(25);
    SoundSettings sound;
    sound.focus = SoundSettings::Focus::bass;
    sound.lowerCentre = 0.5;
    sound.channels = SoundSettings::Channels::left;
    f.model.setSound(sound);
    QTest::mouseClick(f.controls.resetAll(), Qt::LeftButton);
    EXPECT_EQ(f.model.targetBPM(), 118);
    EXPECT_EQ(f.model.semitones(), 0);
    EXPECT_EQ(f.model.fineCents(), 0);
    EXPECT_EQ(f.model.sound(), SoundSettings{}) << "every sound filter off";
    EXPECT_TRUE(f.controls.sound()->focusButton(SoundSettings::Focus::off)->isChecked());
}

TEST(PracticeControls, SoundGroupSetsTheFiltersAndShowsThem) {
    Controls f;
    SoundControls& sound = *f.controls.sound();
    EXPECT_TRUE(sound.focusButton(SoundSettings::Focus::off)->isChecked());
    EXPECT_FALSE(sound.focusAmount()->isEnabled()) << "no amount without a focus";

    f.click(QStringLiteral("Focus: Mids"));
    EXPECT_EQ(f.model.sound().focus, SoundSettings::Focus::mids);
    EXPECT_TRUE(sound.focusAmount()->isEnabled());
    // The pixel clicked need not map to exactly one half, hence the tolerance of 0.03 on the
    // amount.
    QTest::mouseClick(sound.focusAmount(), Qt::LeftButton, {}, QPoint(sound.focusAmount()->width() / 2, 5));
    EXPECT_NEAR(f.model.sound().focusAmount, 0.5, 0.03) << "a click jumps to the point";
    EXPECT_EQ(f.model.sound().focus, SoundSettings::Focus::mids) << "the amount leaves the band alone";

    f.click(QStringLiteral("Channels: Right only"));
    EXPECT_EQ(f.model.sound().channels, SoundSettings::Channels::right);
    // The channel buttons act as a choice of one: clicking the checked button again neither
    // unchecks it nor falls back to stereo.
    f.click(QStringLiteral("Channels: Right only"));
    EXPECT_TRUE(sound.channelsButton(SoundSettings::Channels::right)->isChecked()) << "a second click keeps it";
    EXPECT_FALSE(sound.channelsButton(SoundSettings::Channels::stereo)->isChecked());
    QTest::mouseClick(sound.lowerCentre(), Qt::LeftButton, {}, QPoint(sound.lowerCentre()->width() - 2, 5));
    EXPECT_EQ(f.model.sound().lowerCentre, 1);
    EXPECT_TRUE(f.labelEndingWith(QStringLiteral("100%")));

    // The model's change (a reopened song) shows in the group.
    SoundSettings reopened;
    reopened.focus = SoundSettings::Focus::highs;
    reopened.focusAmount = 0.25;
    // The new settings replace the old ones as a whole. Channels was not set in them, so the
    // earlier choice of the right channel gives way to the default, stereo.
    f.model.setSound(reopened);
    EXPECT_TRUE(sound.focusButton(SoundSettings::Focus::highs)->isChecked());
    EXPECT_TRUE(sound.channelsButton(SoundSettings::Channels::stereo)->isChecked());
    EXPECT_EQ(sound.focusAmount()->valueText(), QStringLiteral("25%"));
}

// Both need exactly two channels: one is too few and six are too many, each with its own hint. One
// panel goes through all three counts, so the last step also proves that the controls come back.
TEST(PracticeControls, LoweringTheCentreAndChannelsWaitForAStereoSong) {
    Controls f;
    SoundControls& sound = *f.controls.sound();
    f.model.setSoundChannels(1);
    EXPECT_FALSE(sound.lowerCentre()->isEnabled());
    EXPECT_TRUE(sound.stereoHint()->isVisible());
    EXPECT_EQ(sound.stereoHint()->text(), QStringLiteral("This song is mono: it has no centre to lower."));
    f.model.setSoundChannels(6);
    EXPECT_FALSE(sound.lowerCentre()->isEnabled());
    EXPECT_FALSE(sound.channelsButton(SoundSettings::Channels::left)->isEnabled());
    EXPECT_TRUE(sound.stereoHint()->text().startsWith(QStringLiteral("This song has 6 channels")));
    f.model.setSoundChannels(2);
    EXPECT_TRUE(sound.lowerCentre()->isEnabled());
    EXPECT_TRUE(sound.channelsButton(SoundSettings::Channels::left)->isEnabled());
    EXPECT_FALSE(sound.stereoHint()->isVisible());
}

TEST(PracticeControls, OriginalTempoRowWaitsWhilePlaying) {
    Controls f;
    f.model.load(WindowFixture::clickSong());
    // Playback is started only once the model is no longer busy with the loaded song. The wait
    // keeps the event loop running and ends as soon as that is so; two minutes is only the upper
    // bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }, 120'000));
    f.model.play();
    ASSERT_TRUE(f.model.playing()) << f.model.status();
    EXPECT_FALSE(f.button(QStringLiteral("Halve original BPM"))->isEnabled());
    EXPECT_FALSE(f.button(QStringLiteral("Double original BPM"))->isEnabled());
    EXPECT_TRUE(f.button(QStringLiteral("Halve target BPM"))->isEnabled());
    f.model.stop();
    EXPECT_TRUE(f.button(QStringLiteral("Halve original BPM"))->isEnabled());
}

TEST(PracticeControls, ConcertPitchRows) {
    // Builds three different states: a tuning with an offset in cents, a tuning without one
    // (measured, but not stable), and no tuning at all, which still reads as measuring.
    const auto estimate = [](std::optional<double> offset, bool withTuning = true) {
        SongKeyEstimate result;
        if (withTuning)
            result.tuning = ReferenceTuning{offset};
        return result;
    };
    SongKeyEstimate unreadable;
    unreadable.unreadable = true;
    const struct {
        const char* name;
        QString openedURL;
        std::optional<SongKeyEstimate> estimate;
        double fineCents;
        QString detected;
        QString playback;
        bool tuneEnabled;
    } cases[] = {
        {"no file", QString(), std::nullopt, 0, QStringLiteral("Open a video"), QString(), false},
        {"analysing", QStringLiteral("/a.wav"), std::nullopt, 0, QStringLiteral("Measuring…"), QString(),
         false},
        {"no tuning yet", QStringLiteral("/a.wav"), estimate(std::nullopt, false), 0,
         QStringLiteral("Measuring…"), QString(), false},
        {"unreadable", QStringLiteral("/a.wav"), unreadable, 0, QStringLiteral("Couldn’t read audio"),
         QString(), false},
        {"unstable", QStringLiteral("/a.wav"), estimate(std::nullopt), 0, QStringLiteral("No stable tuning"),
         QString(), false},
        {"sharp", QStringLiteral("/a.wav"), estimate(20), 0, QStringLiteral("445.1 Hz"),
         QStringLiteral("Playback A4  445.1 Hz"), true},
        {"corrected", QStringLiteral("/a.wav"), estimate(20), -20, QStringLiteral("445.1 Hz"),
         QStringLiteral("Playback A4  440.0 Hz"), false},
    };
    // An offset of 20 cents puts A4 at 440 × 2^(20/1200) ≈ 445.1 Hz. Fine tuning of -20 cents
    // cancels it in playback only: the detected pitch stays 445.1 Hz, and the tune button has
    // nothing left to do.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Controls f;
        f.model.setOpenedURL(c.openedURL);
        f.model.setKeyEstimate(c.estimate);
        f.model.setFineCents(c.fineCents);
        ConcertPitchControls* pitch = f.controls.key()->concertPitch();
        EXPECT_EQ(pitch->detectedText(), c.detected);
        EXPECT_EQ(pitch->playbackText(), c.playback);
        if (!c.playback.isEmpty()) {
            EXPECT_EQ(pitch->tuneButton()->isEnabled(), c.tuneEnabled);
        }
    }
}

// The correction is the offset with its sign turned: a recording 30 cents flat is raised by 30.
// The button then disables itself, since playback is at 440 Hz.
TEST(PracticeControls, TuneTo440CorrectsTheRecording) {
    Controls f;
    f.model.setOpenedURL(QStringLiteral("/a.wav"));
    SongKeyEstimate flat;
    flat.tuning = ReferenceTuning{-30};
    f.model.setKeyEstimate(flat);
    QTest::mouseClick(f.controls.key()->concertPitch()->tuneButton(), Qt::LeftButton);
    EXPECT_EQ(f.model.fineCents(), 30);
    EXPECT_FALSE(f.controls.key()->concertPitch()->tuneButton()->isEnabled());
}

TEST(PracticeControls, KeyReadoutRows) {
    SongKeyEstimate eMinor;
    // The tonic is counted in semitones from C and the flag means minor: 4 is E, and a shift of 2
    // gives 6, F♯ minor.
    eMinor.key = SongKey{4, true};
    eMinor.tentative = false;
    const struct {
        const char* name;
        QString openedURL;
        std::optional<SongKeyEstimate> estimate;
        double semitones;
        QString original, practice;
    } cases[] = {
        {"no song", QString(), std::nullopt, 0, QStringLiteral("Open a song"), QStringLiteral("—")},
        {"detecting", QStringLiteral("/a.wav"), std::nullopt, 0, QStringLiteral("Detecting…"),
         QStringLiteral("—")},
        {"shifted", QStringLiteral("/a.wav"), eMinor, 2, QStringLiteral("E minor"),
         QStringLiteral("F♯ minor")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Controls f;
        f.model.setOpenedURL(c.openedURL);
        f.model.setKeyEstimate(c.estimate);
        f.model.setSemitones(c.semitones);
        EXPECT_EQ(f.controls.readout()->value(QStringLiteral("Original key")), c.original);
        EXPECT_EQ(f.controls.readout()->value(QStringLiteral("Practice key")), c.practice);
    }
}

TEST(PracticeControls, TabVisitsEveryControlTopToBottom) {
    Controls f;
    f.activate();
    f.model.setOpenedURL(QStringLiteral("/a.wav"));
    SongKeyEstimate sharp;
    // With this offset the tune button is enabled, so it can take part in the tab order.
    sharp.tuning = ReferenceTuning{20};
    f.model.setKeyEstimate(sharp);

    const QList<QWidget*> controls = UserInput::tabStops(&f.controls);
    // Fatal, so that first() below is never called on an empty list, and a panel that lost most of
    // its controls cannot pass by agreeing with itself.
    ASSERT_GE(controls.size(), 20);
    const QStringList names = UserInput::controlNames(controls);
    // Walks from the first control for as many stops as were listed; the names must come in the
    // same order, so a skipped or misplaced control shows up as a difference.
    EXPECT_EQ(UserInput::controlNames(UserInput::tabFrom(controls.first(), controls.size())), names);
    EXPECT_FALSE(names.contains(QString())) << "every control has a name";
}

// A screen reader should meet a caption and its value as one item: the caption is the element's
// name, the key its value, and the element has no children of its own.
TEST(PracticeControls, KeyReadoutCellsAreOneElementEach) {
    SongKeyEstimate eMinor;
    eMinor.key = SongKey{4, true};
    eMinor.tentative = false;
    Controls f;
    f.model.setOpenedURL(QStringLiteral("/a.wav"));
    f.model.setKeyEstimate(eMinor);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(f.controls.readout());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 4);
    QAccessibleInterface* original = grid->child(0);
    EXPECT_EQ(original->text(QAccessible::Name), QStringLiteral("Original key"));
    EXPECT_EQ(original->text(QAccessible::Value), QStringLiteral("E minor"));
    EXPECT_EQ(original->childCount(), 0) << "not a group of two labels";
}

// Tiny negative values must not be shown as "-0.0". Tuning away 0.016 cents gives -0.016, and a
// target of 119.99 against 120 is about -0.008%; both round to zero at one decimal and are shown
// with a plus.
TEST(PracticeControls, SignedReadoutsShowZeroWithAPlus) {
    Controls f;
    f.model.setOpenedURL(QStringLiteral("/a.wav"));
    SongKeyEstimate nearly440;
    nearly440.tuning = ReferenceTuning{0.016};
    f.model.setKeyEstimate(nearly440);
    f.model.setFineCents(5);
    QTest::mouseClick(f.controls.key()->concertPitch()->tuneButton(), Qt::LeftButton);
    // Makes sure that the stored value really is slightly negative; with an exact zero the label
    // check below would prove nothing.
    ASSERT_NEAR(f.model.fineCents(), -0.016, 1e-9);
    EXPECT_EQ(f.labelEndingWith(QStringLiteral(" cents"))->text(), QStringLiteral("+0.0 cents"));

    f.model.setSourceBPM(120);
    f.model.setTargetBPM(119.99);
    EXPECT_EQ(f.originalLine(), QStringLiteral("Original 120.0 BPM   ·   +0.0% speed"));
}
