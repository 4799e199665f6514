#pragma once

#include <QBasicTimer>
#include <QWidget>

// A pair of buttons, − and +, that step a value down or up within its range; holding one repeats,
// and the Up and Down keys step too. For assistive tools it is one element that reads out the
// value and offers to step it.
class Stepper : public QWidget {
    Q_OBJECT

public:
    Stepper(double minimum, double maximum, double step, const QString& accessibleName,
            QWidget* parent = nullptr);

    QSize sizeHint() const override { return {46, 22}; }

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }
    const QString& valueText() const { return m_valueText; }

    // Shows the model's value and the text it reads as ("108.0 BPM"); reports nothing.
    void showValue(double value, const QString& text);
    // One step up (+1) or down (-1), kept within the range; reports a change.
    void stepBy(int direction);
    // Moves to a value, kept within the range; reports a change.
    void choose(double value);

Q_SIGNALS:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int directionAt(const QPoint& position) const;

    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
    QString m_valueText;
    int m_pressed = 0;
    QBasicTimer m_repeat;
};
