#include "ui/widgets/ScrollColumn.h"

#include <QEvent>
#include <QScrollBar>

ScrollColumn::ScrollColumn(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // Tab goes to the controls inside, never to the column itself; it scrolls to show them.
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->installEventFilter(this);
    keepBarRoom();
}

bool ScrollColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        keepBarRoom();
    return QScrollArea::eventFilter(watched, event);
}

void ScrollColumn::keepBarRoom() {
    // While the bar is hidden, an empty margin of its width stands in for it.
    const bool barShown = verticalScrollBar()->isVisibleTo(this);
    setViewportMargins(0, 0, barShown ? 0 : verticalScrollBar()->sizeHint().width(), 0);
}
