/*
 * Builds a label in the given font and recolours its text by changing a copy of its palette and
 * setting that back.
 */
#include "ui/WaveformLabels.h"

#include "ui/Theme.h"

#include <QLabel>

QLabel* waveformSecondaryLabel(const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    label->setPalette(palette);
    return label;
}
