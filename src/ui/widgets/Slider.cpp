/*
 * Adapts QSlider's wheel and mouse handling and gives it a spoken value text. Wheel movement is
 * gathered in m_wheelRemainder until it makes whole notches, which go through stepBy. A click on
 * the track first moves the knob and then hands QSlider a press on it, so QSlider's own code runs
 * the drag.
 */
#include "ui/widgets/Slider.h"

#include "ui/widgets/SteppingAccessible.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace {

// A wheel's notch, in eighths of a degree.
constexpr int notch = 120;

} // namespace

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    installSteppingAccessible<Slider, QAccessible::Slider>();
    setFocusPolicy(Qt::StrongFocus);
}

void Slider::setValueText(const QString& text) {
    if (text == m_valueText)
        return;
    m_valueText = text;
    SteppingAccessible<Slider>::announceValue(this);
}

QString Slider::valueText() const {
    return m_valueText.isEmpty() ? QString::number(value()) : m_valueText;
}

void Slider::stepBy(int direction) {
    // Only the sign of the direction matters; the distance is the slider's single step, and
    // QSlider keeps the result in range.
    triggerAction(direction > 0 ? SliderSingleStepAdd : SliderSingleStepSub);
}

void Slider::choose(double position) {
    setValue(int(std::lround(position)));
}

void Slider::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Passed on to the scrolling column around it.
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    // The axis with the larger movement decides, and a tie goes to the vertical one. Horizontal
    // movement changes sign.
    int delta = std::abs(angle.x()) > std::abs(angle.y()) ? -angle.x() : angle.y();
    if (event->inverted())
        delta = -delta;
    // A touchpad's small deltas add up to notches.
    m_wheelRemainder += delta;
    // Division rounds towards zero, so the remainder keeps its sign: three deltas of 50 make 150,
    // which gives one step and leaves 30, and −150 gives one step down and leaves −30.
    const int notches = m_wheelRemainder / notch;
    m_wheelRemainder -= notches * notch;
    for (int i = 0; i < std::abs(notches); ++i)
        stepBy(notches);
    event->accept();
}

void Slider::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Presses on the knob, with other buttons or on an empty range need no jump and take QSlider's
    // usual path.
    if (event->button() != Qt::LeftButton || maximum() == minimum() || handleRect().contains(at))
        return QSlider::mousePressEvent(event);
    setSliderPosition(valueAt(at.x()));
    // The knob is grabbed where it now lies, so that a drag from here follows the pointer.
    QMouseEvent onKnob(event->type(), QPointF(handleRect().center()), event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                       event->pointingDevice());
    QSlider::mousePressEvent(&onKnob);
    // Qt looks at the original event, so the copy's outcome is carried back to it.
    event->setAccepted(onKnob.isAccepted());
}

QRect Slider::handleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int Slider::valueAt(int x) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int knob = handleRect().width();
    // The knob's left edge can travel only the groove's width less the knob's own.
    const int span = groove.width() - knob;
    // Half a knob is taken off x to get from its centre to its left edge. With a groove of 200
    // starting at 0, a knob of 20 and a range of 0 to 100, x = 100 gives 90 of 180, so 50.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - knob / 2 - groove.x(), span,
                                           option.upsideDown);
}
