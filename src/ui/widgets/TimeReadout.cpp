/*
 * Formats a time and a duration as two strings, then measures and paints them side by side with
 * the same fonts and gap.
 */
#include "ui/widgets/TimeReadout.h"

#include "engine/TempoTime.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"

#include <QPainter>

namespace {

constexpr int gap = 4;

QFont timeFont() {
    return Fonts::rounded(20, QFont::DemiBold);
}
QFont durationFont() {
    return Fonts::rounded(12, QFont::Medium);
}

} // namespace

TimeReadout::TimeReadout(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the texts, size hint and accessible name a value before the first real time arrives.
    setTime(0, 0);
}

void TimeReadout::setTime(double time, double duration) {
    const QString timeText = tempoTime(time, true);
    const QString durationText = QStringLiteral("/ ") + tempoTime(duration, false);
    if (timeText == m_timeText && durationText == m_durationText)
        return;
    // Only a changed character count asks for a new layout, so ticking digits do not disturb the
    // parent each time.
    const bool longer = timeText.size() != m_timeText.size() || durationText.size() != m_durationText.size();
    m_timeText = timeText;
    m_durationText = durationText;
    setAccessibleName(m_timeText + QLatin1Char(' ') + m_durationText);
    if (longer)
        updateGeometry();
    update();
}

QSize TimeReadout::sizeHint() const {
    const QFontMetrics time(timeFont());
    const QFontMetrics duration(durationFont());
    return {time.horizontalAdvance(m_timeText) + gap + duration.horizontalAdvance(m_durationText) + 2,
            time.height()};
}

void TimeReadout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics time(timeFont());
    // Centres the larger font's line and steps down to its baseline: height 30, line height 24 and
    // ascent 19 give 3 + 19 = 22. The smaller text uses the same baseline.
    const int baseline = (height() - time.height()) / 2 + time.ascent();
    painter.setFont(timeFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(0, baseline, m_timeText);
    painter.setFont(durationFont());
    painter.setPen(Theme::secondaryText());
    painter.drawText(time.horizontalAdvance(m_timeText) + gap, baseline, m_durationText);
}
