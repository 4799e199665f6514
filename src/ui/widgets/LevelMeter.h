#pragma once

#include <QWidget>

// One channel's output level: its label, then a bar on a decibel scale from −60 dBFS (empty) to
// 0 dBFS (full), coloured by position: green, yellow from −6 dBFS, red at the top.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    // `label` is "L" or "R"; `value` a linear peak level, 1.0 at full scale.
    explicit LevelMeter(const QString& label, QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Repaints the bar only when its filled width changes.
    void setValue(double value);

    // The filled fraction of the bar for a level: 0…1, 0 for anything not finite.
    static double fillFraction(double value);
    // What the meter announces: "Silent", "-6 dBFS", "−∞ dBFS".
    static QString accessibleValueText(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect barRect() const;
    int filledWidth() const;

    QString m_label;
    double m_value = 0;
    int m_paintedWidth = 0;
};
