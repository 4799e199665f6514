#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class MeterPair;
class QPushButton;
class RoundIconButton;
class TempoModel;
class TimeReadout;
class TransportButton;

// The editor's transport row: play/pause, return to start, the time readout, the output meters
// over the song volume, and export.
class WaveformTransport : public QWidget {
    Q_OBJECT

public:
    // `playEditor` starts playback from the editor.
    WaveformTransport(TempoModel& model, std::function<void()> playEditor, QWidget* parent = nullptr);

    // Shows a time in the readout, at most 30 times a second: a time arriving sooner waits for
    // the rest of the interval, and only the latest one is shown.
    void showTime(double time);

    TimeReadout* readout() const { return m_readout; }

Q_SIGNALS:
    void returnToStartClicked();

private:
    void togglePlayback();
    void refreshPlayButton();
    void refreshReturnButton();
    void refreshExportButton();
    void refreshReadout();

    TempoModel& m_model;
    std::function<void()> m_playEditor;
    TransportButton* m_play;
    RoundIconButton* m_returnToStart;
    TimeReadout* m_readout;
    MeterPair* m_meters;
    QPushButton* m_export;
    double m_readoutTime = 0;
    QElapsedTimer m_sinceReadout;
    QTimer m_readoutDelay;
};
