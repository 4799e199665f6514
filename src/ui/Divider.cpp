/*
 * Draws a line one pixel high in the theme's separator colour, widening with its layout.
 */
#include "ui/Divider.h"

#include "ui/Theme.h"

#include <QPainter>

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::separator());
}
