#pragma once

#include <QSlider>

// The window's horizontal slider. The mouse wheel moves it only while it has the keyboard focus
// (a click or Tab gives it), one step a notch; otherwise the wheel scrolls what it sits in, so
// scrolling past a slider never changes the song. A click on the track moves the knob to the
// click and a drag goes on from there. For assistive tools it announces the text shown beside it
// ("108.0 BPM", "80%") and offers to step up and down.
class Slider : public QSlider {
    Q_OBJECT

public:
    explicit Slider(QWidget* parent = nullptr);

    // What the slider's value reads as; without a text of its own, the position as a number.
    QString valueText() const;
    void setValueText(const QString& text);

    int step() const { return singleStep(); }
    // One step up (+1) or down (-1).
    void stepBy(int direction);
    // Moves to the position nearest to `position`.
    void choose(double position);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect handleRect() const;
    // The value whose knob is centred at x.
    int valueAt(int x) const;

    QString m_valueText;
    int m_wheelRemainder = 0;
};
