/*
 * Stores the value text and, when it differs and accessibility is active, sends a value-change
 * event for the slider.
 */
#include "ui/waveform/WaveformSlider.h"

#include <QAccessible>

WaveformSlider::WaveformSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void WaveformSlider::setValueText(const QString& text) {
    if (text == m_valueText)
        return;
    m_valueText = text;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    }
}
