/*
 * Lays out the play, return, time, level and export controls and ties them to the model. Model
 * signals lead to refresh methods that read its state anew, while the playing time is pushed in
 * through showTime(). That method limits how often the readout is redrawn, using an elapsed timer
 * and a single-shot delay, and still shows the last time it was given.
 */
#include "ui/waveform/WaveformTransport.h"

#include "engine/TempoModel.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/waveform/WaveformVolumeRow.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/HelpText.h"
#include "ui/widgets/MeterPair.h"
#include "ui/widgets/RoundButtons.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TimeReadout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Integer division gives 33, and the added 1 makes it 34 ms, so the readout stays just under 30
// updates a second.
constexpr qint64 readoutIntervalMs = 1000 / 30 + 1;

} // namespace

// playEditor is kept and called by togglePlayback() without a test, so it must hold a function.
WaveformTransport::WaveformTransport(TempoModel& model, std::function<void()> playEditor, QWidget* parent)
    : QWidget(parent), m_model(model), m_playEditor(std::move(playEditor)),
      m_play(new TransportButton(QStringLiteral("play.fill"), this)),
      m_returnToStart(new RoundIconButton(QStringLiteral("backward.end.fill"), this)),
      m_readout(new TimeReadout(this)), m_meters(new MeterPair(model.meters(), this)),
      m_export(new QPushButton(QStringLiteral("Export…"), this)) {
    m_play->setObjectName(QStringLiteral("playPause"));
    m_returnToStart->setObjectName(QStringLiteral("returnToStart"));
    m_returnToStart->setAccessibleName(QStringLiteral("Return to start"));
    m_meters->setToolTip(QStringLiteral("Song output level · left and right channels"));
    m_export->setObjectName(QStringLiteral("export"));
    m_export->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up"), Theme::primaryText()));
    m_export->setToolTip(helpText(QStringLiteral("Save the sound at your practice tempo and key"),
                                  AppCommand(AppCommand::exportAudio).shortcut()));
    ButtonStyles::setStyle(m_export, ButtonStyle::Bordered);

    auto* levels = new QWidget(this);
    auto* levelsColumn = new QVBoxLayout(levels);
    levelsColumn->setContentsMargins(6, 0, 6, 0);
    levelsColumn->setSpacing(6);
    levelsColumn->addWidget(m_meters);
    levelsColumn->addWidget(new WaveformVolumeRow(model, levels));
    levels->setMinimumWidth(160);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_play);
    row->addWidget(m_returnToStart);
    row->addWidget(m_readout);
    // The stretch gives the meters and the volume row all the spare width.
    row->addWidget(levels, 1);
    row->addWidget(m_export);

    m_readoutDelay.setSingleShot(true);
    connect(&m_readoutDelay, &QTimer::timeout, this, &WaveformTransport::refreshReadout);
    connect(m_play, &QAbstractButton::clicked, this, &WaveformTransport::togglePlayback);
    connect(m_returnToStart, &QAbstractButton::clicked, this, &WaveformTransport::returnToStartClicked);
    connect(m_export, &QPushButton::clicked, &model, &TempoModel::exportAudio);
    for (const auto changed :
         {&TempoModel::playingChanged, &TempoModel::busyChanged, &TempoModel::detectedBPMChanged})
        connect(&model, changed, this, &WaveformTransport::refreshPlayButton);
    for (const auto changed : {&TempoModel::busyChanged, &TempoModel::detectedBPMChanged})
        connect(&model, changed, this, &WaveformTransport::refreshExportButton);
    connect(&model, &TempoModel::loopEnabledChanged, this, &WaveformTransport::refreshReturnButton);
    connect(&model, &TempoModel::durationChanged, this, [this] {
        refreshReturnButton();
        refreshReadout();
    });
    // The signals cover later changes only, so every control gets its first state here.
    refreshPlayButton();
    refreshReturnButton();
    refreshExportButton();
    refreshReadout();
}

// The newest time is stored before any return, so a waiting delay shows it when it fires. After a
// redraw at 0 ms, a call at 10 ms starts a delay of 24 ms; a call at 20 ms only replaces the time,
// and 34 ms shows it.
void WaveformTransport::showTime(double time) {
    m_readoutTime = time;
    if (m_readoutDelay.isActive())
        return;
    // An elapsed timer not yet started counts as a full interval, so the first time is shown at
    // once.
    const qint64 since = m_sinceReadout.isValid() ? m_sinceReadout.elapsed() : readoutIntervalMs;
    if (since >= readoutIntervalMs)
        refreshReadout();
    else
        m_readoutDelay.start(int(readoutIntervalMs - since));
}

void WaveformTransport::refreshReadout() {
    // Restarted on every redraw, including those from a change of duration, so the next interval
    // counts from the latest one.
    m_sinceReadout.start();
    m_readout->setTime(m_readoutTime, m_model.duration());
}

// Playing is tested first, so playback can be stopped even while the model is busy. Starting needs
// an idle model and a detected tempo.
void WaveformTransport::togglePlayback() {
    if (m_model.playing())
        m_model.stop();
    else if (!m_model.busy() && m_model.detectedBPM() > 0)
        m_playEditor();
}

void WaveformTransport::refreshPlayButton() {
    const bool playing = m_model.playing();
    const QString action = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_play->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_play->setAccessibleName(action);
    m_play->setToolTip(helpText(action, QKeySequence(Qt::Key_Space)));
    // The same conditions as in togglePlayback(); change both together, or the button could be
    // enabled and do nothing.
    m_play->setEnabled(playing || (!m_model.busy() && m_model.detectedBPM() > 0));
}

void WaveformTransport::refreshReturnButton() {
    const QString help = m_model.loopEnabled() ? QStringLiteral("Back to the start of the loop")
                                               : QStringLiteral("Back to the start");
    m_returnToStart->setToolTip(helpText(help, AppCommand(AppCommand::returnToStart).shortcut()));
    // Depends on the song's length alone, so it works while stopped, playing or busy.
    m_returnToStart->setEnabled(m_model.duration() > 0);
}

void WaveformTransport::refreshExportButton() {
    // Unlike the play button, this makes no exception for a song that is playing.
    m_export->setEnabled(!m_model.busy() && m_model.detectedBPM() > 0);
}
