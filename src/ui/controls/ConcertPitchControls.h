#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TempoModel;

// The recording's A4 reference: the detected frequency (or why there is none), and once a
// tuning is known, the A4 heard at the current fine tuning with "Tune to 440 Hz".
class ConcertPitchControls : public QWidget {
    Q_OBJECT

public:
    explicit ConcertPitchControls(TempoModel& model, QWidget* parent = nullptr);

    QString detectedText() const;
    // Present only while the playback row is shown.
    QString playbackText() const;
    QPushButton* tuneButton() const { return m_tune; }

private:
    void refresh();

    TempoModel& m_model;
    QLabel* m_detected;
    QWidget* m_playbackRow;
    QLabel* m_playback;
    QPushButton* m_tune;
};
