/*
 * Builds the window's fonts through one helper, so size rounding and weight work alike for each;
 * the text styles are fixed sizes passed on to system().
 */
#include "ui/theme/ThemeFonts.h"

namespace {

QFont family(const QString& name, qreal size, QFont::Weight weight) {
    QFont font(name);
    // QFont takes whole pixels and rejects zero or less, so 12.5 becomes 13 and a size below 0.5
    // would not be applied.
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

} // namespace

namespace Fonts {

QFont system(qreal size, QFont::Weight weight) {
    return family(QStringLiteral("DejaVu Sans"), size, weight);
}

QFont rounded(qreal size, QFont::Weight weight) {
    return system(size, weight);
}

QFont monospaced(qreal size, QFont::Weight weight) {
    QFont font = family(QStringLiteral("DejaVu Sans Mono"), size, weight);
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont title3(QFont::Weight weight) {
    return system(16, weight);
}
QFont headline() {
    return system(13, QFont::Bold);
}
QFont subheadline(QFont::Weight weight) {
    return system(12, weight);
}
QFont callout() {
    return system(12);
}
QFont caption() {
    return system(11);
}
QFont caption2(QFont::Weight weight) {
    return system(10, weight);
}

} // namespace Fonts
