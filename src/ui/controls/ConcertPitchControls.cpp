/*
 * Shows the A4 frequency measured for the recording and, where it can be corrected, the one heard
 * in playback beside a button that tunes it to 440 Hz. Both figures come from hertz(), given an
 * offset in cents: zero for the recording, the model's fine tuning for playback. The button only
 * calls the model; the new figures arrive when a change signal runs refresh().
 */
#include "ui/controls/ConcertPitchControls.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConcertPitchControls::ConcertPitchControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_detected(textLabel(QString(), Fonts::subheadline(QFont::DemiBold), Theme::primaryText())),
      m_playbackRow(new QWidget),
      m_playback(textLabel(QString(), Fonts::subheadline(), Theme::primaryText())),
      m_tune(ControlRows::smallButton(QStringLiteral("Tune to 440 Hz"))) {
    setToolTip(readableToolTip(QStringLiteral("Estimated A4 reference of the recording. Tuning adjusts "
                                              "playback pitch independently of tempo and key changes.")));
    auto* column = ControlRows::column(this, 6);

    auto* detected = ControlRows::row(8);
    detected->addWidget(textLabel(QStringLiteral("Detected A4"), Fonts::subheadline(), Theme::primaryText()));
    detected->addStretch(1);
    detected->addWidget(m_detected);
    column->addLayout(detected);

    auto* playback = ControlRows::row(8);
    playback->addWidget(m_playback);
    playback->addStretch(1);
    playback->addWidget(m_tune);
    // A layout can't be hidden, so the row is wrapped in a widget that refresh() hides as a whole.
    m_playbackRow->setLayout(playback);
    column->addWidget(m_playbackRow);
    connect(m_tune, &QPushButton::clicked, this, [this] { m_model.tuneTo440(); });

    refresh();
    for (const auto changed :
         {&TempoModel::keyEstimateChanged, &TempoModel::openedURLChanged, &TempoModel::fineCentsChanged})
        connect(&model, changed, this, &ConcertPitchControls::refresh);
}

QString ConcertPitchControls::detectedText() const {
    return m_detected->text();
}

QString ConcertPitchControls::playbackText() const {
    // isHidden() asks about the row's own state. isVisible() would also be false while the window
    // is not on screen. The label keeps its last text when the row is hidden, hence the test.
    return m_playbackRow->isHidden() ? QString() : m_playback->text();
}

void ConcertPitchControls::refresh() {
    const auto& estimate = m_model.keyEstimate();
    // Guards every use of estimate->tuning below, directly or through values that stay empty while
    // it is true.
    const bool measuring = !estimate || !estimate->tuning;
    const std::optional<double> detected = measuring ? std::nullopt : estimate->tuning->hertz(0);
    // The order of the tests matters. Without a song there may be no estimate either, which would
    // read as measuring, and so would an unreadable recording that has no tuning. The last case is
    // a tuning that yields no frequency.
    if (detected)
        m_detected->setText(numberText("%.1f Hz", *detected));
    else if (m_model.openedURL().isEmpty())
        m_detected->setText(QStringLiteral("Open a video"));
    else if (estimate && estimate->unreadable.value_or(false))
        m_detected->setText(QStringLiteral("Couldn’t read audio"));
    else if (measuring)
        m_detected->setText(QStringLiteral("Measuring…"));
    else
        m_detected->setText(QStringLiteral("No stable tuning"));

    const std::optional<double> playback =
        measuring ? std::nullopt : estimate->tuning->hertz(m_model.fineCents());
    const bool correctable = playback && estimate->tuning->correctionCents();
    m_playbackRow->setHidden(!correctable);
    if (correctable) {
        m_playback->setText(numberText("Playback A4  %.1f Hz", *playback));
        // At 440 Hz the row stays and only the button is greyed.
        m_tune->setEnabled(!estimate->tuning->isAt440(m_model.fineCents()));
    }
}
