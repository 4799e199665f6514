#pragma once

#include <QObject>

class ContentView;
class QWidget;

// Lets the space bar play and pause from anywhere in the window. It sees every key press of the
// application before the focused widget does, and lets it through wherever a space is typed,
// with Ctrl, Alt or Meta held, and while the download sheet is open. Watching stops when the
// monitor is destroyed.
class SpacebarMonitor : public QObject {
    Q_OBJECT

public:
    explicit SpacebarMonitor(ContentView& view);

    // Whether a widget, or the widget it sits in, takes typed text (line and text edits, spin
    // boxes, editable combo boxes, web views).
    static bool takesTypedText(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool letsThrough(const QEvent* event) const;

    ContentView& m_view;
};
