#pragma once

#include "sessions/RecentSession.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class RecentRow;
class RecentSessions;
class TempoModel;

// What the window shows before a song is open: the invitation to drop a video, the buttons to
// search or open one, the six most recent songs and the status line. While a file is dragged over
// the window its dashed frame lights up.
class StartScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumRows = 6;

    StartScreen(TempoModel& model, RecentSessions& store, QWidget* parent = nullptr);

    void setDropTargeted(bool targeted);
    const QList<RecentRow*>& recentRows() const { return m_rows; }
    QWidget* recentGroup() const { return m_recentGroup; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* openButton() const { return m_open; }

Q_SIGNALS:
    void searchYouTube();
    void openSong();
    void openRecent(const RecentSession& entry);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRecentRows();

    TempoModel& m_model;
    RecentSessions& m_store;
    bool m_dropTargeted = false;
    QPushButton* m_search;
    QPushButton* m_open;
    QWidget* m_recentGroup;
    QVBoxLayout* m_recentRows;
    QList<RecentRow*> m_rows;
    QLabel* m_status;
};
