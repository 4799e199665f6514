#pragma once

#include <QWidget>

class ActivitySpinner;
class ElidedLabel;
class SymbolLabel;
class TempoModel;

// The strip above the editor: the kind of song (video or audio), its file name, a spinner while
// it loads, and the status line, which can be selected and copied.
class SongBar : public QWidget {
    Q_OBJECT

public:
    explicit SongBar(TempoModel& model, QWidget* parent = nullptr);

    SymbolLabel* kind() const { return m_kind; }
    ElidedLabel* fileName() const { return m_fileName; }
    ElidedLabel* status() const { return m_status; }
    ActivitySpinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    TempoModel& m_model;
    SymbolLabel* m_kind;
    ElidedLabel* m_fileName;
    ActivitySpinner* m_spinner;
    ElidedLabel* m_status;
};
