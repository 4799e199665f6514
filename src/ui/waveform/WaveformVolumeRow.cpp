/*
 * Ties a mute button, a slider and a percentage label to the model in both directions. A click or
 * a slider move goes to the model only; the model's change signals then bring the row up to date,
 * so a change made elsewhere shows up in the same way. The constructor connects everything first
 * and then runs both refreshes once, to show the state the model already has.
 */
#include "ui/waveform/WaveformVolumeRow.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformLabels.h"
#include "ui/widgets/AccessibleElement.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The platform's orange, for the muted speaker.
const QColor mutedColour = QColor::fromRgbF(1.0f, 0.62f, 0.04f);
// One slider step is one percent: step 80 stands for a volume of 0.8.
constexpr int percentSteps = 100;

} // namespace

WaveformVolumeRow::WaveformVolumeRow(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_mute(new QPushButton(this)), m_slider(new Slider(this)),
      m_percent(waveformSecondaryLabel(Fonts::caption(), this)) {
    m_mute->setObjectName(QStringLiteral("mute"));
    ButtonStyles::setStyle(m_mute, ButtonStyle::Borderless);
    m_mute->setFixedWidth(18);
    const int glyph = Symbols::boxSize(13);
    m_mute->setIconSize(QSize(glyph, glyph));
    m_slider->setObjectName(QStringLiteral("volume"));
    m_slider->setRange(0, percentSteps);
    m_slider->setPageStep(5);
    m_slider->setAccessibleName(QStringLiteral("Song volume"));
    m_percent->setObjectName(QStringLiteral("volumeText"));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width keeps the slider from changing length as the text goes from "5%" to "100%".
    m_percent->setFixedWidth(32);
    // The slider announces the same percentage.
    AccessibleElement::hide(m_percent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_mute);
    row->addWidget(m_slider, 1);
    row->addWidget(m_percent);

    connect(m_mute, &QPushButton::clicked, &model, &TempoModel::toggleMute);
    // The cast comes before the division: 37 / 100 in whole numbers would give 0 instead of 0.37.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int percent) { m_model.setVolume(double(percent) / percentSteps); });
    connect(&model, &TempoModel::isMutedChanged, this, &WaveformVolumeRow::refreshMute);
    connect(&model, &TempoModel::volumeChanged, this, &WaveformVolumeRow::refreshVolume);
    refreshMute();
    refreshVolume();
}

QString WaveformVolumeRow::percentText(double volume) {
    // std::lround() returns a long, which is why the format has %ld; 0.804 becomes 80.4 and then
    // "80%".
    return numberText("%ld%%", std::lround(volume * percentSteps));
}

void WaveformVolumeRow::refreshMute() {
    const bool muted = m_model.isMuted();
    m_mute->setIcon(muted ? Symbols::icon(QStringLiteral("speaker.slash.fill"), mutedColour)
                          : Symbols::icon(QStringLiteral("speaker.wave.2.fill"), Theme::secondaryText()));
    // Names what a click will do, not the present state, so it has to change together with the
    // icon.
    const QString action = muted ? QStringLiteral("Unmute song") : QStringLiteral("Mute song");
    m_mute->setAccessibleName(action);
    m_mute->setToolTip(action);
}

void WaveformVolumeRow::refreshVolume() {
    const double volume = m_model.volume();
    {
        // Showing the model's volume must not write it back rounded to the slider's steps.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround(volume * percentSteps)));
    }
    // The label and the slider's value text share one string, so what is seen and what is
    // announced agree.
    const QString percent = percentText(volume);
    m_percent->setText(percent);
    m_slider->setValueText(percent);
}
