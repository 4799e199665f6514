#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class Slider;
class TempoModel;

// The song volume under the meters: the mute button, the volume slider and the volume in percent.
class WaveformVolumeRow : public QWidget {
    Q_OBJECT

public:
    explicit WaveformVolumeRow(TempoModel& model, QWidget* parent = nullptr);

    // The whole percentage a volume reads as: "80%", halves rounded away from zero.
    static QString percentText(double volume);

private:
    void refreshMute();
    void refreshVolume();

    TempoModel& m_model;
    QPushButton* m_mute;
    Slider* m_slider;
    QLabel* m_percent;
};
