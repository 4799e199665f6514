/*
 * Keeps the slider's integer position as a count of steps and converts to real values at the
 * edges.
 */
#include "ui/widgets/SteppedSlider.h"

#include <QSignalBlocker>

#include <cmath>

SteppedSlider::SteppedSlider(double minimum, double maximum, double step, const QString& accessibleName,
                             QWidget* parent)
    : Slider(parent), m_step(step) {
    // A range of 20 to 300 in steps of 0.5 becomes 40 to 600, with 108 at position 216.
    setRange(int(std::lround(minimum / step)), int(std::lround(maximum / step)));
    setSingleStep(1);
    setPageStep(5);
    setAccessibleName(accessibleName);
    connect(this, &QSlider::valueChanged, this, [this](int steps) { Q_EMIT moved(steps * m_step); });
}

void SteppedSlider::showValue(double value, const QString& text) {
    {
        // Blocks valueChanged, and so moved, while the position is set; a value that is not finite
        // shows the minimum.
        const QSignalBlocker quiet(this);
        setValue(std::isfinite(value) ? int(std::lround(value / m_step)) : minimum());
    }
    setValueText(text);
}
