#pragma once

#include <QObject>

#include <functional>

class QWidget;
class TempoModel;

// Lets the space bar play and pause from anywhere in the window. It sees every key press of the
// application before the focused widget does, and lets it through wherever a space is typed,
// with Ctrl, Alt or Meta held, and while the download sheet is open. Watching stops when the
// monitor is destroyed.
class SpacebarMonitor : public QObject {
    Q_OBJECT

public:
    // Watches for `view`, the window's content: `togglePlayback` plays or stops `model`'s song, and
    // every key goes through while `sheetShown` says the download sheet is asked for.
    SpacebarMonitor(QWidget& view, TempoModel& model, std::function<bool()> sheetShown,
                    std::function<void()> togglePlayback);

    // Whether a widget, or the widget it sits in, takes typed text (line and text edits, spin
    // boxes, editable combo boxes, web views).
    static bool takesTypedText(const QWidget* widget);
    // Whether a key pressed now is for `view`'s window and not typed into text: the window is
    // active, no menu is open and the focused widget takes no typed text.
    static bool keyIsForWindow(const QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool letsThrough(const QEvent* event) const;

    QWidget& m_view;
    TempoModel& m_model;
    std::function<bool()> m_sheetShown;
    std::function<void()> m_togglePlayback;
};
