/*
 * Draws a ring of spokes and moves the brightest one on with each timer tick. The timer runs from
 * showEvent() to hideEvent(); a tick advances m_step and asks for a repaint, and paintEvent()
 * derives every spoke's opacity from m_step.
 */
#include "ui/widgets/ActivitySpinner.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int spokes = 12;
// A full turn takes 12 × 80 = 960 ms.
constexpr int frameMilliseconds = 80;

} // namespace

ActivitySpinner::ActivitySpinner(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("In progress"));
}

void ActivitySpinner::showEvent(QShowEvent*) {
    m_timer.start(frameMilliseconds, this);
}

void ActivitySpinner::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void ActivitySpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % spokes;
    update();
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_diameter / 2.0;
    QColor colour = Theme::secondaryText();
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The leading spoke is brightest; the ones behind it fade out.
        const int age = (m_step - spoke + spokes) % spokes;
        // Opacity falls from 1 at age 0 to 1 − 0.8 × 11 / 12 ≈ 0.27 at age 11, the spoke just
        // ahead of the leading one.
        colour.setAlphaF(1.0f - 0.8f * float(age) / spokes);
        painter.setPen(QPen(colour, qMax(1.5, radius / 5), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.9));
        painter.rotate(360.0 / spokes);
    }
}
