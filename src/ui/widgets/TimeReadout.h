#pragma once

#include <QWidget>

// The transport's time display: the time with hundredths, then "/ " and the song's length, on one
// baseline. One accessible element.
class TimeReadout : public QWidget {
    Q_OBJECT

public:
    explicit TimeReadout(QWidget* parent = nullptr);

    // Both in seconds; repaints only when a text changes.
    void setTime(double time, double duration);

    const QString& timeText() const { return m_timeText; }
    const QString& durationText() const { return m_durationText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_timeText;
    QString m_durationText;
};
