/*
 * Paints a line one pixel high in the theme's separator colour, across its whole width.
 */
#include "ui/widgets/Divider.h"

#include "ui/theme/Theme.h"

#include <QPainter>

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::separator());
}
