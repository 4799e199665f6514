#pragma once

#include <QLineEdit>

class TempoModel;

// The practice tempo as a number with one decimal in the user's locale. A typed value is stored as
// typed when Return is pressed or the field loses focus; Return also gives up the keyboard focus.
class TargetBPMField : public QLineEdit {
    Q_OBJECT

public:
    explicit TargetBPMField(TempoModel& model, QWidget* parent = nullptr);

private:
    void showModelValue();
    void commit();

    TempoModel& m_model;
};
