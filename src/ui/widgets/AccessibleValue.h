#pragma once

#include <QString>

class QWidget;

// Gives a widget drawn by hand (a meter, a readout) the value text its accessible element
// announces, beside the name set with setAccessibleName().
namespace AccessibleValue {

void set(QWidget* widget, const QString& value);

// The value text the widget's accessible element reports.
QString of(QWidget* widget);

} // namespace AccessibleValue
