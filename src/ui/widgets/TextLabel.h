#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A label in a font and text colour.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour);

// Gives a widget's text (and its children's) a colour of its own.
void setTextColour(QWidget* widget, const QColor& colour);
