#pragma once

#include <QWidget>

// Shows a widget with rounded corners: the corners are painted over in the colour behind it,
// which also works for content such as a web view that draws itself.
class RoundedClip : public QWidget {
    Q_OBJECT

public:
    RoundedClip(QWidget* content, qreal radius, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Corners;

    Corners* m_corners;
};
