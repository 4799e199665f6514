/*
 * Keeps a symbol's name, size and colour, and redraws the label's pixmap from them when the name
 * or colour changes.
 */
#include "ui/widgets/SymbolLabel.h"

#include "ui/widgets/Symbols.h"

SymbolLabel::SymbolLabel(const QString& symbol, qreal fontSize, const QColor& colour, QWidget* parent)
    : QLabel(parent), m_symbol(symbol), m_fontSize(fontSize), m_colour(colour) {
    setAlignment(Qt::AlignCenter);
    setFixedSize(Symbols::boxSize(fontSize), Symbols::boxSize(fontSize));
    render();
}

void SymbolLabel::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    render();
}

void SymbolLabel::setColour(const QColor& colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    render();
}

// The pixel ratio is read here, so the pixmap fits the display of the moment until the next
// redraw.
void SymbolLabel::render() {
    setPixmap(Symbols::pixmap(m_symbol, Symbols::boxSize(m_fontSize), m_colour, devicePixelRatioF()));
}
