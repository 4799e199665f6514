#pragma once

#include <QColor>
#include <QLabel>

// A symbol shown like a glyph of the given font size, in one colour.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, qreal fontSize, const QColor& colour, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColour(const QColor& colour);

private:
    void render();

    QString m_symbol;
    qreal m_fontSize;
    QColor m_colour;
};
