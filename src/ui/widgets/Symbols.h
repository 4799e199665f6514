#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The window's symbols by their names ("play.fill", "film.stack", …): the icon theme's
// freedesktop icon where it has one, else the bundled drawing. Every symbol is drawn in one colour.
namespace Symbols {

// Every symbol name the window uses.
QStringList names();

// The freedesktop icon standing for a symbol; empty when there is none.
QString freedesktopName(const QString& symbol);

// The symbol in a colour, `size` pixels square, for a display of the given pixel ratio. An
// unknown name gives an empty pixmap.
QPixmap pixmap(const QString& symbol, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

// The square a symbol drawn like a glyph of a font size fills: the drawings leave a margin around
// the glyph, so the square is a little larger than the font size.
int boxSize(qreal fontSize);

// The symbol in a colour at any size; the disabled mode draws it faded.
QIcon icon(const QString& symbol, const QColor& colour);

} // namespace Symbols
