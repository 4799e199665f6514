#pragma once

#include <QWidget>

// The studio look of a panel: its content padded 16 on a rounded, faintly lit card with a hairline
// border, taking all the width it is offered.
class StudioPanel : public QWidget {
    Q_OBJECT

public:
    explicit StudioPanel(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};

// Wraps a widget as a studio panel.
StudioPanel* studioPanel(QWidget* content);
