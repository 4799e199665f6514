#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class DownloadSheetHost;
class DownloadSheetState;
class QHBoxLayout;
class YouTubeSearchView;

// The sheet over the window in which the user searches the video site, picks a video, downloads
// it and opens it for practice; it also opens a video downloaded earlier and checks for a newer
// yt-dlp. It keeps nothing itself: what it shows lives in the window's state, so a sheet opened
// again shows the last search, link and download message. "Done" and Escape close it.
class DownloadSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 620;
    static constexpr int idealWidth = 760;
    static constexpr int minimumHeight = 600;

    DownloadSheet(DownloadSheetHost& window, DownloadSheetState& state, QWidget* parent = nullptr);

    // Saves the settings of the song being left, loads the file and closes the sheet.
    static void openForPractice(DownloadSheetHost& window, const QString& path);

    YouTubeSearchView* searchView() const { return m_searchView; }

public Q_SLOTS:
    // "Done", Escape and the window's close button: the window stops asking for the sheet.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Like a sheet attached to its window, it is no taller than the window where it can be.
    void fitInto(const QWidget& window);

    QHBoxLayout* makeTitleRow();
    QHBoxLayout* makeSearchRow();
    QHBoxLayout* makeBottomRow();

    void submitSearch();
    // Asks for a video or audio file and opens it for practice.
    void openDownloadedVideo();

    DownloadSheetHost& m_window;
    DownloadSheetState& m_state;
    YouTubeSearchView* m_searchView;
};
