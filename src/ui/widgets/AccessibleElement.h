#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// How widgets drawn or put together by hand appear to assistive tools such as screen readers.
namespace AccessibleElement {

// Presents the widget, with everything in it, as one element of `role` that announces its
// accessible name and then `value` (a meter's level, a readout's value).
void setValue(QWidget* widget, const QString& value, QAccessible::Role role = QAccessible::Indicator);

// The value text the widget's element announces.
QString value(QWidget* widget);

// Keeps the widget out of what assistive tools read: it repeats what another element announces.
void hide(QWidget* widget);

} // namespace AccessibleElement
