/*
 * Chooses the two texts by testing the states in order, so the first match wins; the practice line
 * keeps its dash unless a key is found. A tentative B♭ major moved up 2 semitones and 30 cents
 * gives “Likely B♭ major” and “Likely C major (+30¢)”.
 */
#include "analysis/PracticeKeyReadout.h"

PracticeKeyReadout::PracticeKeyReadout(const std::optional<SongKeyEstimate>& estimate, bool hasAudio,
                                       double semitones, double cents)
    : practice(QStringLiteral("—")) {
    const bool hasKey = estimate && estimate->key;
    if (!hasKey && !hasAudio) {
        original = QStringLiteral("Open a song");
    } else if (!estimate) {
        original = QStringLiteral("Detecting…");
    } else if (estimate->unreadable.value_or(false)) {
        original = QStringLiteral("Couldn’t read audio");
    } else if (!estimate->key) {
        original = QStringLiteral("No clear key");
    } else {
        const QString prefix = estimate->tentative.value_or(false) ? QStringLiteral("Likely ") : QString();
        original = prefix + estimate->key->name(0);
        practice = prefix + estimate->key->practiceName(semitones, cents);
    }
}
