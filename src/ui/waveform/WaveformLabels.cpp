#include "ui/waveform/WaveformLabels.h"

#include "ui/theme/Theme.h"

#include <QLabel>

QLabel* waveformSecondaryLabel(const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    label->setPalette(palette);
    return label;
}
