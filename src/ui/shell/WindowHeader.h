#pragma once

#include "sessions/RecentSession.h"

#include <QWidget>

class QPushButton;
class RecentMenu;
class RecentSessions;
class TempoModel;

// The window's top row: the app's title, and the recent songs menu, "YouTube" and "Open Video…".
class WindowHeader : public QWidget {
    Q_OBJECT

public:
    WindowHeader(TempoModel& model, RecentSessions& store, QWidget* parent = nullptr);

    RecentMenu* recentMenu() const { return m_recent; }
    QPushButton* youTubeButton() const { return m_youTube; }
    QPushButton* openButton() const { return m_open; }

Q_SIGNALS:
    void searchYouTube();
    void openSong();
    void openRecent(const RecentSession& entry);

private:
    RecentMenu* m_recent;
    QPushButton* m_youTube;
    QPushButton* m_open;
};
