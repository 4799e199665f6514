#pragma once

#include <QBasicTimer>
#include <QWidget>

// An indeterminate progress spinner; it animates only while it is visible.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    // `diameter` 16 is the small spinner, 32 the large one.
    explicit ActivitySpinner(int diameter, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_diameter;
    int m_step = 0;
    QBasicTimer m_timer;
};
