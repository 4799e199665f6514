#pragma once

#include <QWidget>

#include <functional>

class ActivitySpinner;
class PlayerLayerView;
class QPushButton;
class VideoSync;

// The large black rounded panel of the practice editor: the song's picture with zoom buttons in
// its top right corner and "Save Picture…" in its context menu, or, without a picture, a progress
// indicator while a song loads and an "Audio only" placeholder otherwise. Follows the
// synchroniser's picture, aspect ratio and zoom.
class VideoPanel : public QWidget {
    Q_OBJECT
public:
    // `onClick` is what a click on the picture does (the window plays or pauses).
    VideoPanel(VideoSync& video, std::function<void()> onClick, QWidget* parent = nullptr);

    // The song is loading or being analysed.
    void setBusy(bool busy);

    PlayerLayerView* surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeZoomButtons();
    QWidget* makeAudioOnlyPlaceholder();
    // The picture's menu: "Save Picture…".
    void showContextMenu(const QPoint& globalPosition);
    void refresh();

    VideoSync& m_video;
    bool m_busy = false;
    PlayerLayerView* m_surface;
    QWidget* m_zoomButtons = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_wholePicture = nullptr;
    ActivitySpinner* m_spinner;
    QWidget* m_audioOnly;
    QWidget* m_border;
};
