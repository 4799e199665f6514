/*
 * Holds a value that the user steps by mouse, keyboard or assistive tool. Those paths end in
 * choose, which limits the value and emits moved, whereas showValue stores the model's value
 * silently. A press sets m_pressed and starts m_repeat; timerEvent goes on stepping in that
 * direction until a release or disabling clears both. The value itself is not painted, so changing
 * it needs no repaint.
 */
#include "ui/widgets/Stepper.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/SteppingAccessible.h"
#include "ui/widgets/Symbols.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int firstRepeatMilliseconds = 400;
constexpr int repeatMilliseconds = 90;

} // namespace

Stepper::Stepper(double minimum, double maximum, double step, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_step(step), m_value(minimum) {
    installSteppingAccessible<Stepper, QAccessible::SpinBox>();
    setAccessibleName(accessibleName);
    // A click takes the keyboard from the target-BPM field, which then stores what was typed.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void Stepper::showValue(double value, const QString& text) {
    // The value is stored as given, without limiting it to the range, and even when the text is
    // unchanged. The text alone decides whether assistive tools are told.
    m_value = value;
    if (text == m_valueText)
        return;
    m_valueText = text;
    SteppingAccessible<Stepper>::announceValue(this);
}

void Stepper::stepBy(int direction) {
    choose(m_value + direction * m_step);
}

void Stepper::choose(double value) {
    // With a maximum of 300 and a step of 0.5, stepping up from 299.8 gives 300; another step up
    // changes nothing and emits nothing.
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    // Stored before the signal, so a slot that reads value() sees the new one and a slot that
    // calls showValue has the last word.
    m_value = value;
    Q_EMIT moved(value);
}

int Stepper::directionAt(const QPoint& position) const {
    // At a width of 46, x from 0 to 22 steps down and x from 23 steps up.
    return position.x() < width() / 2 ? -1 : 1;
}

void Stepper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The direction is fixed at the press, so moving the pointer to the other half while holding
    // does not reverse it.
    m_pressed = directionAt(event->position().toPoint());
    stepBy(m_pressed);
    // The first step comes at once and the next after the longer delay, so a short click makes
    // just one step.
    m_repeat.start(firstRepeatMilliseconds, this);
    update();
}

void Stepper::mouseReleaseEvent(QMouseEvent*) {
    m_pressed = 0;
    m_repeat.stop();
    update();
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        stepBy(1);
    else if (event->key() == Qt::Key_Down)
        stepBy(-1);
    else
        QWidget::keyPressEvent(event);
}

void Stepper::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_repeat.timerId())
        return QWidget::timerEvent(event);
    // Restarting replaces the first delay with the shorter interval: steps fall at about 0, 400,
    // 490 and 580 milliseconds.
    m_repeat.start(repeatMilliseconds, this);
    if (m_pressed != 0)
        stepBy(m_pressed);
}

void Stepper::changeEvent(QEvent* event) {
    // A disabled widget gets no mouse release, so without this a held button would go on stepping.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_pressed = 0;
        m_repeat.stop();
    }
    QWidget::changeEvent(event);
}

void Stepper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    // Insetting by half a pixel keeps the border, one pixel wide, inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The accent border shows where the keyboard is.
    painter.setPen(QPen(hasFocus() ? Theme::accent() : QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.09f));
    painter.drawRoundedRect(frame, 5, 5);
    if (m_pressed != 0) {
        const QRectF half = m_pressed < 0
                                ? QRectF(frame.left(), frame.top(), frame.width() / 2, frame.height())
                                : QRectF(frame.center().x(), frame.top(), frame.width() / 2, frame.height());
        painter.save();
        // The full rounded frame is drawn through a clip of one half, which gives round outer
        // corners and a straight inner edge. The clip has to be undone by restore, or it would cut
        // the divider and the symbols.
        painter.setClipRect(half);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.12f));
        painter.drawRoundedRect(frame, 5, 5);
        painter.restore();
    }
    painter.setPen(QPen(Theme::separator(), 1));
    painter.drawLine(QPointF(width() / 2.0, 4), QPointF(width() / 2.0, height() - 4));
    const int side = 12;
    const qreal ratio = devicePixelRatioF();
    const qreal top = (height() - side) / 2.0;
    // The symbols are centred at a quarter and three quarters of the width: at 46 that is 11.5 and
    // 34.5, so their left edges lie at 5.5 and 28.5.
    painter.drawPixmap(QPointF(width() / 4.0 - side / 2.0, top),
                       Symbols::pixmap(QStringLiteral("minus"), side, Theme::primaryText(), ratio));
    painter.drawPixmap(QPointF(width() * 3 / 4.0 - side / 2.0, top),
                       Symbols::pixmap(QStringLiteral("plus"), side, Theme::primaryText(), ratio));
}
