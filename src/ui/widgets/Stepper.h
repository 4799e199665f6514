#pragma once

#include <QBasicTimer>
#include <QWidget>

// A pair of buttons, − and +, that step a value down or up; holding one repeats. The owner
// applies the step and its limits.
class Stepper : public QWidget {
    Q_OBJECT

public:
    explicit Stepper(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {46, 22}; }

Q_SIGNALS:
    // -1 for the − button (or the Down key), +1 for the + button (or the Up key).
    void stepped(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int directionAt(const QPoint& position) const;

    int m_pressed = 0;
    QBasicTimer m_repeat;
};
