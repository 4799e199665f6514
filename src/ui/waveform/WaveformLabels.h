#pragma once

#include <QFont>

class QLabel;
class QWidget;

// A label in the secondary text colour, as the editor's passage, zoom and volume texts are.
QLabel* waveformSecondaryLabel(const QFont& font, QWidget* parent = nullptr);
