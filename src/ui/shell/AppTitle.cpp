/*
 * Paints the symbol, name and version from left to right in one widget. sizeHint and paintEvent
 * measure separately but with the same fonts, spacing and symbol box, so a change to one must be
 * made in the other, or the version is cut off.
 */
#include "ui/shell/AppTitle.h"

#include "ui/shell/AppIdentity.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/Symbols.h"

#include <QPainter>

namespace {

constexpr int spacing = 8;
constexpr qreal symbolSize = 20;

QFont nameFont() {
    return Fonts::rounded(20, QFont::Bold);
}
QFont versionFont() {
    return Fonts::caption2();
}
QString versionText() {
    return QStringLiteral("v") + AppIdentity::version;
}

} // namespace

AppTitle::AppTitle(QWidget* parent) : QWidget(parent) {
    // Fixed both ways, so a layout gives the widget the size its painting was measured for.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(AppIdentity::name + QLatin1Char(' ') + versionText());
}

QSize AppTitle::sizeHint() const {
    const QFontMetrics name(nameFont());
    const int width = Symbols::boxSize(symbolSize) + spacing + name.horizontalAdvance(AppIdentity::name) +
                      spacing + QFontMetrics(versionFont()).horizontalAdvance(versionText());
    return {width, qMax(name.height(), Symbols::boxSize(symbolSize))};
}

void AppTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics name(nameFont());
    // Centres the name's line in the height: with height 30, line height 24 and ascent 19, the
    // baseline is 3 + 19 = 22.
    const int baseline = (height() - name.height()) / 2 + name.ascent();

    // The symbol sits on the baseline like a capital letter of the title.
    const int box = Symbols::boxSize(symbolSize);
    // Centres the box on the middle of the capitals: with baseline 22, capital height 14 and a box
    // of 24, the top is 22 - 7 - 12 = 3.
    const int symbolTop = baseline - name.capHeight() / 2 - box / 2;
    painter.drawPixmap(
        0, symbolTop,
        Symbols::pixmap(QStringLiteral("film.stack"), box, Theme::accent(), devicePixelRatioF()));

    int x = box + spacing;
    painter.setFont(nameFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(x, baseline, AppIdentity::name);
    x += name.horizontalAdvance(AppIdentity::name) + spacing;
    painter.setFont(versionFont());
    painter.setPen(Theme::tertiaryText());
    painter.drawText(x, baseline, versionText());
}
