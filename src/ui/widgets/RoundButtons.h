#pragma once

#include <QAbstractButton>

// A circular button showing a symbol at 0.4 × its diameter. Only the circle takes clicks; a click
// also takes the keyboard focus.
class RoundButton : public QAbstractButton {
    Q_OBJECT

public:
    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    int diameter() const { return m_diameter; }

    QSize sizeHint() const override;

protected:
    RoundButton(const QString& symbol, int diameter, QWidget* parent);

    bool hitButton(const QPoint& position) const override;
    void focusInEvent(QFocusEvent* event) override;
    // The circle the button is drawn in, centred in the widget.
    QRectF circle() const;
    // Draws the symbol (or, without one, the text) centred in the circle.
    void paintLabel(QPainter& painter, const QColor& colour, int weight) const;
    // A ring inside the circle while the keyboard (not a click) has brought the focus here.
    void paintFocusRing(QPainter& painter) const;

private:
    QString m_symbol;
    int m_diameter;
    bool m_showsFocus = false;
};

// The big play button: the accent circle with a white symbol; it shrinks a little while pressed.
class TransportButton : public RoundButton {
    Q_OBJECT

public:
    explicit TransportButton(const QString& symbol, QWidget* parent = nullptr, int diameter = 44);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small round icon button on a faint circle.
class RoundIconButton : public RoundButton {
    Q_OBJECT

public:
    explicit RoundIconButton(const QString& symbol, QWidget* parent = nullptr, int diameter = 32);

protected:
    void paintEvent(QPaintEvent* event) override;
};
