/*
 * Builds the tempo controls and turns their input into target and original tempos in the model.
 * The widgets take their values back from the model: its signals run refresh(), while the number
 * field and the speed trainer follow the model by themselves. A change of the original tempo goes
 * through setSource(), which moves the target along with it. The sound follows through
 * updateRate(), called on each targetBPMChanged and directly by setTarget() and setSource().
 */
#include "ui/controls/TempoControls.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/controls/SpeedTrainerControls.h"
#include "ui/controls/TargetBPMField.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/SteppedSlider.h"
#include "ui/widgets/Stepper.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bounds in BPM for the stepper, the slider, the quick speeds, the original tempo, and halving or
// doubling the target.
constexpr double slowest = 40;
constexpr double fastest = 240;

double limited(double bpm) {
    return std::clamp(bpm, slowest, fastest);
}

} // namespace

TempoControls::TempoControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_field(new TargetBPMField(model)),
      m_stepper(new Stepper(slowest, fastest, 1, QStringLiteral("Change target BPM"))),
      m_slider(new SteppedSlider(slowest, fastest, 0.5, QStringLiteral("Target tempo"))),
      m_original(textLabel(QString(), Fonts::caption(), Theme::secondaryText())) {
    auto* column = ControlRows::column(this, 6);

    column->addLayout(
        ControlRows::headingRow(QStringLiteral("Tempo"), QStringLiteral("metronome"), m_field, m_stepper));
    // Sets only the target; the playing rate follows through the targetBPMChanged connection at
    // the end of this constructor.
    connect(m_stepper, &Stepper::moved, this, [this](double bpm) { m_model.setTargetBPM(bpm); });

    column->addWidget(m_slider);
    connect(m_slider, &SteppedSlider::moved, this, [this](double bpm) { m_model.setTargetBPM(bpm); });

    auto* speeds = ControlRows::row(6);
    for (const int percent : {50, 75, 90, 100}) {
        QPushButton* button = ControlRows::smallButton(QString::number(percent) + QLatin1Char('%'));
        button->setToolTip(QStringLiteral("Quick practice speeds, relative to the original tempo"));
        speeds->addWidget(button);
        // The original tempo is read at the click, not when the button is made. With an original
        // of 120, 75% gives 90; with 70, 50% gives 35, which setTarget() raises to 40.
        connect(button, &QPushButton::clicked, this,
                [this, percent] { setTarget(m_model.sourceBPM() * percent / 100); });
    }
    speeds->addStretch(1);
    column->addLayout(speeds);

    column->addWidget(m_original);

    m_options = new DisclosureGroup(QStringLiteral("Tempo options"), makeOptions());
    column->addWidget(m_options);
    m_trainer = new SpeedTrainerControls(model);
    column->addWidget(m_trainer);

    // Writes to labels and rows that makeOptions() creates, so the options must be built first.
    refresh();
    for (const auto changed :
         {&TempoModel::targetBPMChanged, &TempoModel::sourceBPMChanged, &TempoModel::detectedBPMChanged,
          &TempoModel::playingChanged, &TempoModel::gridBPMChanged})
        connect(&model, changed, this, &TempoControls::refresh);
    // Every change of the practice tempo, from any control, reaches the playing sound.
    connect(&model, &TempoModel::targetBPMChanged, this, [this] { m_model.updateRate(); });
}

// Creates the rows that refresh() later hides, disables or fills, and returns the widget that the
// group shows.
QWidget* TempoControls::makeOptions() {
    auto* options = new QWidget;
    auto* column = ControlRows::column(options, 6);

    // A widget and not a bare layout, so that refresh() can disable the whole row with one call.
    m_originalRow = new QWidget;
    auto* original = ControlRows::row(6);
    original->addWidget(textLabel(QStringLiteral("Original"), Fonts::caption(), Theme::primaryText()));
    QPushButton* halveSource =
        ControlRows::smallButton(QStringLiteral("½"), QStringLiteral("Halve original BPM"));
    QPushButton* doubleSource =
        ControlRows::smallButton(QStringLiteral("2×"), QStringLiteral("Double original BPM"));
    original->addWidget(halveSource);
    original->addWidget(doubleSource);
    m_detected = textLabel(QString(), Fonts::caption(), Theme::secondaryText());
    original->addWidget(m_detected);
    original->addStretch(1);
    // The beat grid's tempo, under the detected one: one click makes it the original.
    m_gridRow = new QWidget;
    auto* grid = ControlRows::row(6);
    m_gridTempo = textLabel(QString(), Fonts::caption(), Theme::secondaryText());
    m_useGridTempo = ControlRows::smallButton(QStringLiteral("Use"));
    m_useGridTempo->setToolTip(QStringLiteral("Make the beat grid’s tempo the original BPM"));
    grid->addWidget(m_gridTempo);
    grid->addWidget(m_useGridTempo);
    grid->addStretch(1);
    m_gridRow->setLayout(grid);
    auto* originalRows = ControlRows::column(m_originalRow, 6);
    originalRows->addLayout(original);
    // Being inside m_originalRow, the grid row is locked along with the halve and double buttons
    // during playback.
    originalRows->addWidget(m_gridRow);
    column->addWidget(m_originalRow);
    connect(halveSource, &QPushButton::clicked, this, [this] { rescaleSource(0.5); });
    connect(doubleSource, &QPushButton::clicked, this, [this] { rescaleSource(2); });
    connect(m_useGridTempo, &QPushButton::clicked, this, [this] { setSource(m_model.gridBPM()); });

    auto* target = ControlRows::row(6);
    target->addWidget(textLabel(QStringLiteral("Target"), Fonts::caption(), Theme::primaryText()));
    QPushButton* halveTarget =
        ControlRows::smallButton(QStringLiteral("½"), QStringLiteral("Halve target BPM"));
    QPushButton* doubleTarget =
        ControlRows::smallButton(QStringLiteral("2×"), QStringLiteral("Double target BPM"));
    QPushButton* resetTarget = ControlRows::smallButton(QStringLiteral("Reset BPM"));
    target->addWidget(halveTarget);
    target->addWidget(doubleTarget);
    target->addWidget(resetTarget);
    target->addStretch(1);
    column->addLayout(target);
    // Halving needs only the lower bound and doubling only the upper one: 60 would become 30 and
    // stops at 40, while 150 would become 300 and stops at 240.
    connect(halveTarget, &QPushButton::clicked, this,
            [this] { m_model.setTargetBPM(std::max(m_model.targetBPM() * 0.5, slowest)); });
    connect(doubleTarget, &QPushButton::clicked, this,
            [this] { m_model.setTargetBPM(std::min(m_model.targetBPM() * 2, fastest)); });
    connect(resetTarget, &QPushButton::clicked, this, [this] { m_model.setTargetBPM(m_model.sourceBPM()); });
    return options;
}

// Calls updateRate() itself, so the rate is refreshed even if the target already had this value
// and no change is signalled.
void TempoControls::setTarget(double bpm) {
    m_model.setTargetBPM(limited(bpm));
    m_model.updateRate();
}

// Not reversible once a bound cuts in: halving 70 gives 35, kept at 40, and doubling that gives
// 80.
void TempoControls::rescaleSource(double factor) {
    setSource(m_model.sourceBPM() * factor);
}

void TempoControls::setSource(double bpm) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // Without it, a missing tempo of 0 would be clamped to 40 and stored as the original.
    if (!(bpm > 0))
        return;
    m_model.setSourceBPM(limited(bpm));
    // The target is read back from the model after the original is stored, so it takes the limited
    // value and not the raw `bpm`. Swapping the two lines would copy the old original.
    m_model.setTargetBPM(m_model.sourceBPM());
    m_model.updateRate();
}

void TempoControls::refresh() {
    // The floor of 1 keeps the division valid when the original tempo is 0.
    const double speed = m_model.targetBPM() / std::max(m_model.sourceBPM(), 1.0);
    const QString target = numberText("%.1f BPM", m_model.targetBPM());
    m_stepper->showValue(m_model.targetBPM(), target);
    m_slider->showValue(m_model.targetBPM(), target);
    // The speed is shown as a signed difference: a target of 90 over an original of 120 is 0.75,
    // shown as -25.0%.
    m_original->setText(
        numberText("Original %.1f BPM   ·   %+.1f%% speed", m_model.sourceBPM(), (speed - 1) * 100));
    m_detected->setText(numberText("Detected %.1f", m_model.detectedBPM()));
    // A grid tempo of 0 means there is nothing to offer, so the row with its button disappears.
    m_gridRow->setVisible(m_model.gridBPM() > 0);
    m_gridTempo->setText(numberText("Beat grid %.1f BPM", m_model.gridBPM()));
    // The original tempo is not reinterpreted while the song plays.
    m_originalRow->setEnabled(!m_model.playing());
}
