/*
 * Carries settings between the tempo model and the recent list. openRecent() captures the outgoing
 * song before load() replaces it, and applies the volume only once loading has succeeded.
 */
#include "sessions/SessionCapture.h"

#include "engine/TempoModel.h"
#include "sessions/RecentSessions.h"

#include <algorithm>

SessionCapture::SessionCapture(TempoModel& model, RecentSessions& store) : m_model(model), m_store(store) {}

void SessionCapture::captureSession() {
    const QString song = m_model.openedURL();
    // Written as a negation so that a NaN duration is refused as well.
    if (song.isEmpty() || m_model.busy() || !(m_model.duration() > 0))
        return;
    m_store.upsert(song, [this](RecentSession& entry) {
        entry.title = m_model.fileName();
        entry.song = m_model.captureState();
        entry.songVolume = m_model.volume();
    });
}

void SessionCapture::openRecent(RecentSession entry) {
    if (!entry.canOpen()) {
        m_model.setStatus(QStringLiteral("“") + entry.title +
                          QStringLiteral("” was moved or deleted, so it can’t be reopened."));
        return;
    }
    const QString song = *entry.songPath;
    captureSession();
    if (m_model.playing())
        m_model.stop();
    if (!m_model.load(song, entry.song))
        return;
    m_model.setVolume(std::clamp(entry.songVolume, 0.0, 1.0));
    // The empty update keeps the stored settings; the call just moves the entry to the top with a
    // new time.
    m_store.upsert(song, [](RecentSession&) {});
}
