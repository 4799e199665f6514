#pragma once

#include <QScrollArea>

// A column that scrolls vertically when its content is taller than it. It keeps the room of its
// scroll bar whether the bar is shown or not, so the content does not jump sideways as the bar
// comes and goes.
class ScrollColumn : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollColumn(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepBarRoom();
};
