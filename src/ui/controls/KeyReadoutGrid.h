#pragma once

#include <QWidget>

class KeyValueCell;
class TempoModel;

// The song's original key, the practice key, the practice tempo and the speed, two by two.
class KeyReadoutGrid : public QWidget {
    Q_OBJECT

public:
    explicit KeyReadoutGrid(TempoModel& model, QWidget* parent = nullptr);

    // The value shown under a label ("Original key", "Practice key", "Tempo", "Speed").
    QString value(const QString& label) const;

private:
    void refresh();

    TempoModel& m_model;
    KeyValueCell* m_original;
    KeyValueCell* m_practice;
    KeyValueCell* m_tempo;
    KeyValueCell* m_speed;
};
