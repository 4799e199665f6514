#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Building blocks shared by the practice controls.
namespace ControlRows {

// A column without margins, `spacing` apart.
QVBoxLayout* column(QWidget* owner, int spacing);
// A row without margins, `spacing` apart.
QHBoxLayout* row(int spacing);
// A row's title: its symbol in the accent colour and the name, sub-headline, semibold.
QWidget* heading(const QString& title, const QString& symbol);
// A group's first row: its heading, then at the right end its value and the value's stepper.
QHBoxLayout* headingRow(const QString& title, const QString& symbol, QWidget* value, QWidget* stepper);
// A small bordered button.
QPushButton* smallButton(const QString& title, const QString& accessibleName = QString());

} // namespace ControlRows
