/*
 * Answers questions about a remembered song's path and words its age and settings for display.
 * Nothing is cached: songExists() asks the disk on each call, while matches() compares cleaned
 * path strings only. summary() checks for the file first, so a missing file hides the settings,
 * and then lists just those that differ from neutral.
 */
#include "sessions/RecentSession.h"

#include "engine/TempoTime.h"
#include "media/MediaKind.h"
#include "platform/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Rounded to a tenth of a cent (halves away from zero), without a decimal when it is whole.
QString fineCentsText(double fineCents) {
    // Rounding comes first so that the whole-number test sees the value to be shown: 12.04 becomes
    // 12 and prints without a decimal, 12.06 becomes 12.1.
    const double tenths = std::round(fineCents * 10) / 10;
    if (tenths == std::trunc(tenths))
        return numberText("%+.0f cents", tenths);
    return numberText("%+.1f cents", tenths);
}

} // namespace

bool RecentSession::songExists() const {
    return songPath && QFileInfo::exists(*songPath);
}

bool RecentSession::isVideo() const {
    return songPath && MediaKind::isVideo(*songPath);
}

bool RecentSession::matches(const QString& song) const {
    return songPath && QDir::cleanPath(*songPath) == QDir::cleanPath(song);
}

QString RecentSession::when(const QDateTime& now) const {
    const double seconds = lastUsed.msecsTo(now) / 1000.0;
    // A lastUsed later than now gives negative seconds and lands here too.
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QString::number(static_cast<qint64>(seconds / 60)) + QStringLiteral(" min ago");
    if (seconds < 86400)
        return QString::number(static_cast<qint64>(seconds / 3600)) + QStringLiteral(" hr ago");
    // Elapsed time decides, not the calendar: this covers 24 up to 48 hours.
    if (seconds < 172800)
        return QStringLiteral("yesterday");
    const QDateTime local = lastUsed.toLocalTime();
    if (seconds < 604800)
        return QLocale().toString(local, u"dddd");
    return QLocale().toString(local, u"MMM d");
}

QString RecentSession::summary() const {
    if (!songExists())
        return QStringLiteral("File not found");
    QStringList parts;
    if (song && song->isValid()) {
        // isValid() has ensured a sourceBPM above 0, so the division holds; 90 against 120 gives
        // 75%.
        if (std::abs(song->targetBPM - song->sourceBPM) >= 0.05)
            parts.append(
                numberText("%.0f BPM (%.0f%%)", song->targetBPM, song->targetBPM / song->sourceBPM * 100));
        if (song->semitones != 0)
            parts.append(numberText("%+.0f st", song->semitones));
        // Anything smaller would round to zero in fineCentsText(); 0.05 itself rounds to 0.1.
        if (std::abs(song->fineCents) >= 0.05)
            parts.append(fineCentsText(song->fineCents));
        if (song->loopEnabled && song->loopStart && song->loopEnd)
            parts.append(QStringLiteral("Loop ") + tempoTime(*song->loopStart, false) + QStringLiteral("–") +
                         tempoTime(*song->loopEnd, false));
    }
    if (parts.isEmpty())
        return QStringLiteral("no changes");
    return parts.join(QStringLiteral("  ·  "));
}
