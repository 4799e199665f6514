/*
 * Changes the pitch through a stepper and a slider for semitones and a second slider for cents in
 * a folding group. An input writes its value to the model and leaves the display alone; the
 * model's change signals then run refresh(), which sets the labels and controls. This keeps the
 * stepper and the slider together without either knowing of the other, and shows changes made
 * elsewhere as well.
 */
#include "ui/controls/KeyControls.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/controls/ConcertPitchControls.h"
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

namespace {

// Shared by the stepper and the slider, so that both end at the same shift, half an octave down or
// up.
constexpr double lowestShift = -6;
constexpr double highestShift = 6;

} // namespace

KeyControls::KeyControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_semitones(textLabel(QString(), Fonts::subheadline(), Theme::primaryText())),
      m_stepper(new Stepper(lowestShift, highestShift, 1, QStringLiteral("Change semitones"))),
      m_slider(new SteppedSlider(lowestShift, highestShift, 1, QStringLiteral("Key shift in semitones"))),
      m_concertPitch(new ConcertPitchControls(model)) {
    auto* column = ControlRows::column(this, 6);

    column->addLayout(
        ControlRows::headingRow(QStringLiteral("Key"), QStringLiteral("tuningfork"), m_semitones, m_stepper));
    connect(m_stepper, &Stepper::moved, this, [this](double semitones) { m_model.setSemitones(semitones); });

    column->addWidget(m_slider);
    connect(m_slider, &SteppedSlider::moved, this,
            [this](double semitones) { m_model.setSemitones(semitones); });

    column->addWidget(m_concertPitch);

    // makeFineTuning() creates m_cents and m_centsText, which refresh() uses without a null test,
    // so this must come before the first refresh().
    m_fineTuning = new DisclosureGroup(QStringLiteral("Fine tuning"), makeFineTuning());
    column->addWidget(m_fineTuning);

    // The labels start out empty and the signals report later changes only, so the present values
    // are filled in here.
    refresh();
    for (const auto changed : {&TempoModel::semitonesChanged, &TempoModel::fineCentsChanged})
        connect(&model, changed, this, &KeyControls::refresh);
    // Every change of the key shift, from any control, reaches the playing sound.
    connect(&model, &TempoModel::semitonesChanged, this, [this] { m_model.updatePitch(); });
}

QWidget* KeyControls::makeFineTuning() {
    auto* fine = new QWidget;
    auto* column = ControlRows::column(fine, 6);
    auto* row = ControlRows::row(8);
    m_cents = new SteppedSlider(-100, 100, 1, QStringLiteral("Fine tuning in cents"));
    m_centsText = textLabel(QString(), Fonts::caption(), Theme::primaryText());
    row->addWidget(m_cents, 1);
    row->addWidget(m_centsText);
    column->addLayout(row);
    QPushButton* reset = ControlRows::smallButton(QStringLiteral("Reset Pitch"));
    column->addWidget(reset, 0, Qt::AlignLeft);
    connect(m_cents, &SteppedSlider::moved, this, [this](double cents) { m_model.setFineCents(cents); });
    // The same model call that "Reset All" makes for the pitch.
    connect(reset, &QPushButton::clicked, this, [this] { m_model.resetTuning(); });
    return fine;
}

void KeyControls::refresh() {
    // One text goes to the label, the stepper and the slider, so they can't disagree. The plus
    // flag writes the sign for zero and above too: a shift of 3 reads "+3 semitones".
    const QString semitones = numberText("%+.0f semitones", m_model.semitones());
    m_semitones->setText(semitones);
    m_stepper->showValue(m_model.semitones(), semitones);
    m_slider->showValue(m_model.semitones(), semitones);
    // One decimal keeps a fraction of a cent visible, although the slider itself moves in whole
    // cents.
    const QString cents = numberText("%+.1f cents", m_model.fineCents());
    m_cents->showValue(m_model.fineCents(), cents);
    m_centsText->setText(cents);
}
