/*
 * Builds the row of loop, section, grid and zoom controls and keeps it in step with the model and
 * the viewport. Clicks go out either as direct calls on the model or as signals for zooming,
 * adding a section and looping bars. The answer comes back through change signals, each leading to
 * a refresh method that reads the state anew, so the controls hold no state of their own that
 * counts. Refreshes that set the slider or the snap switch block its signals, or they would be
 * taken for user input.
 */
#include "ui/waveform/WaveformToolbar.h"

#include "engine/TempoModel.h"
#include "engine/TempoTime.h"
#include "platform/NumberText.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformLabels.h"
#include "ui/waveform/WaveformViewport.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/HelpText.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Symbols.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// The slider is logarithmic: equal distances multiply the zoom by equal factors, and this many
// positions double it.
constexpr int positionsPerDoubling = 100;
// The logarithm is rounded to whole doublings, so the range ends exactly at the maximum zoom only
// if that is a power of two: 1024 gives 10 × 100 = 1000.
const int maximumSliderPosition =
    int(std::lround(std::log2(WaveformViewport::maximumZoom))) * positionsPerDoubling;

QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    ButtonStyles::setStyle(button, ButtonStyle::Bordered);
    ButtonStyles::setControlSize(button, ControlSize::Regular);
    return button;
}

// An icon-only zoom button: the magnifier at the size of a 17-point glyph in a 32 × 28 frame.
QPushButton* makeZoomButton(const QString& symbol, const QString& objectName, const QString& name,
                            const QString& help, QWidget* parent) {
    QPushButton* button = makeButton(QString(), objectName, parent);
    button->setIcon(Symbols::icon(symbol, Theme::primaryText()));
    const int glyph = Symbols::boxSize(17);
    button->setIconSize(QSize(glyph, glyph));
    // Leaves the whole fixed frame to the glyph.
    button->setStyleSheet(QStringLiteral("padding: 0px;"));
    button->setFixedSize(32, 28);
    button->setAccessibleName(name);
    button->setToolTip(help);
    return button;
}

} // namespace

WaveformToolbar::WaveformToolbar(TempoModel& model, WaveformViewport& viewport, QWidget* parent)
    : QWidget(parent), m_model(model), m_viewport(viewport),
      m_loopSwitch(makeButton(QStringLiteral("Loop"), QStringLiteral("loopSwitch"), this)),
      m_clearLoop(makeButton(QStringLiteral("Clear Loop"), QStringLiteral("clearLoop"), this)),
      m_passage(waveformSecondaryLabel(Fonts::callout(), this)),
      m_addSection(makeButton(QStringLiteral("Add Section"), QStringLiteral("addSection"), this)),
      m_updateSection(makeButton(QStringLiteral("Update Section"), QStringLiteral("updateSection"), this)),
      m_grid(makeButton(QString(), QStringLiteral("grid"), this)),
      m_zoomOut(makeZoomButton(
          QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoomOut"), QStringLiteral("Zoom out"),
          helpText(QStringLiteral("Zoom out"), AppCommand(AppCommand::zoomOut).shortcut()), this)),
      m_zoomSlider(new Slider(this)),
      m_zoomIn(makeZoomButton(
          QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoomIn"), QStringLiteral("Zoom in"),
          helpText(QStringLiteral("Zoom in"), AppCommand(AppCommand::zoomIn).shortcut()), this)),
      m_zoomText(waveformSecondaryLabel(Fonts::callout(), this)),
      m_fit(makeButton(QStringLiteral("Fit"), QStringLiteral("fit"), this)) {
    m_loopSwitch->setCheckable(true);
    m_loopSwitch->setToolTip(
        helpText(QStringLiteral("Repeat the passage between the green and orange markers"),
                 AppCommand(AppCommand::toggleLoop).shortcut()));
    m_clearLoop->setIcon(Symbols::icon(QStringLiteral("xmark"), Theme::primaryText()));
    m_clearLoop->setToolTip(QStringLiteral("Remove the loop markers and turn looping off"));
    m_passage->setObjectName(QStringLiteral("passage"));
    m_addSection->setIcon(Symbols::icon(QStringLiteral("plus"), Theme::primaryText()));
    m_addSection->setToolTip(helpText(QStringLiteral("Keep the loop, or the visible part of the song, as a section"),
                                      AppCommand(AppCommand::addSection).shortcut()));
    m_updateSection->setToolTip(helpText(QStringLiteral("Give the chosen section the loop markers’ place"),
                                         AppCommand(AppCommand::updateSection).shortcut()));

    m_grid->setToolTip(QStringLiteral("The beat grid: beats in a bar, snapping loop markers to beats, and looping "
                                      "whole bars from the bar under the playhead"));
    // makeGridMenu() also sets m_snap, so it must run before the first refreshGrid(), which uses
    // both the menu and the switch.
    m_grid->setMenu(makeGridMenu());

    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setRange(0, maximumSliderPosition);
    // An arrow key moves a tenth of a doubling, a factor of about 1.07; a page step doubles or
    // halves the zoom.
    m_zoomSlider->setSingleStep(positionsPerDoubling / 10);
    m_zoomSlider->setPageStep(positionsPerDoubling);
    m_zoomSlider->setMinimumWidth(80);
    m_zoomSlider->setMaximumWidth(150);
    m_zoomSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_zoomSlider->setAccessibleName(QStringLiteral("Waveform zoom"));
    m_zoomText->setObjectName(QStringLiteral("zoomText"));
    m_zoomText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width keeps the controls beside it in place as the number of digits changes.
    m_zoomText->setFixedWidth(40);
    m_fit->setFont(Fonts::system(13, QFont::DemiBold));
    m_fit->setMinimumSize(34, 28);
    m_fit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_fit->setToolTip(
        helpText(QStringLiteral("Show the whole song"), AppCommand(AppCommand::zoomFit).shortcut()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_loopSwitch);
    row->addWidget(m_clearLoop);
    row->addWidget(m_passage);
    row->addWidget(m_addSection);
    row->addWidget(m_updateSection);
    row->addWidget(m_grid);
    // Takes up the spare width, which pushes the zoom controls to the right edge.
    row->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(8);
    zoomRow->addWidget(m_zoomOut);
    zoomRow->addWidget(m_zoomSlider);
    zoomRow->addWidget(m_zoomIn);
    zoomRow->addWidget(m_zoomText);
    zoomRow->addWidget(m_fit);
    row->addLayout(zoomRow);

    connect(m_loopSwitch, &QPushButton::clicked, this, [this] {
        // The switch only asks; the model's state decides what it shows.
        m_model.toggleLoop();
        // A click has already flipped the checkable button. If the model leaves looping as it was,
        // no change signal need follow, so the button is set back from the model here.
        refreshLoop();
    });
    connect(m_clearLoop, &QPushButton::clicked, &model, &TempoModel::clearLoop);
    connect(m_addSection, &QPushButton::clicked, this, &WaveformToolbar::addSectionRequested);
    connect(m_updateSection, &QPushButton::clicked, &model, &TempoModel::updateSection);
    // The buttons halve or double the viewport's exact zoom, not the slider's rounded one: from 3
    // they ask for 1.5 or 6.
    connect(m_zoomOut, &QPushButton::clicked, this,
            [this] { Q_EMIT zoomRequested(m_viewport.zoom() * 0.5, true); });
    connect(m_zoomIn, &QPushButton::clicked, this,
            [this] { Q_EMIT zoomRequested(m_viewport.zoom() * 2, true); });
    connect(m_fit, &QPushButton::clicked, this, [this] { Q_EMIT zoomRequested(1, true); });
    // Arrives only for moves of the slider itself, because refreshZoom() blocks this signal while
    // it sets the value.
    connect(m_zoomSlider, &QSlider::valueChanged, this,
            [this](int position) { Q_EMIT zoomRequested(zoomAtSliderPosition(position), false); });

    for (const auto changed : {&TempoModel::loopEnabledChanged, &TempoModel::loopStartChanged,
                               &TempoModel::loopEndChanged, &TempoModel::durationChanged})
        connect(&model, changed, this, &WaveformToolbar::refreshLoop);
    // The loop markers matter here as well as the sections, since "Update Section" is enabled by
    // comparing the two.
    for (const auto changed : {&TempoModel::loopStartChanged, &TempoModel::loopEndChanged,
                               &TempoModel::sectionsChanged, &TempoModel::selectedSectionChanged})
        connect(&model, changed, this, &WaveformToolbar::refreshSection);
    for (const auto changed :
         {&TempoModel::beatsChanged, &TempoModel::beatsPerBarChanged, &TempoModel::snapToBeatsChanged})
        connect(&model, changed, this, &WaveformToolbar::refreshGrid);
    // Disabling the toolbar disables all its controls at once; those that a refresh has disabled
    // stay so when it is enabled again.
    connect(&model, &TempoModel::durationChanged, this, [this] { setEnabled(m_model.duration() > 0); });
    connect(&viewport, &WaveformViewport::zoomChanged, this, &WaveformToolbar::refreshZoom);
    setEnabled(model.duration() > 0);
    // Signals tell only of later changes, so each group is brought up to date once by hand.
    refreshLoop();
    refreshSection();
    refreshZoom();
    refreshGrid();
}

// Multiples of 3 above 3 get an 8 below the line, so 6 gives "6/8" and 12 gives "12/8", while 3
// and 4 give "3/4" and "4/4".
QString WaveformToolbar::barLengthName(int beatsPerBar) {
    // Bars of 6 and 12 beats are counted in eighths.
    return QStringLiteral("%1/%2").arg(beatsPerBar).arg(beatsPerBar % 3 == 0 && beatsPerBar > 3 ? 8 : 4);
}

// Builds the menu once; refreshGrid() later sets its check marks. The menu and its actions are
// owned through their parents, so nothing here needs deleting.
QMenu* WaveformToolbar::makeGridMenu() {
    auto* menu = new QMenu(this);
    // An action group is exclusive by default, so choosing one bar length unchecks the others.
    auto* lengths = new QActionGroup(menu);
    for (const int beats : {4, 3, 6, 12}) {
        QAction* length = menu->addAction(barLengthName(beats));
        length->setCheckable(true);
        // The data holds the beat count and also marks the action as a bar length: refreshGrid()
        // skips actions without data.
        length->setData(beats);
        lengths->addAction(length);
        // triggered() comes from a user's choice and not from setChecked(), so refreshing the
        // check marks does not call the model.
        connect(length, &QAction::triggered, this, [this, beats] { m_model.setBeatsPerBar(beats); });
    }
    menu->addSeparator();
    m_snap = menu->addAction(QStringLiteral("Snap to Beats"));
    m_snap->setCheckable(true);
    m_snap->setToolTip(QStringLiteral("Dragged loop markers land on the nearest beat; hold Shift to place them freely"));
    // Unlike triggered(), toggled() also fires when code changes the check mark, which is why
    // refreshGrid() blocks it.
    connect(m_snap, &QAction::toggled, &m_model, &TempoModel::setSnapToBeats);
    QMenu* loopBars = menu->addMenu(QStringLiteral("Loop Bars"));
    for (const AppCommand command : LoopBarsChoices::commands) {
        QAction* choice = loopBars->addAction(LoopBarsChoices::title(command));
        // Shown as a reminder; the Playback menu's items own the keys.
        choice->setShortcut(command.shortcut());
        // This context limits the key to the menu having focus, so it does not compete with the
        // Playback menu's item for the same key.
        choice->setShortcutContext(Qt::WidgetShortcut);
        // The count is read without a test, so every command in LoopBarsChoices::commands must
        // have one.
        const int bars = *command.barCount();
        connect(choice, &QAction::triggered, this, [this, bars] { Q_EMIT loopBarsRequested(bars); });
    }
    return menu;
}

void WaveformToolbar::refreshGrid() {
    m_grid->setVisible(!m_model.beats().isEmpty());
    // The button tells the grid's state: its bar length, and whether markers snap.
    const QString length = barLengthName(m_model.beatsPerBar());
    m_grid->setText(m_model.snapToBeats() ? length + QStringLiteral(" · Snap") : length);
    // The separator, the snap switch and the submenu carry no data and are passed over.
    for (QAction* choice : m_grid->menu()->actions())
        if (choice->data().isValid())
            choice->setChecked(choice->data().toInt() == m_model.beatsPerBar());
    // Holds until the method ends, so setting the check mark does not call setSnapToBeats() on the
    // model.
    const QSignalBlocker quiet(m_snap);
    m_snap->setChecked(m_model.snapToBeats());
}

// Zooms below 1 count as 1, and the result stops at the slider's end. Zoom 3 gives log2(3) × 100 ≈
// 158.5, just under the half, so position 158.
int WaveformToolbar::sliderPosition(double zoom) {
    const double position = std::log2(std::max(zoom, 1.0)) * positionsPerDoubling;
    return int(std::lround(std::min(position, double(maximumSliderPosition))));
}

// The inverse of sliderPosition() except for its rounding: position 158 gives about 2.99, not 3.
double WaveformToolbar::zoomAtSliderPosition(int position) {
    return std::exp2(double(position) / positionsPerDoubling);
}

void WaveformToolbar::refreshLoop() {
    const bool looping = m_model.loopEnabled();
    const auto passage = m_model.selectedPassage();
    // setChecked() does not emit clicked(), so this does not toggle the model's loop again.
    m_loopSwitch->setChecked(looping);
    // White on the accent fill while on, in the accent colour while off.
    m_loopSwitch->setIcon(
        Symbols::icon(QStringLiteral("repeat"), looping ? QColor(Qt::white) : Theme::accent()));
    // Looping without a passage, or a passage without looping, is enough to leave something to
    // clear.
    m_clearLoop->setVisible(looping || passage.has_value());
    m_passage->setVisible(passage.has_value());
    if (passage)
        m_passage->setText(tempoTime(passage->first, true) + QStringLiteral(" – ") +
                           tempoTime(passage->second, true));
}

void WaveformToolbar::refreshSection() {
    const int chosen = m_model.selectedSection();
    // A negative index means that no section is chosen; returning below keeps it from being used
    // to look one up.
    m_updateSection->setVisible(chosen >= 0);
    if (chosen < 0)
        return;
    // Only markers moved away from the section give it something to take.
    const PracticeSection& section = m_model.sections()[chosen];
    // One differing edge is enough. The comparison is exact, so even a tiny move enables the
    // button.
    m_updateSection->setEnabled(section.start != m_model.loopStart() || section.end != m_model.loopEnd());
}

void WaveformToolbar::refreshZoom() {
    const double zoom = m_viewport.zoom();
    {
        // Showing the zoom must not read as the user moving the slider.
        const QSignalBlocker quiet(m_zoomSlider);
        // The position is rounded, so an unblocked signal would ask for a slightly different zoom,
        // such as 2.99 in place of 3.
        m_zoomSlider->setValue(sliderPosition(zoom));
    }
    // The slider's text has one decimal and the label none: 3.4 is given as "3.4×" and shown as
    // "3×".
    m_zoomSlider->setValueText(numberText("%.1f×", zoom));
    m_zoomText->setText(numberText("%.0f×", zoom));
    // Buttons that could lead no further are disabled: at zoom 1 there is nothing to zoom out of
    // or to fit.
    m_zoomOut->setEnabled(zoom > 1);
    m_zoomIn->setEnabled(zoom < WaveformViewport::maximumZoom);
    m_fit->setEnabled(zoom > 1);
}
