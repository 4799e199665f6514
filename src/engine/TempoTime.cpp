#include "engine/TempoTime.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

QString tempoTime(double seconds, bool precision) {
    if (!std::isfinite(seconds))
        return precision ? QStringLiteral("0:00.00") : QStringLiteral("0:00");
    // Round to hundredths before cutting the seconds, so 59.996 reads 1:00 in both forms.
    const double hundredths = std::round(seconds * 100);
    const auto maxHundredths = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
    const auto c = static_cast<long long>(std::clamp(hundredths, 0.0, maxHundredths));
    if (precision)
        return numberText("%lld:%02lld.%02lld", c / 6000, (c / 100) % 60, c % 100);
    return numberText("%lld:%02lld", c / 6000, (c / 100) % 60);
}
