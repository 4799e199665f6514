/*
 * Lays the content out edge to edge and covers its corners with an overlay child. The overlay is
 * not part of the layout, so resizeEvent has to give it its size and keep it on top.
 */
#include "ui/widgets/RoundedClip.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// Paints everything outside the rounded rectangle; lets the mouse through to the content.
class RoundedClip::Corners : public QWidget {
public:
    Corners(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Subtracting the rounded shape leaves just the four corner pieces, so the overlay leaves
        // the rest of the content visible. The palette's window brush has to match what lies
        // behind the widget.
        painter.fillPath(outside.subtracted(inside), palette().window());
    }

private:
    qreal m_radius;
};

RoundedClip::RoundedClip(QWidget* content, qreal radius, QWidget* parent)
    : QWidget(parent), m_corners(new Corners(radius, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The content becomes a child after the overlay was made and would otherwise be stacked above
    // it.
    m_corners->raise();
}

void RoundedClip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_corners->setGeometry(rect());
    m_corners->raise();
}
