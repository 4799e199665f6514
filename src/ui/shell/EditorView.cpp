/*
 * Arranges three widgets made elsewhere into the editor, all in the constructor. The upper row
 * takes the spare height and, within it, the video takes the spare width, so enlarging the window
 * enlarges the picture.
 */
#include "ui/shell/EditorView.h"

#include "ui/widgets/ScrollColumn.h"
#include "ui/widgets/StudioPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EditorView::EditorView(QWidget* videoPanel, QWidget* practiceControls, QWidget* waveformEditor,
                       QWidget* parent)
    : QWidget(parent), m_controlsColumn(new ScrollColumn) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* top = new QWidget;
    top->setMinimumHeight(240);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(videoPanel, 1);
    m_controlsColumn->setFixedWidth(controlsWidth);
    m_controlsColumn->setWidget(practiceControls);
    // Comes after setWidget to have the last word: Qt's own scroll area turns this fill on for the
    // widget it is given.
    practiceControls->setAutoFillBackground(false);
    row->addWidget(m_controlsColumn);
    column->addWidget(top, 1);

    column->addWidget(studioPanel(waveformEditor));
}
