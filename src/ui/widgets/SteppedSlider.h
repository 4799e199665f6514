#pragma once

#include <QSlider>

// A horizontal slider over a range of real values in fixed steps. It reports only the user's
// changes; showing the model's value reports nothing.
class SteppedSlider : public QSlider {
    Q_OBJECT

public:
    SteppedSlider(double minimum, double maximum, double step, const QString& accessibleName,
                  QWidget* parent = nullptr);

    double realValue() const { return value() * m_step; }
    // Shows a value, limited to the range and rounded to a step.
    void showValue(double value);

Q_SIGNALS:
    void moved(double value);

private:
    double m_step;
};
