#pragma once

#include <QObject>

#include <functional>

class QWidget;
class TempoModel;

// Lets the keys 1 to 9 loop the song's sections 1 to 9 from anywhere in the window, except where
// digits are typed (text fields, spin boxes, the web view), with Ctrl, Alt or Meta held, and while
// the download sheet is open. A key without a section of its number goes on to the focused widget.
class SectionKeys : public QObject {
    Q_OBJECT

public:
    SectionKeys(QWidget& view, TempoModel& model, std::function<bool()> sheetShown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_view;
    TempoModel& m_model;
    std::function<bool()> m_sheetShown;
};
