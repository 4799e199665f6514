/*
 * Checks the small display widgets and the text and command helpers around them, mostly through
 * what they draw or announce. Drawing tests render a widget into an image and read its pixels, and
 * tooltip tests load the generated HTML into a QTextDocument to recover what a reader would see.
 * The command tests work on raw values and shortcuts, which have to stay unique for lookups and
 * keys to find the right command. Each test builds its own widgets, but the tooltip window and the
 * command notification object are shared by the whole process, so the tests using them tidy up
 * afterwards.
 */
#include "engine/PlaybackMeters.h"
#include "support/UserInput.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/AccessibleElement.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/HelpText.h"
#include "ui/widgets/LevelMeter.h"
#include "ui/widgets/MeterPair.h"
#include "ui/widgets/RoundButtons.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/TimeReadout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <memory>

// The bar spans −60 to 0 dBFS. A level of 0.5 is 20 × log10(0.5) = −6.02 dB, which fills (60 −
// 6.02) / 60 = 0.8997. Above full scale the fill stops at 1 while the announcement goes on to 6
// dBFS. At 0.001 the bar is empty yet a number is still announced; zero, negative and NaN levels
// read as Silent.
TEST(LevelMeter, BarAndAnnouncementOnTheDecibelScale) {
    const struct {
        double value;
        double fill;
        QString announced;
    } cases[] = {
        {1.0, 1.0, QStringLiteral("0 dBFS")},          {0.5, 0.8997, QStringLiteral("-6 dBFS")},
        {0.001, 0.0, QStringLiteral("-60 dBFS")},      {0.0, 0.0, QStringLiteral("Silent")},
        {2.0, 1.0, QStringLiteral("6 dBFS")},          {-0.5, 0.0, QStringLiteral("Silent")},
        {std::nan(""), 0.0, QStringLiteral("Silent")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(LevelMeter::fillFraction(c.value), c.fill, 0.0001);
        EXPECT_EQ(LevelMeter::accessibleValueText(c.value), c.announced);
    }
}

TEST(LevelMeter, IsOneNamedElementPerChannel) {
    LevelMeter left(QStringLiteral("L"));
    LevelMeter other(QStringLiteral("X"));
    EXPECT_EQ(left.accessibleName(), QStringLiteral("Left song output"));
    // The spoken name is chosen from the short label: "L" gives the left channel, and a label such
    // as "X" falls to the right one.
    EXPECT_EQ(other.accessibleName(), QStringLiteral("Right song output"));
    left.setValue(0.5);
    EXPECT_EQ(AccessibleElement::value(&left), QStringLiteral("-6 dBFS"));
}

TEST(MeterPair, FollowsTheShownLevels) {
    PlaybackMeters meters;
    // The pair is built before the levels are set, so the checks below pass only if it follows
    // later changes. The meters are declared first and so outlive the pair.
    MeterPair pair(meters);
    meters.setLeft(0.25);
    meters.setRight(1.0);
    EXPECT_EQ(pair.left()->value(), 0.25);
    EXPECT_EQ(pair.right()->value(), 1.0);
    EXPECT_EQ(AccessibleElement::value(pair.right()), QStringLiteral("0 dBFS"));
}

TEST(LevelMeter, ColourDependsOnThePositionOnTheScale) {
    LevelMeter meter(QStringLiteral("L"));
    // The first 24 pixels lie before the bar, which leaves 200 for the scale. The two sampled
    // points are therefore at 20 / 200 = 10 % and 198 / 200 = 99 % of it, and the full level of
    // 1.0 makes sure both are lit.
    meter.resize(24 + 200, 16);
    meter.setValue(1.0);
    QImage image(meter.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the window background, so the black fill stays wherever the
    // meter paints nothing.
    meter.render(&image, {}, {}, QWidget::DrawChildren);
    const QColor nearStart = image.pixelColor(24 + 20, 8);
    const QColor nearEnd = image.pixelColor(24 + 198, 8);
    EXPECT_EQ(nearStart, Theme::green());
    EXPECT_GT(nearEnd.red(), 200);
    EXPECT_LT(nearEnd.green(), 120) << "red at 0 dBFS";
}

TEST(ElidedLabel, ShowsOneLineAndTheWholeTextAsTooltipWhenShortened) {
    ElidedLabel label(Qt::ElideRight);
    // Qt holds back resize events for a hidden widget until it is shown, so the label must be
    // visible for the resizes below to shorten its text at once.
    label.show();
    const QString text =
        QStringLiteral("Couldn’t read its sound. [mov] moov atom not found\r\nsong.mp4: Invalid data\n");
    label.setFullText(text);
    label.resize(2000, 20);
    // The "\r\n" pair becomes one space, not two, and the final newline leaves a trailing space.
    EXPECT_EQ(label.text(),
              QStringLiteral("Couldn’t read its sound. [mov] moov atom not found song.mp4: Invalid data "));
    EXPECT_EQ(label.toolTip(), QString());
    label.resize(80, 20);
    EXPECT_FALSE(label.text().contains(QLatin1Char('\n')));
    EXPECT_TRUE(label.text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(label.toolTip(), readableToolTip(text));
    // Shortening affects only what is displayed; the full text keeps its original line breaks.
    EXPECT_EQ(label.fullText(), text);

    // A shortened title holding markup reads as written in its tooltip too, never in bold.
    const QString title = QStringLiteral("<b>Big</b> title & a long tail that cannot fit");
    // The label is still 80 wide from before, so this title is shortened and gets a tooltip.
    label.setFullText(title);
    QTextDocument tip;
    tip.setHtml(label.toolTip());
    EXPECT_EQ(tip.toPlainText(), title);
    // Boldness is a character format that toPlainText drops, so every run of every block is looked
    // at.
    for (QTextBlock block = tip.begin(); block.isValid(); block = block.next())
        for (auto run = block.begin(); !run.atEnd(); ++run)
            EXPECT_NE(run.fragment().charFormat().fontWeight(), QFont::Bold)
                << run.fragment().text().toStdString();
}

TEST(TextLabels, ShowOutsideTextAsWrittenNotAsMarkup) {
    const QString title = QStringLiteral("<h1>Big title</h1> & <b>bold</b>");
    QLabel* plain = textLabel(title, Fonts::system(13), Qt::white);
    auto* elided = new ElidedLabel(Qt::ElideMiddle);
    elided->setFont(Fonts::system(13));
    elided->setFullText(title);
    for (QLabel* label : {plain, static_cast<QLabel*>(elided)}) {
        SCOPED_TRACE(label->metaObject()->className());
        // Neither label has a parent, so each pass of the loop takes ownership of its label and
        // deletes it at the end.
        std::unique_ptr<QLabel> owner(label);
        label->resize(800, 40);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Drawn as a heading, the text would be taller than a line and without its tags.
        const QRect ink = UserInput::inkedArea(label);
        const QFontMetrics metrics(label->font());
        // The ink may differ from the advance width by a few pixels because glyphs have side
        // bearings. Missing tags would make the text far narrower than the tolerance of 4.
        EXPECT_NEAR(ink.width(), metrics.horizontalAdvance(title), 4);
        EXPECT_LE(ink.height(), metrics.height());
    }
}

TEST(ReadableToolTip, ShowsTheTextAsWrittenWrappedAtAReadableWidth) {
    const QString text = QStringLiteral("Zoom in  (Ctrl+=) <b>not bold</b>\nA second line");
    QTextDocument shown;
    shown.setHtml(readableToolTip(text));
    // HTML normally folds repeated spaces and line breaks into one space, so getting the same text
    // back shows that both were encoded along with the tags.
    EXPECT_EQ(shown.toPlainText(), text) << "markup, both spaces and the line break kept";
    EXPECT_EQ(readableToolTip(QString()), QString()) << "no tooltip at all";

    QWidget owner;
    owner.resize(1200, 100);
    owner.show();
    const QString help = QStringLiteral(
        "Click to move the playhead. Drag across the waveform to select a passage. When zoomed in, drag the "
        "top half to select and the bottom half to pan. Drag the white handle below to scrub.");
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), readableToolTip(help), &owner);
    QLabel* tip = nullptr;
    // QToolTip gives no access to its window, so the test looks for Qt's internal QTipLabel among
    // the top-level widgets and polls until one is visible. The ASSERT protects the uses of tip
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = qobject_cast<QLabel*>(widget);
        return tip != nullptr;
    }));
    const QFontMetrics metrics(tip->font());
    // The extra 30 pixels leave room for margins. The help text has about 180 characters, so a
    // limit of 80 forces it onto several lines.
    EXPECT_LE(tip->width(), 80 * metrics.averageCharWidth() + 30) << "at most about 80 characters a line";
    EXPECT_GE(tip->height(), 2 * metrics.lineSpacing()) << "wrapped onto more lines";
    QToolTip::hideText();
}

TEST(TimeReadout, ShowsTheTimeWithHundredthsAndTheLength) {
    TimeReadout readout;
    // 65.25 seconds is one minute and 5.25 seconds, with the seconds padded to two digits. The
    // length of 200 is 3 × 60 + 20 and shows no hundredths.
    readout.setTime(65.25, 200);
    EXPECT_EQ(readout.timeText(), QStringLiteral("1:05.25"));
    EXPECT_EQ(readout.durationText(), QStringLiteral("/ 3:20"));
    EXPECT_EQ(readout.accessibleName(), QStringLiteral("1:05.25 / 3:20"));
}

TEST(TransportButton, DisabledDrawsTheFadedCircleInAFadedView) {
    // The braces matter: with round ones, this line would declare a function instead of creating a
    // button.
    TransportButton button{QString()};
    button.resize(44, 44);
    button.setEnabled(false);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    button.render(&image, {}, {}, QWidget::DrawChildren);
    // A point inside the circle, away from its border: the accent at 0.35 inside a view at 0.6.
    const QColor drawn = image.pixelColor(22, 8);
    // The two opacities multiply to 0.21. Over black nothing else adds to the colour, so a channel
    // of 200 would come out at 42; the tolerance of 3 absorbs rounding to 8 bits.
    const double strength = 0.35 * 0.6;
    EXPECT_NEAR(drawn.red(), Theme::accent().red() * strength, 3);
    EXPECT_NEAR(drawn.blue(), Theme::accent().blue() * strength, 3);
}

TEST(RoundButtons, OnlyTheCircleTakesClicks) {
    RoundIconButton button(QStringLiteral("backward.end.fill"));
    button.resize(32, 32);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The circle has its centre at (16, 16) and a radius of at most 16, while this point is about
    // 21 away from the centre, inside the square widget but outside the circle.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 0) << "a corner outside the circle";
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks, 1);
}

TEST(Symbols, EverySymbolOfTheWindowCanBeDrawn) {
    const QStringList used = {
        "arrow.down.circle",
        "arrow.left.and.right",
        "arrow.up.left.and.arrow.down.right",
        "backward.end.fill",
        "clock.arrow.circlepath",
        "film",
        "film.stack",
        "folder",
        "line.3.horizontal",
        "metronome",
        "minus.magnifyingglass",
        "music.note",
        "pause.fill",
        "play.fill",
        "play.rectangle",
        "plus.magnifyingglass",
        "repeat",
        "slider.horizontal.3",
        "speaker.slash.fill",
        "speaker.wave.2.fill",
        "square.and.arrow.up",
        "stop.fill",
        "tuningfork",
        "xmark",
    };
    for (const QString& symbol : used) {
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_TRUE(Symbols::names().contains(symbol));
        const QImage drawn = Symbols::pixmap(symbol, 24, Qt::white).toImage();
        // A null image ends the test here, because the pixel count below would have nothing to
        // read.
        ASSERT_FALSE(drawn.isNull());
        int inked = 0;
        // Counts the pixels that are more than half opaque. A symbol that is listed but draws
        // nothing would pass the null check and fail this one.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                inked += qAlpha(drawn.pixel(x, y)) > 128;
        EXPECT_GT(inked, 10);
    }
    EXPECT_TRUE(Symbols::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::white).isNull());
}

TEST(AppCommand, RawValuesRoundTripAndNothingElseIsACommand) {
    for (const AppCommand::Value value :
         {AppCommand::openSong, AppCommand::searchYouTube, AppCommand::exportAudio, AppCommand::savePicture,
          AppCommand::playPause, AppCommand::returnToStart, AppCommand::toggleLoop, AppCommand::zoomIn,
          AppCommand::zoomOut, AppCommand::zoomFit, AppCommand::addSection, AppCommand::updateSection,
          AppCommand::loopOneBar, AppCommand::loopTwoBars, AppCommand::loopFourBars,
          AppCommand::loopEightBars}) {
        const AppCommand command(value);
        EXPECT_EQ(AppCommand::from(command.rawValue()), command);
    }
    // The round trip above would still pass if a raw value were renamed, so one string is pinned
    // exactly.
    EXPECT_EQ(AppCommand(AppCommand::zoomFit).rawValue(), QStringLiteral("zoomFit"));
    // Lookup is exact: a different case, an added space or an empty text gives no command.
    for (const char* text : {"ZoomFit", "zoomfit", "", "zoom Fit"})
        EXPECT_FALSE(AppCommand::from(QLatin1String(text))) << text;
}

TEST(AppCommand, LoopBarsChoicesCountTheirBarsAndTheirKeysAreDistinct) {
    QStringList titles;
    QList<QKeySequence> keys;
    for (const AppCommand command : LoopBarsChoices::commands) {
        titles.append(LoopBarsChoices::title(command));
        keys.append(command.shortcut());
    }
    EXPECT_EQ(titles, (QStringList{"1 Bar", "2 Bars", "4 Bars", "8 Bars"}));
    // A command that does not loop bars has no bar count at all, rather than a count of zero.
    EXPECT_FALSE(AppCommand(AppCommand::zoomIn).barCount());
    // No other command may answer to a Loop Bars key.
    for (const AppCommand::Value value :
         {AppCommand::openSong, AppCommand::searchYouTube, AppCommand::exportAudio, AppCommand::savePicture,
          AppCommand::returnToStart, AppCommand::toggleLoop, AppCommand::zoomIn, AppCommand::zoomOut,
          AppCommand::zoomFit, AppCommand::addSection, AppCommand::updateSection})
        EXPECT_FALSE(keys.contains(AppCommand(value).shortcut()))
            << AppCommand(value).rawValue().toStdString();
    // The loop above compares these keys only with those of other commands. A set drops
    // duplicates, so a size of 4 shows that the four also differ among themselves.
    EXPECT_EQ(QSet<QKeySequence>(keys.begin(), keys.end()).size(), 4);
}

TEST(AppCommand, SendPostsTheRawValue) {
    QStringList received;
    const auto connection = QObject::connect(&AppCommand::notification(), &AppCommandNotification::posted,
                                             [&](const QString& object) { received.append(object); });
    // No event loop runs before the check, so the signal has to be delivered before send returns.
    AppCommand(AppCommand::zoomIn).send();
    // The notification object outlives this test and the lambda refers to the local list, so a
    // connection left in place would write to a dead variable on the next send.
    QObject::disconnect(connection);
    EXPECT_EQ(received, QStringList{QStringLiteral("zoomIn")});
}

TEST(HelpText, NamesTheShortcutAfterTwoSpaces) {
    // The expected strings fix the default keys as well as the layout. The double space before the
    // bracket is the kind of spacing readableToolTip has to preserve.
    EXPECT_EQ(helpText(QStringLiteral("Zoom out"), AppCommand(AppCommand::zoomOut).shortcut()),
              QStringLiteral("Zoom out  (Ctrl+-)"));
    EXPECT_EQ(helpText(QStringLiteral("Back to the start"), AppCommand(AppCommand::returnToStart).shortcut()),
              QStringLiteral("Back to the start  (Ctrl+Left)"));
}
