#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A label in a font and text colour. It shows its text as written: a title, a file name or a
// tool's message holding "<b>" shows the "<b>", never bold type.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour);

// Gives a widget's text (and its children's) a colour of its own.
void setTextColour(QWidget* widget, const QColor& colour);

// A tooltip that shows `text` as written, markup, runs of spaces and line breaks included, and
// wraps it at a readable width (about 80 characters) instead of one line across the screen.
QString readableToolTip(const QString& text);
