/*
 * Draws a channel letter and a bar whose length follows the level in decibels. setValue stores the
 * level and refreshes the accessible text on every call, but schedules a repaint only if the fill
 * would differ from m_paintedWidth. paintEvent and resizeEvent write that field, so it must keep
 * matching the fill on screen. The helpers barRect, filledWidth and fillFraction give both the
 * painting and the comparison the same geometry.
 */
#include "ui/widgets/LevelMeter.h"

#include "platform/NumberText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/AccessibleElement.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int labelWidth = 18;
constexpr int spacing = 6;
constexpr int barHeight = 16;

double decibels(double value) {
    // Zero, negative values and NaN all fail the comparison, so log10 gets none of them and they
    // read as minus infinity.
    return value > 0 ? 20 * std::log10(value) : -INFINITY;
}

} // namespace

LevelMeter::LevelMeter(const QString& label, QWidget* parent) : QWidget(parent), m_label(label) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label == QLatin1String("L") ? QStringLiteral("Left song output")
                                                  : QStringLiteral("Right song output"));
    AccessibleElement::setValue(this, accessibleValueText(m_value));
}

double LevelMeter::fillFraction(double value) {
    // Shifts the 60 dB scale to 0…1: a level of 0.5 is about −6 dB and fills 0.9 of the bar, while
    // 0.001 is −60 dB and fills nothing.
    const double fraction = (decibels(value) + 60) / 60;
    if (!std::isfinite(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString LevelMeter::accessibleValueText(double value) {
    // Written as a negation so that NaN, which is not greater than zero, also reads as silent.
    if (!(value > 0))
        return QStringLiteral("Silent");
    const double level = decibels(value);
    if (!std::isfinite(level))
        return QStringLiteral("−∞ dBFS");
    return numberText("%.0f", level) + QStringLiteral(" dBFS");
}

void LevelMeter::setValue(double value) {
    m_value = value;
    AccessibleElement::setValue(this, accessibleValueText(value));
    // Widths are compared in whole pixels: on a bar 160 wide, one pixel stands for 0.375 dB, and
    // smaller changes often need no repaint.
    if (filledWidth() != m_paintedWidth)
        update(barRect());
}

QSize LevelMeter::sizeHint() const {
    return {labelWidth + spacing + 160, barHeight};
}

QSize LevelMeter::minimumSizeHint() const {
    return {labelWidth + spacing + 40, barHeight};
}

QRect LevelMeter::barRect() const {
    return QRect(labelWidth + spacing, (height() - barHeight) / 2, qMax(0, width() - labelWidth - spacing),
                 barHeight);
}

int LevelMeter::filledWidth() const {
    return int(std::lround(barRect().width() * fillFraction(m_value)));
}

void LevelMeter::resizeEvent(QResizeEvent*) {
    // The new size changes the fill without a call to setValue, so the width is recorded here for
    // the next comparison.
    m_paintedWidth = filledWidth();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Fonts::monospaced(12, QFont::Bold));
    painter.setPen(Theme::secondaryText());
    painter.drawText(QRect(0, 0, labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);

    const QRect bar = barRect();
    QPainterPath rounded;
    rounded.addRoundedRect(bar, 4, 4);
    // The clip rounds the track and the fill alike. It is set after the label is drawn, as the
    // label lies outside the bar and would be cut away.
    painter.setClipPath(rounded);
    painter.fillRect(bar, QColor::fromRgbF(1, 1, 1, 0.1f));

    m_paintedWidth = filledWidth();
    // The gradient spans the whole bar rather than the filled part, so a colour stays at its
    // decibel position as the fill grows: 0.8 is −12 dBFS and 0.9 is −6 dBFS. QRect::right() is
    // one less than left plus width, hence the + 1.
    QLinearGradient scale(bar.left(), 0, bar.right() + 1, 0);
    scale.setColorAt(0, Theme::green());
    scale.setColorAt(0.8, Theme::green());
    scale.setColorAt(0.9, Theme::yellow());
    scale.setColorAt(1.0, Theme::red());
    painter.fillRect(QRect(bar.left(), bar.top(), m_paintedWidth, bar.height()), scale);
}
