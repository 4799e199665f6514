#pragma once

#include "sessions/RecentSession.h"

class RecentSessions;
class TempoModel;

// Keeps the recent list up to date with the song being practised, and reopens remembered songs
// with their settings. Main thread only.
class SessionCapture {
public:
    SessionCapture(TempoModel& model, RecentSessions& store);

    // Stores the open song's title, settings and volume as its recent entry; does nothing while
    // no song is open, while the model is busy, or before the song's length is known.
    void captureSession();
    // Saves the song being left, then loads the entry's song with its settings; reports a moved
    // or deleted file in the model's status instead. The entry is taken by value because
    // capturing replaces the store's list, which it may come from.
    void openRecent(RecentSession entry);

private:
    TempoModel& m_model;
    RecentSessions& m_store;
};
