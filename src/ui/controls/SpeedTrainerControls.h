#pragma once

#include <QWidget>

class DisclosureGroup;
class QLabel;
class QPushButton;
class QSpinBox;
class TempoModel;

// The "Speed Trainer" group of the tempo controls: where the climb starts, its step (which may be
// negative), after how many passes it steps and where it stops, the On switch, and while it is
// on the pass being played and the speed, as "Pass 3 of 4 · 82 %".
class SpeedTrainerControls : public QWidget {
    Q_OBJECT

public:
    explicit SpeedTrainerControls(TempoModel& model, QWidget* parent = nullptr);

    DisclosureGroup* group() const { return m_group; }
    QSpinBox* start() const { return m_start; }
    QSpinBox* step() const { return m_step; }
    QSpinBox* every() const { return m_every; }
    QSpinBox* upTo() const { return m_upTo; }
    QPushButton* onSwitch() const { return m_on; }
    QLabel* progress() const { return m_progress; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSpinBox* makeField(int minimum, int maximum, const QString& suffix, const QString& accessibleName);
    void apply();
    void refresh();

    TempoModel& m_model;
    QSpinBox* m_start;
    QSpinBox* m_step;
    QSpinBox* m_every;
    QSpinBox* m_upTo;
    QPushButton* m_on;
    QLabel* m_progress;
    DisclosureGroup* m_group;
};
