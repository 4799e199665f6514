#pragma once

#include <QWidget>

class LevelMeter;
class PlaybackMeters;

// The left and right output meters, one above the other. They are the only views that follow the
// shown levels, so their frequent changes repaint nothing else.
class MeterPair : public QWidget {
    Q_OBJECT

public:
    explicit MeterPair(PlaybackMeters& meters, QWidget* parent = nullptr);

    LevelMeter* left() const { return m_left; }
    LevelMeter* right() const { return m_right; }

private:
    LevelMeter* m_left;
    LevelMeter* m_right;
};
