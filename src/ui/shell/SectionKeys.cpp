/*
 * An event filter on the whole application sees a key press before the focused widget does, and
 * either selects the section and swallows the key or passes it on.
 */
#include "ui/shell/SectionKeys.h"

#include "engine/TempoModel.h"
#include "ui/shell/SpacebarMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

SectionKeys::SectionKeys(QWidget& view, TempoModel& model, std::function<bool()> sheetShown)
    : QObject(&view), m_view(view), m_model(model), m_sheetShown(std::move(sheetShown)) {
    qApp->installEventFilter(this);
}

bool SectionKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Counts from 0, as sections() does: the key 3 gives index 2, the third section. Keys below 1
    // give a negative index.
    const int index = key->key() - Qt::Key_1;
    // The number pad's digits count too.
    const bool plainDigit = index >= 0 && index < 9 &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plainDigit || index >= m_model.sections().size() || m_sheetShown() ||
        !SpacebarMonitor::keyIsForWindow(m_view))
        return QObject::eventFilter(watched, event);
    m_model.selectSection(index);
    return true;
}
