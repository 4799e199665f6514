#pragma once

#include <QLineEdit>

class TempoModel;

// The practice tempo as a number with one decimal in the user's locale. What it shows is always
// what plays: a typed value is stored as typed on Return, Tab, Space and when the field loses the
// keyboard (a click on the waveform, the picture or a transport button takes it), and the window
// stores it before any transport action; Escape brings back the playing value. Return, Space and
// Escape also give up the keyboard, so the space bar plays and pauses again. A tempo set by
// another control replaces what was typed.
class TargetBPMField : public QLineEdit {
    Q_OBJECT

public:
    explicit TargetBPMField(TempoModel& model, QWidget* parent = nullptr);

    // Stores a typed value, if there is one; what cannot be read as a number is dropped.
    void commit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showModelValue();

    TempoModel& m_model;
};
