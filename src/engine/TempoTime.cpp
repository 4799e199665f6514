/*
 * Turns seconds into display text and such text back into seconds. The two functions share no
 * state, and the second accepts whatever the first returns.
 */
#include "engine/TempoTime.h"

#include "platform/NumberText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

QString tempoTime(double seconds, bool precision) {
    if (!std::isfinite(seconds))
        return precision ? QStringLiteral("0:00.00") : QStringLiteral("0:00");
    // Round to hundredths before cutting the seconds, so 59.996 reads 1:00 in both forms.
    const double hundredths = std::round(seconds * 100);
    // Half the range, because the int64 maximum itself rounds up to 2^63 as a double and would
    // overflow the cast below, which also shows negative times as 0:00.
    const auto maxHundredths = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
    const auto c = static_cast<long long>(std::clamp(hundredths, 0.0, maxHundredths));
    if (precision)
        return numberText("%lld:%02lld.%02lld", c / 6000, (c / 100) % 60, c % 100);
    return numberText("%lld:%02lld", c / 6000, (c / 100) % 60);
}

std::optional<double> tempoTimeFromText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d+):([0-5]\\d(?:\\.\\d+)?)|(\\d+(?:\\.\\d*)?|\\.\\d+))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Group 3 is the plain form; otherwise "1:15.5" gives 1 * 60 + 15.5 = 75.5.
    const double seconds = match.hasCaptured(3)
                               ? match.captured(3).toDouble()
                               : match.captured(1).toDouble() * 60 + match.captured(2).toDouble();
    // A long enough run of digits matches the pattern but overflows to infinity.
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}
