/*
 * Lays one content widget out inside a 16-pixel margin and paints a rounded card in the theme's
 * panel colours behind it.
 */
#include "ui/widgets/StudioPanel.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

StudioPanel::StudioPanel(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The vertical policy is copied once, so a later change to the content's policy does not reach
    // the panel.
    setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
}

void StudioPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the edge: a 1-pixel line centred half a pixel in.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::panelStroke(), 1));
    painter.setBrush(Theme::panelFill());
    // With the line centred at 13.5, its outer edge has a radius of 14.
    painter.drawRoundedRect(card, 13.5, 13.5);
}

StudioPanel* studioPanel(QWidget* content) {
    return new StudioPanel(content);
}
