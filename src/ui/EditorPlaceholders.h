#pragma once

#include <QWidget>

// What the video panel shows without a picture; the editor holds it until the panel itself
// takes its place.
class VideoPanelPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit VideoPanelPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
