#pragma once

#include "ui/widgets/Slider.h"

// A slider over a range of real values in fixed steps: the arrow keys and a wheel notch move it
// one step, Page Up and Page Down five. It reports only the user's changes; showing the model's
// value reports nothing.
class SteppedSlider : public Slider {
    Q_OBJECT

public:
    SteppedSlider(double minimum, double maximum, double step, const QString& accessibleName,
                  QWidget* parent = nullptr);

    double realValue() const { return value() * m_step; }
    // Shows a value, limited to the range and rounded to a step, and the text it reads as.
    void showValue(double value, const QString& text);

Q_SIGNALS:
    void moved(double value);

private:
    double m_step;
};
