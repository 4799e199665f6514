#include "engine/PlaybackMeters.h"

// Stores each level and notifies only when it differs from the one held.
void PlaybackMeters::setLeft(double level) {
    if (m_left == level)
        return;
    m_left = level;
    Q_EMIT leftChanged();
}

void PlaybackMeters::setRight(double level) {
    if (m_right == level)
        return;
    m_right = level;
    Q_EMIT rightChanged();
}
