/*
 * Makes a label with empty text, owned by the given parent or else by the caller.
 */
#include "ui/waveform/WaveformLabels.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QLabel>

QLabel* waveformSecondaryLabel(const QFont& font, QWidget* parent) {
    QLabel* label = textLabel(QString(), font, Theme::secondaryText());
    label->setParent(parent);
    return label;
}
