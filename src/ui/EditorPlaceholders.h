#pragma once

#include <QWidget>

// What the video panel and the waveform editor show without a picture or a song; the editor
// holds these until the panels themselves take their places.
class VideoPanelPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit VideoPanelPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WaveformEditorPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit WaveformEditorPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
