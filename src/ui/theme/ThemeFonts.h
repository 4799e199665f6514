#pragma once

#include <QFont>

// The window's type. Sizes are in device-independent pixels, the unit of every size in the
// window's layout. DejaVu Sans stands in for the system font and its rounded design; its digits
// all have the same advance, so numbers that change in place do not jitter.
namespace Fonts {

QFont system(qreal size, QFont::Weight weight = QFont::Normal);
QFont rounded(qreal size, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);

// The text styles.
QFont title3(QFont::Weight weight = QFont::Normal);
QFont headline();
QFont subheadline(QFont::Weight weight = QFont::Normal);
QFont callout();
QFont caption();
// The smallest caption.
QFont caption2(QFont::Weight weight = QFont::Normal);

} // namespace Fonts
