#pragma once

#include "engine/FilePanels.h"

#include <QDialog>

class QRadioButton;
class QSpinBox;

// Asks what an export holds when the song has a loop: "Whole song", or "Loop only" repeated 1 to
// 50 times back to back.
class ExportPassageDialog : public QDialog {
    Q_OBJECT

public:
    explicit ExportPassageDialog(QWidget* parent = nullptr);

    ExportPassage choice() const;

    QRadioButton* wholeSong() const { return m_wholeSong; }
    QRadioButton* loopOnly() const { return m_loopOnly; }
    QSpinBox* repeats() const { return m_repeats; }

    // Shows the dialog over `parent`; nothing when it is cancelled.
    static std::optional<ExportPassage> ask(QWidget* parent);

private:
    QRadioButton* m_wholeSong;
    QRadioButton* m_loopOnly;
    QSpinBox* m_repeats;
};
