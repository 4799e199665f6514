/*
 * Paints a black rounded panel with a centred note in place of a picture.
 */
#include "ui/EditorPlaceholders.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

VideoPanelPlaceholder::VideoPanelPlaceholder(QWidget* parent) : QWidget(parent) { setMinimumHeight(240); }

void VideoPanelPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half-pixel inset keeps the antialiased edge inside the widget.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(panel, Qt::black);
    painter.setPen(Theme::secondaryText());
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Audio only"));
}
