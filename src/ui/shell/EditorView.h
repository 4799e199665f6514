#pragma once

#include <QWidget>

class ScrollColumn;

// The practice editor's layout: the video panel and, beside it, the practice controls in a
// scrolling column 340 wide; under both, the waveform editor in a studio panel.
class EditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int controlsWidth = 340;

    EditorView(QWidget* videoPanel, QWidget* practiceControls, QWidget* waveformEditor,
               QWidget* parent = nullptr);

    ScrollColumn* controlsColumn() const { return m_controlsColumn; }

private:
    ScrollColumn* m_controlsColumn;
};
