/*
 * Gives two kinds of painted button a common shape, label and focus ring. circle() is the base for
 * the drawing and for hitButton, so the clickable area follows the visible one. Each paintEvent
 * draws its disc and rim first, then calls paintLabel and paintFocusRing with the same painter, so
 * the opacity and scaling set earlier apply to those too.
 */
#include "ui/widgets/RoundButtons.h"

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/Symbols.h"

#include <QFocusEvent>
#include <QPainter>

RoundButton::RoundButton(const QString& symbol, int diameter, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_diameter(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A click takes the keyboard from a text field (the target BPM stores what was typed), so the
    // space bar plays and pauses again.
    setFocusPolicy(Qt::StrongFocus);
}

void RoundButton::focusInEvent(QFocusEvent* event) {
    // Focus gained by any means but the mouse shows the ring, including Tab and calls from code.
    // The reason is known only in this event, so it is kept for later paints.
    m_showsFocus = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
}

void RoundButton::paintFocusRing(QPainter& painter) const {
    if (!hasFocus() || !m_showsFocus)
        return;
    painter.setPen(QPen(Theme::accent().lighter(130), 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the ring within the
    // circle.
    painter.drawEllipse(circle().adjusted(1, 1, -1, -1));
}

void RoundButton::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize RoundButton::sizeHint() const {
    return {m_diameter, m_diameter};
}

QRectF RoundButton::circle() const {
    // The circle shrinks with a widget smaller than its diameter: at 30 × 44 with a diameter of 44
    // it is 30 across and starts at (0, 7).
    const qreal side = qMin(qMin(width(), height()), m_diameter);
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

bool RoundButton::hitButton(const QPoint& position) const {
    const QRectF round = circle();
    // Adding half a pixel tests the pixel's centre, which keeps the area symmetric: in a circle 32
    // wide, columns 0 and 31 both lie 15.5 from the middle.
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - round.center();
    const qreal radius = round.width() / 2;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void RoundButton::paintLabel(QPainter& painter, const QColor& colour, int weight) const {
    const QRectF round = circle();
    const qreal fontSize = 0.4 * round.width();
    // A symbol takes precedence over the button's text, which is drawn only when the symbol is
    // empty.
    if (!m_symbol.isEmpty()) {
        const int side = Symbols::boxSize(fontSize);
        const QPixmap glyph = Symbols::pixmap(m_symbol, side, colour, painter.device()->devicePixelRatioF());
        painter.drawPixmap(QPointF(round.center().x() - side / 2.0, round.center().y() - side / 2.0), glyph);
        return;
    }
    painter.setFont(Fonts::system(fontSize, QFont::Weight(weight)));
    painter.setPen(colour);
    painter.drawText(round, Qt::AlignCenter, text());
}

TransportButton::TransportButton(const QString& symbol, QWidget* parent, int diameter)
    : RoundButton(symbol, diameter, parent) {}

void TransportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    if (!enabled)
        painter.setOpacity(0.6);
    const QRectF round = circle();
    if (isDown()) {
        // Moving the centre to the origin and back makes the button shrink around its middle
        // instead of towards the top left corner. A circle of 44 is drawn about 41.4 wide, while
        // hitButton still uses the full circle.
        painter.translate(round.center());
        painter.scale(0.94, 0.94);
        painter.translate(-round.center());
    }
    QColor fill = Theme::accent();
    // When disabled, this alpha multiplies with the painter's opacity: 0.35 × 0.6 leaves the disc
    // at 0.21.
    fill.setAlphaF(enabled ? 1.0f : 0.35f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(round);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    painter.setBrush(Qt::NoBrush);
    // The inset of half the pen's width keeps the rim from spilling over the disc's edge.
    painter.drawEllipse(round.adjusted(0.5, 0.5, -0.5, -0.5));
    paintLabel(painter, Qt::white, QFont::Bold);
    paintFocusRing(painter);
}

RoundIconButton::RoundIconButton(const QString& symbol, QWidget* parent, int diameter)
    : RoundButton(symbol, diameter, parent) {}

void RoundIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF round = circle();
    painter.setPen(Qt::NoPen);
    // Pressing doubles the white overlay's alpha; unlike TransportButton, the shape keeps its
    // size.
    painter.setBrush(QColor::fromRgbF(1, 1, 1, isDown() ? 0.18f : 0.09f));
    painter.drawEllipse(round);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(round.adjusted(0.5, 0.5, -0.5, -0.5));
    paintLabel(painter, Theme::primaryText(), QFont::DemiBold);
    paintFocusRing(painter);
}
