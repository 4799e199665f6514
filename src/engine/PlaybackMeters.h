#pragma once

#include <QObject>

// The shown output levels: linear peak amplitude per channel, 0 to 1. Only the meter views
// observe this object, so its frequent changes redraw nothing else.
class PlaybackMeters : public QObject {
    Q_OBJECT
    Q_PROPERTY(double left READ left WRITE setLeft NOTIFY leftChanged)
    Q_PROPERTY(double right READ right WRITE setRight NOTIFY rightChanged)

public:
    using QObject::QObject;

    double left() const { return m_left; }
    double right() const { return m_right; }
    void setLeft(double level);
    void setRight(double level);

Q_SIGNALS:
    void leftChanged();
    void rightChanged();

private:
    double m_left = 0;
    double m_right = 0;
};
